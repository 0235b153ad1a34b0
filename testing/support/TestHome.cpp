#include "TestHome.h"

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
    for (const char *name : {"XDG_DATA_HOME",
                             "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME",
                             "XDG_DOCUMENTS_DIR",
                             "XDG_DOWNLOAD_DIR"}) {
        qunsetenv(name);
    }
}

QString TestHome::Path()
{
    return Dir() ? Dir()->path() : QString();
}
