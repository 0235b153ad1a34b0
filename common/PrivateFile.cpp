#include "PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Looks at the object through a path-only descriptor and changes the mode
// only when it is of the wanted type and ours. A path-only descriptor reads
// nothing: closing it keeps the locks this process holds on the file (closing
// any other descriptor of a file drops them all, SQLite's on a store among
// them). It also reaches a file of ours that we may not read (mode 000).
bool RestrictExisting(const QByteArray &name, int flags, mode_t type, mode_t mode)
{
    const int fd = ::open(name.constData(), flags | O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    bool ok = ::fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == type
              && status.st_uid == ::geteuid();
    if (ok && (status.st_mode & 07777) != mode)
        ok = ::chmod(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), mode) == 0;
    ::close(fd);
    return ok;
}

bool Exists(const QByteArray &name)
{
    struct stat status = {};
    return ::lstat(name.constData(), &status) == 0 || errno != ENOENT;
}
} // namespace

bool PrivateFile::Restrict(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd
        = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST && RestrictExisting(name, 0, S_IFREG, 0600);
}

bool PrivateFile::RestrictPresent(const QString &path)
{
    return RestrictExisting(QFile::encodeName(path), 0, S_IFREG, 0600);
}

bool PrivateFile::MakeFolder(const QString &path, bool *ours)
{
    if (ours)
        *ours = false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString at = folder; !Exists(QFile::encodeName(at)); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (at == QFileInfo(at).path())
            break;
    }
    for (const QString &at : qAsConst(missing)) {
        if (::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const bool own = RestrictExisting(QFile::encodeName(folder), O_DIRECTORY, S_IFDIR, 0700);
    if (ours)
        *ours = own;
    return QFileInfo(folder).isDir();
}
