#include "EngineSetup.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWebEngineProfile>

#include <unistd.h>

namespace docviewer {

bool HasLogSwitch(const QStringList &arguments)
{
    // "--l=" and one character, as the main client reads it: 0, or a
    // character that is no digit, turns logging off.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.size() == 5 && argument.startsWith(QLatin1String("--l="))
            && argument.right(1).toInt() > 0)
            return true;
    }
    return false;
}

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
    // The engine writes its own errors straight to the terminal, past any
    // message handler; a run with a log switch ("--l=") keeps them.
    if (!HasLogSwitch(QCoreApplication::arguments()))
        flags += " --log-level=3";
    if (geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void InstallInterceptor(QWebEngineProfile *profile, QWebEngineUrlRequestInterceptor *interceptor)
{
    profile->setUrlRequestInterceptor(interceptor);
}

} // namespace docviewer
