/*
 * Keeps a mutex-guarded list of the lock files and server sockets this process made, and deletes
 * them in one sweep before an immediate exit. Each entry is checked again at that moment, because
 * a restarted instance may by then own a file at the same path. Locks are matched by the process
 * id written in them, sockets by device and inode.
 */
#include "OwnRuntimeFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct Server
{
    // Turns null when the server is destroyed, so its entry is skipped rather than dereferenced.
    QPointer<QLocalServer> server;
    QByteArray path;
    dev_t device;
    ino_t inode;
};

struct Registry
{
    QMutex mutex;
    QStringList locks;
    std::vector<Server> servers;
};

Registry &Files()
{
    static Registry registry;
    return registry;
}

// A lock given back early (a restart) may already be the next process's.
bool NamesThisProcess(const QString &lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // QLockFile writes its holder's process id as the first line.
    return file.readLine().trimmed().toLongLong() == QCoreApplication::applicationPid();
}

// The socket file this server made, not one a next instance made in its place.
bool IsOwnSocket(const Server &entry)
{
    struct stat info;
    return entry.server && entry.server->isListening() && ::stat(entry.path.constData(), &info) == 0
           && info.st_dev == entry.device && info.st_ino == entry.inode;
}
} // namespace

void OwnRuntimeFiles::AddLock(const QString &path)
{
    QMutexLocker locker(&Files().mutex);
    if (!Files().locks.contains(path))
        Files().locks.append(path);
}

void OwnRuntimeFiles::AddServer(QLocalServer *server)
{
    const QByteArray path = QFile::encodeName(server->fullServerName());
    struct stat info;
    // The server must already be listening: without a socket file there is no inode to record, and
    // nothing is registered.
    if (::stat(path.constData(), &info) != 0)
        return;
    QMutexLocker locker(&Files().mutex);
    Files().servers.push_back({server, path, info.st_dev, info.st_ino});
}

void OwnRuntimeFiles::RemoveAll()
{
    QMutexLocker locker(&Files().mutex);
    for (const Server &entry : Files().servers) {
        if (IsOwnSocket(entry))
            ::unlink(entry.path.constData());
    }
    for (const QString &path : Files().locks) {
        if (NamesThisProcess(path))
            QFile::remove(path);
    }
}
