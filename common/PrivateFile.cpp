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
// Opens without following a final symbolic link and changes the mode only
// when the object opened is of the wanted type and ours. Opened as a path
// only: closing any other descriptor of a file drops every lock this
// process holds on it, such as SQLite's on a store that is open on other
// threads; a path-only one drops none. It also puts right a file of ours
// that we may not read (mode 000).
bool RestrictExisting(const QByteArray &name, int flags, mode_t type, mode_t mode)
{
    const int fd = ::open(name.constData(), flags | O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    const bool ok
        = ::fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == type
          && status.st_uid == ::geteuid()
          && ::chmod(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), mode) == 0;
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

bool PrivateFile::MakeFolder(const QString &path)
{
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
    RestrictExisting(QFile::encodeName(folder), O_DIRECTORY, S_IFDIR, 0700);
    return QFileInfo(folder).isDir();
}
