// CUtility: the client's own files, which uploads leave alone.
#include "CUtility.h"
#include "client/core/DataCenter.h"

#include <QFile>

#include <sys/stat.h>

// Compares device and inode rather than text, so a symbolic link, a hard link or another spelling
// of the path still matches. A path that cannot be examined counts as different.
bool CUtility::IsSameFile(const QString &path, const QString &other)
{
    if (path.isEmpty() || other.isEmpty())
        return false;
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(path).constData(), &first) == 0
           && ::stat(QFile::encodeName(other).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CUtility::IsOwnStoreFile(const QString &path)
{
    for (const bool upload : {false, true}) {
        const QString store = DataCenter::GetInstance()->GetTransferStorePath(upload);
        if (store.isEmpty())
            continue;
        // Besides the store itself, the side files SQLite keeps next to a database are matched,
        // for both transfer directions.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            if (IsSameFile(path, store + QLatin1String(suffix)))
                return true;
        }
    }
    return false;
}
