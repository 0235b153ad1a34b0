/*
 * Judges addresses by plain text search, without parsing them as URLs. A play link needs a pick
 * code besides a known place, while a blocked frame needs only the play page.
 */
#include "PlayLink.h"

#include "common/ServiceHosts.h"

#include <QStringList>

namespace docviewer {
namespace {
const QLatin1String kPickCode("pickcode=");

bool IsPlayPage(const QString &address)
{
    return address.contains(ServiceHosts::PlayDomain())
           || address.contains(ServiceHosts::MainDomain() + QLatin1String("/?ct=play"));
}
} // namespace

bool PlayLink::IsPlayLink(const QString &address)
{
    return address.contains(kPickCode)
           && (IsPlayPage(address) || address.contains(ServiceHosts::Host(ServiceHosts::kVideo)));
}

bool PlayLink::IsBlockedFrame(const QString &address)
{
    return IsPlayPage(address);
}

QString PlayLink::PickCode(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('&'));
    for (const QString &part : parts) {
        // "/?ct=play&pickcode=abc&n=1" gives "abc". The search runs inside the part, so
        // "/?pickcode=abc" works too. The text is returned as it stands, with no percent-decoding.
        const int at = part.indexOf(kPickCode);
        if (at >= 0)
            return part.mid(at + kPickCode.size());
    }
    return QString();
}

} // namespace docviewer
