#include "TWebEngineUrlRequestInterceptor.h"

#include "PlayLink.h"
#include "PlayLinkGate.h"

namespace docviewer {

void TWebEngineUrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const auto type = info.resourceType();
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    const QString address = info.requestUrl().toString();
    if (!PlayLink::IsBlockedFrame(address))
        return;
    info.block(true);
    // A pop-up must see the address before the blocked load ends its navigation.
    PlayLinkGate::Shared().WaitSeen(address, kSeenWaitMs);
}

} // namespace docviewer
