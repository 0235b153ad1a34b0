/*
 * Measures the volume under a path, which need not exist yet, with statvfs.
 */
#include "DiskSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

bool DiskSpace::Query(const QString &path, qint64 *total, qint64 *free, qint64 *used)
{
    if (path.isEmpty())
        return false;
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Climbs to the nearest existing parent, since statvfs fails on a missing path; "/" ends the
    // climb.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    struct statvfs info = {};
    if (statvfs(QFile::encodeName(existing).constData(), &info) != 0)
        return false;
    // Block counts are in units of f_frsize, not f_bsize.
    const auto unit = static_cast<qint64>(info.f_frsize);
    *total = static_cast<qint64>(info.f_blocks) * unit;
    *free = static_cast<qint64>(info.f_bavail) * unit;
    *used = *total - *free;
    return true;
}
