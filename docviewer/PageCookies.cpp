/*
 * Converts cookie text to cookies and back, and keeps the reported cookies in one map. Add and
 * Remove keep that map in step with the reports, and TextFor picks from it what fits an address's
 * host.
 */
#include "PageCookies.h"

#include "common/ServiceHosts.h"

#include <QStringList>
#include <QUrl>

namespace docviewer {
namespace {
bool DomainMatches(const QString &domain, const QString &host)
{
    // ".a.com" matches "a.com" through the first test and "x.a.com" through the second. The suffix
    // keeps its dot, so "ba.com" does not match. A domain without a leading dot matches that one
    // host only.
    if (domain.startsWith(QLatin1Char('.'))) {
        return host.compare(domain.mid(1), Qt::CaseInsensitive) == 0
               || host.endsWith(domain, Qt::CaseInsensitive);
    }
    return host.compare(domain, Qt::CaseInsensitive) == 0;
}
} // namespace

QList<QNetworkCookie> PageCookies::Parse(const QString &text, const QString &domain)
{
    QList<QNetworkCookie> cookies;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::SkipEmptyParts);
        // "a=" gives one piece and "a=b=c" gives three, so both are skipped.
        if (pieces.size() != 2)
            continue;
        QNetworkCookie cookie(pieces[0].toLocal8Bit(), pieces[1].toLocal8Bit());
        cookie.setDomain(domain);
        cookie.setPath(QStringLiteral("/"));
        cookies << cookie;
    }
    return cookies;
}

QString PageCookies::LoginDomain()
{
    return QLatin1Char('.') + ServiceHosts::MainDomain();
}

void PageCookies::Add(const QNetworkCookie &cookie)
{
    const QString name = QString::fromUtf8(cookie.name());
    if (name.isEmpty() || name == QLatin1String("download"))
        return;
    // A second cookie with the same name and domain replaces the first value; the path plays no
    // part in the key.
    m_cookies.insert({name, cookie.domain()}, QString::fromUtf8(cookie.value()));
}

void PageCookies::Remove(const QNetworkCookie &cookie)
{
    // Name and domain alone pick the entry; the value is not compared.
    const QString name = QString::fromUtf8(cookie.name());
    if (!name.isEmpty())
        m_cookies.remove({name, cookie.domain()});
}

QString PageCookies::TextFor(const QUrl &url) const
{
    const QString host = url.host();
    if (!ServiceHosts::IsServiceHost(host))
        return QString();
    QString text;
    // The map sorts by name, then by domain, so a name kept under two matching domains appears
    // twice in the text.
    for (auto it = m_cookies.constBegin(); it != m_cookies.constEnd(); ++it) {
        if (DomainMatches(it.key().second, host))
            text += it.key().first + QLatin1Char('=') + it.value() + QLatin1Char(';');
    }
    return text;
}

} // namespace docviewer
