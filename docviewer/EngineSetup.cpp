#include "EngineSetup.h"

#include <QWebEngineProfile>

#include <unistd.h>

namespace docviewer {

void ApplyEngineFlags()
{
    // Once per process: the engine reads them at its start.
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    // Flags given from outside (a diagnosis run) are kept; ours follow them.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    flags += "--enable-gpu-rasterization";
    if (geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void InstallInterceptor(QWebEngineProfile *profile, QWebEngineUrlRequestInterceptor *interceptor)
{
    profile->setUrlRequestInterceptor(interceptor);
}

} // namespace docviewer
