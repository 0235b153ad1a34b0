#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

// Cookie jar of one exchange whose cookies can be read from outside.
class NetworkCookie : public QNetworkCookieJar
{
    Q_OBJECT
public:
    explicit NetworkCookie(QObject *parent = nullptr);
    QList<QNetworkCookie> GetAllCookies() const;
};
