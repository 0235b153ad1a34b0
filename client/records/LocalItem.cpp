/*
 * Takes a snapshot of a disk item through statx, and judges a stored snapshot by taking a fresh
 * one and comparing the two.
 */
#include "LocalItem.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
qint64 Nanoseconds(const struct statx_timestamp &stamp)
{
    return qint64(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
}
} // namespace

bool LocalItem::Look(const QString &path, LocalItem *out)
{
    struct statx status = {};
    if (path.isEmpty()
        || ::statx(AT_FDCWD,
                   QFile::encodeName(path).constData(),
                   AT_SYMLINK_NOFOLLOW,
                   STATX_BASIC_STATS | STATX_BTIME,
                   &status)
               != 0) {
        return false;
    }
    out->path = path;
    out->type = S_ISDIR(status.stx_mode) ? Folder : File;
    out->size = qint64(status.stx_size);
    out->time = Nanoseconds(status.stx_mtime);
    out->inode = status.stx_ino;
    // The mask tells whether the file system reported a creation time; the 0 kept otherwise makes
    // IsStill skip that comparison.
    out->birth = (status.stx_mask & STATX_BTIME) ? Nanoseconds(status.stx_btime) : 0;
    return true;
}

bool LocalItem::IsStill() const
{
    LocalItem now;
    // Look yields only Folder or File, so an adopted record is turned down before the disk is
    // read.
    if (type == Adopted || !Look(path, &now) || now.type != type || now.inode != inode)
        return false;
    if (birth != 0 && now.birth != 0 && now.birth != birth)
        return false;
    return type == Folder || (now.size == size && now.time == time);
}
