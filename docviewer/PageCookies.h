#pragma once

#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QPair>
#include <QString>

class QUrl;

namespace docviewer {

// The page cookies the viewer knows of: those it hands to the pages, and
// those the pages' cookie store reports, each kept with its domain.
class PageCookies
{
public:
    // "a=1;b=2;" into cookies of the domain. Empty parts are dropped, and a
    // part that does not split into exactly one name and one value is skipped.
    static QList<QNetworkCookie> Parse(const QString &text, const QString &domain);
    // The domain the login cookies are given for: the main domain and every host under it.
    static QString LoginDomain();

    // Keeps a reported cookie; the "download" cookie is a request, never kept.
    void Add(const QNetworkCookie &cookie);
    void Remove(const QNetworkCookie &cookie);
    // "name=value;" of every cookie the address's host would receive, by
    // ascending name; empty for an address outside the service's hosts.
    QString TextFor(const QUrl &url) const;

private:
    // (name, domain) -> value
    QMap<QPair<QString, QString>, QString> m_cookies;
};

} // namespace docviewer
