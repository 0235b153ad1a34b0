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
    profile->setUrlRequestInterceptor(interceptor);
}

} // namespace docviewer
