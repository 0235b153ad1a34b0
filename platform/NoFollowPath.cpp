#include "NoFollowPath.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic_bool s_noReplaceUnsupported{false};

NoFollowPath::Rename Fail(QString *error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return NoFollowPath::Failed;
}

// The parts of path below root; empty when path is not below it.
QStringList PartsBelow(const QString &root, const QString &path)
{
    QString prefix = QDir::cleanPath(root);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QString full = QDir::cleanPath(path);
    if (root.isEmpty() || !full.startsWith(prefix))
        return {};
    const QStringList parts = full.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return {};
    return parts;
}

// Owns a descriptor of a folder on the way down.
class Folder
{
public:
    explicit Folder(int fd)
        : m_fd(fd)
    {}
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    int Fd() const { return m_fd; }
    // Steps into the folder of that name, unless it is a link or no folder.
    bool Enter(const QString &name)
    {
        const int next
            = ::openat(m_fd, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        ::close(m_fd);
        m_fd = next;
        struct stat status = {};
        return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && S_ISDIR(status.st_mode);
    }

private:
    int m_fd;
};

// Walks from root to the folder that holds path's last part.
bool OpenParent(const QStringList &parts, Folder *folder)
{
    if (folder->Fd() < 0 || parts.isEmpty())
        return false;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (!folder->Enter(parts.at(i)))
            return false;
    }
    return true;
}

int OpenRoot(const QString &root)
{
    // The root itself is followed: the user may have made it a link.
    return ::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// What stands at the last part, looked at as itself; mode 0 when nothing.
mode_t LookAtLast(const Folder &parent, const QStringList &parts)
{
    struct stat status = {};
    if (::fstatat(
            parent.Fd(), QFile::encodeName(parts.last()).constData(), &status, AT_SYMLINK_NOFOLLOW)
        != 0) {
        return 0;
    }
    return status.st_mode & S_IFMT;
}
} // namespace

bool NoFollowPath::IsTaken(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
        return true;
    // A name too long, or under something that is no folder, holds nothing.
    return errno != ENOENT && errno != ENAMETOOLONG && errno != ENOTDIR;
}

NoFollowPath::Rename NoFollowPath::RenameNew(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!s_noReplaceUnsupported.load()) {
        if (::renameat2(
                AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
            == 0) {
            return Renamed;
        }
        if (errno == EEXIST)
            return Taken;
        if (errno != EINVAL && errno != ENOSYS)
            return Fail(error);
    }
    // The file system cannot refuse to replace (some network and FUSE ones):
    // a look without following, then a plain rename. A name put there in
    // between is replaced, not written through: a rename moves names only.
    if (IsTaken(to))
        return Taken;
    return ::rename(source.constData(), target.constData()) == 0 ? Renamed : Fail(error);
}

bool NoFollowPath::IsPlainBelow(const QString &root, const QString &path)
{
    const QStringList parts = PartsBelow(root, path);
    Folder parent(OpenRoot(root));
    if (!OpenParent(parts, &parent))
        return false;
    const mode_t type = LookAtLast(parent, parts);
    return type == S_IFDIR || type == S_IFREG;
}

bool NoFollowPath::MakeFolderBelow(const QString &root, const QString &path, bool *made)
{
    *made = false;
    const QStringList parts = PartsBelow(root, path);
    Folder parent(OpenRoot(root));
    if (!OpenParent(parts, &parent))
        return false;
    if (::mkdirat(parent.Fd(), QFile::encodeName(parts.last()).constData(), 0777) == 0)
        *made = true;
    else if (errno != EEXIST)
        return false;
    return LookAtLast(parent, parts) == S_IFDIR;
}

bool NoFollowPath::RemoveBelow(const QString &root, const QString &path, bool folder)
{
    const QStringList parts = PartsBelow(root, path);
    Folder parent(OpenRoot(root));
    if (!OpenParent(parts, &parent))
        return false;
    const mode_t type = LookAtLast(parent, parts);
    if (folder ? type != S_IFDIR : type != S_IFREG)
        return false;
    return ::unlinkat(
               parent.Fd(), QFile::encodeName(parts.last()).constData(), folder ? AT_REMOVEDIR : 0)
           == 0;
}

void NoFollowPath::SetNoReplaceUnsupportedForTest(bool unsupported)
{
    s_noReplaceUnsupported = unsupported;
}
