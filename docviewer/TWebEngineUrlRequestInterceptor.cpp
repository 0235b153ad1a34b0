#include "TWebEngineUrlRequestInterceptor.h"

#include "PlayLink.h"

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
    // A pop-up still sees the address: its address change comes on this
    // thread before the request, and a blocked load keeps its address.
    info.block(true);
}

} // namespace docviewer
