/*
 * Points the process's home and XDG folders into one temporary folder, made on the first call and
 * kept for later ones. It has to run before code that reads those paths.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QTemporaryDir *&Dir()
{
    static QTemporaryDir *dir = nullptr;
    return dir;
}
} // namespace

void TestHome::Isolate()
{
    if (!Dir())
        Dir() = new QTemporaryDir;
    qputenv("HOME", Dir()->path().toLocal8Bit());
    // Values inherited from the user's session would otherwise win over the new HOME.
    for (const char *name : {"XDG_DATA_HOME",
                             "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME",
                             "XDG_DOCUMENTS_DIR",
                             "XDG_DOWNLOAD_DIR"}) {
        qunsetenv(name);
    }
    // Lock files and local sockets live here: tests of the same program run in parallel.
    const QString runtime = Dir()->path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Qt expects the runtime folder to be open to its owner alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

QString TestHome::Path()
{
    return Dir() ? Dir()->path() : QString();
}
