/*
 * Finds held locks by inode, since /proc/locks names no paths: the inode of each path goes into a
 * map, and the POSIX entries with this process's id are looked up there.
 */
#include "ProcessLocks.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>
#include <unistd.h>

QStringList ProcessLocks::Held(const QStringList &paths)
{
    QMap<quint64, QString> byInode;
    for (const QString &path : paths) {
        struct stat status = {};
        // A path that cannot be examined is left out, so it is never reported as locked.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            byInode.insert(quint64(status.st_ino), QFileInfo(path).fileName());
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/locks)")};
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    QStringList held;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter's line has "->" as its second field, so a lock merely waited for is not
        // counted.
        if (fields.size() < 6 || fields.at(1) != "POSIX" || fields.at(4) != pid)
            continue;
        const QString name = byInode.value(fields.at(5).split(':').value(2).toULongLong());
        if (!name.isEmpty() && !held.contains(name))
            held.append(name);
    }
    held.sort();
    return held;
}
