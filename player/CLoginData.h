#pragma once

#include "common/CData.h"

#include <QMap>
#include <QString>

namespace player {

// The login the main client handed over, and the forced logout the service reported.
class CLoginData : public CData
{
    Q_OBJECT
public:
    // The map holds one entry, "cookie", with the main client's cookie text.
    void SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId);
    void GetLoginInfo(QMap<QString, QString> *cookies, QString *userId);
    void SetLogout(bool logout, const QString &text);
    void GetLogout(bool *logout, QString *text);

private:
    QMap<QString, QString> m_cookies;
    QString m_userId;
    bool m_logout = false;
    QString m_logoutText;
};

} // namespace player
