#include "LockFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// The user's own runtime folder: in the shared temporary folder another user
// could take the name first and keep the program from starting.
QString RuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

// How /proc/locks names a file: "<major>:<minor>:<inode>", the numbers of the device in hex.
QByteArray KernelFileId(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    char id[64];
    std::snprintf(id,
                  sizeof id,
                  "%02x:%02x:%llu",
                  major(info.st_dev),
                  minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return id;
}
} // namespace

QString LockFilePath(const QString &program, const char *appId)
{
    return RuntimeFolder() + program + QLatin1Char('_') + QLatin1String(appId)
           + QStringLiteral("-lockfile");
}

QString LocalServerPath(const char *appId)
{
    return RuntimeFolder() + QLatin1String(appId);
}

bool TryLockPrivately(QLockFile &lock, int timeoutMs)
{
    // QLockFile makes its file as the umask allows; only the lock is made
    // meanwhile, at the program's start.
    const mode_t previous = ::umask(077);
    const bool locked = lock.tryLock(timeoutMs);
    ::umask(previous);
    return locked;
}

bool IsLockHeld(const QString &path)
{
    const QByteArray id = KernelFileId(path);
    if (id.isEmpty())
        return false;
    // QLockFile holds a whole-file flock on its file while locked.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; waiters have "->" after the number.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(1) == "FLOCK" && fields.at(5) == id)
            return true;
    }
    return false;
}
