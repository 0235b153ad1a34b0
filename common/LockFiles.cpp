#include "LockFiles.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {
// The user's own runtime folder: in the shared temporary folder another user
// could take the name first and keep the program from starting.
QString RuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).absolutePath() + QLatin1Char('/');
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
