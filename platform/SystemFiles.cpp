/*
 * Puts a root, empty by default, in front of absolute paths; the mutex guards that root, not the
 * file reads.
 */
#include "SystemFiles.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex s_mutex;
QString s_root;
} // namespace

QString SystemFiles::Path(const QString &absolute)
{
    QMutexLocker lock(&s_mutex);
    return s_root + absolute;
}

QByteArray SystemFiles::Read(const QString &absolute)
{
    QFile file(Path(absolute));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void SystemFiles::SetRootForTest(const QString &root)
{
    QMutexLocker lock(&s_mutex);
    // Paths bring their own leading slash: "/tmp/x/" is kept as "/tmp/x", and "/" becomes empty.
    s_root = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
}
