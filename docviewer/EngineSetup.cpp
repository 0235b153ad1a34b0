#include "EngineSetup.h"

#include <QWebEngineProfile>

#include <unistd.h>

namespace docviewer {

void ApplyEngineFlags()
{
    QByteArray flags = "--enable-gpu-rasterization";
    if (geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void InstallInterceptor(QWebEngineProfile *profile, QWebEngineUrlRequestInterceptor *interceptor)
{
    // The supported setter calls the interceptor on the GUI thread, where the
    // wait would stall the very pop-up it waits for.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    profile->setRequestInterceptor(interceptor);
    QT_WARNING_POP
}

} // namespace docviewer
