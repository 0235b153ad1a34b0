#pragma once

#include <QString>

namespace docviewer {

// Addresses of the service's video pages: the main client plays them, the
// viewer never loads them.
namespace PlayLink {
// Contains "pickcode=" and one of the second domain, the main domain
// followed by "/?ct=play", or the video site's host.
bool IsPlayLink(const QString &address);
// Whether a page or frame load of the address is held back.
bool IsBlockedFrame(const QString &address);
// The text after "pickcode=" in the first "&"-separated part that holds it.
QString PickCode(const QString &address);
} // namespace PlayLink

} // namespace docviewer
