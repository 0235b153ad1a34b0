#include "LockFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The descriptors by which process pid has path open: the holder of a flock
// keeps its descriptor.
QStringList OpenDescriptors(const QByteArray &pid, const QString &path)
{
    const QDir descriptors(QStringLiteral("/proc/") + QLatin1String(pid) + QStringLiteral("/fd"));
    const QFileInfoList entries = descriptors.entryInfoList(QDir::AllEntries | QDir::System);
    QStringList open;
    for (const QFileInfo &descriptor : entries) {
        if (descriptor.symLinkTarget() == path)
            open.append(descriptor.fileName());
    }
    return open;
}

bool HasOpen(const QByteArray &pid, const QString &path)
{
    return !OpenDescriptors(pid, path).isEmpty();
}

// Whether the process the lock file names (QLockFile writes its pid on the
// first line) holds its flock. A descriptor's lock lines are read whole at
// once; the system's list is read in pages between which other programs'
// locks come and go, and a line then moves across a page's end unread.
bool NamedHolderLocks(const QString &file)
{
    QFile lockFile(file);
    if (!lockFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 number = lockFile.readLine(32).trimmed().toLongLong();
    if (number <= 0)
        return false;
    const QByteArray pid = QByteArray::number(number);
    const QString info = QStringLiteral("/proc/") + QLatin1String(pid) + QStringLiteral("/fdinfo/");
    for (const QString &descriptor : OpenDescriptors(pid, file)) {
        QFile lines(info + descriptor);
        if (!lines.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : lines.readAll().split('\n')) {
            if (line.startsWith("lock:") && line.contains(" FLOCK "))
                return true;
        }
    }
    return false;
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
    const QString file = QFileInfo(path).canonicalFilePath();
    struct stat info;
    if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    if (NamedHolderLocks(file))
        return true;
    // The file may name another process than its holder's (a peer told
    // another pid): then only the system's list knows.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // QLockFile holds a whole-file flock while locked. A line reads "1: FLOCK
    // ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF" (a waiter has "->"
    // after the number); the device is the file system's own, which stat
    // reports otherwise on some (btrfs subvolumes): the holder then has to
    // have the file open.
    char device[32];
    std::snprintf(device, sizeof device, "%02x:%02x", major(info.st_dev), minor(info.st_dev));
    const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino));
    const QByteArray id = QByteArray(device) + inode;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || !fields.at(5).endsWith(inode))
            continue;
        if (fields.at(5) == id || HasOpen(fields.at(4), file))
            return true;
    }
    return false;
}
