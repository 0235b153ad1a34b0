/*
 * Walks from a root folder to one below it by descriptors and does file work there relative to the
 * descriptor reached. Reach splits the path with PartsBelow, opens the root, and lets Below open
 * each part from the folder before it. The file methods then take a single plain name, checked
 * with IsPlainName, and pass it to the *at calls. Failures go through Blame or Set into an
 * optional Fault. Each object owns its descriptor, which moves with it and is closed once; -1
 * means nothing is held.
 */
#include "HeldFolder.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic_bool s_noReplaceUnsupported{false};

QString SystemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void Set(HeldFolder::Fault *fault, int code, bool link, const QString &text)
{
    if (!fault)
        return;
    fault->code = code;
    fault->link = link;
    fault->text = text;
}

// One name inside a folder: nothing that climbs or reaches past it.
bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/'));
}

QString Join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
} // namespace

HeldFolder::HeldFolder(int fd, QString path)
    : m_fd(fd)
    , m_path(std::move(path))
{}

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    // Without this both objects would close the same descriptor, and the second close could hit an
    // unrelated file that had reused the number.
    other.m_fd = -1;
}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

HeldFolder HeldFolder::OpenRoot(const QString &root, Fault *fault)
{
    const QString path = QDir::cleanPath(root);
    // O_PATH gives a handle that serves only as a starting place for the *at calls, so the folder
    // itself need not be readable. O_NOFOLLOW is left out here on purpose of the root rule: a link
    // at the root is followed.
    const int fd = root.isEmpty() ? -1
                                  : ::open(QFile::encodeName(path).constData(),
                                           O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int code = root.isEmpty() ? ENOENT : errno;
        Set(fault, code, false, path + QStringLiteral(": ") + SystemText(code));
    }
    return HeldFolder(fd, path);
}

QStringList HeldFolder::PartsBelow(const QString &root, const QString &path, bool *inside)
{
    *inside = false;
    QString prefix = QDir::cleanPath(root);
    const QString full = QDir::cleanPath(path);
    if (root.isEmpty())
        return {};
    if (full == prefix) {
        *inside = true;
        return {};
    }
    // The closing slash keeps "/data" from matching "/database/x".
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    if (!full.startsWith(prefix))
        return {};
    const QStringList parts = full.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A ".." that survives cleaning would climb, so the path counts as outside and *inside stays
    // false.
    if (parts.contains(QStringLiteral("..")))
        return {};
    *inside = true;
    return parts;
}

HeldFolder
HeldFolder::Reach(const QString &root, const QString &path, Fault *fault, bool make, bool *made)
{
    if (made)
        *made = false;
    bool inside = false;
    const QStringList parts = PartsBelow(root, path, &inside);
    if (!inside) {
        // EXDEV stands for "not below the root" here; no system call has failed at this point.
        Set(fault,
            EXDEV,
            false,
            QDir::cleanPath(path) + QStringLiteral(": not below ") + QDir::cleanPath(root));
        return HeldFolder();
    }
    const HeldFolder top = OpenRoot(root, fault);
    if (!top.IsOpen())
        return HeldFolder();
    return top.Below(parts, fault, make, made);
}

HeldFolder HeldFolder::Below(const QStringList &parts, Fault *fault, bool make, bool *made) const
{
    if (made)
        *made = false;
    if (m_fd < 0) {
        Set(fault, EBADF, false, m_path + QStringLiteral(": ") + SystemText(EBADF));
        return HeldFolder();
    }
    // Works on a duplicate, because each step below closes the folder it leaves and this object
    // must keep its own. With no parts, the caller gets an independent handle to the same folder.
    HeldFolder current(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0), m_path);
    for (const QString &part : parts) {
        if (!IsPlainName(part)) {
            current.Blame(part, EINVAL, fault);
            return HeldFolder();
        }
        const QByteArray name = QFile::encodeName(part);
        const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.m_fd, name.constData(), flags);
        if (next < 0 && errno == ENOENT && make) {
            const bool madeNow = ::mkdirat(current.m_fd, name.constData(), 0777) == 0;
            // EEXIST means someone else made the name after the first open. That is no failure:
            // the second open decides, and still refuses a link or a plain file.
            if (!madeNow && errno != EEXIST) {
                current.Blame(part, errno, fault);
                return HeldFolder();
            }
            if (made)
                *made = madeNow;
            next = ::openat(current.m_fd, name.constData(), flags);
        } else if (made) {
            *made = false;
        }
        if (next < 0) {
            current.Blame(part, errno, fault);
            return HeldFolder();
        }
        // The assignment closes the parent's descriptor, so a deep path holds no more than two of
        // the walk's descriptors at a time.
        current = HeldFolder(next, Join(current.m_path, part));
    }
    return current;
}

// The code arrives by value, so the Look in here may change errno without spoiling the reported
// error. The link flag describes what stands at the name now, after the failure.
void HeldFolder::Blame(const QString &name, int code, Fault *fault) const
{
    struct stat status = {};
    const bool link = IsPlainName(name) && Look(name, &status) && S_ISLNK(status.st_mode);
    QString text = Join(m_path, name);
    if (link)
        text += QStringLiteral(": a link stands at ") + name;
    Set(fault, code, link, text + QStringLiteral(": ") + SystemText(code));
}

int HeldFolder::OpenAt(const QString &name, int flags, Fault *fault, mode_t mode) const
{
    if (m_fd < 0 || !IsPlainName(name)) {
        Blame(name, m_fd < 0 ? EBADF : EINVAL, fault);
        return -1;
    }
    // Not blocked by a pipe planted at the name: only a plain file is opened.
    const int fd = ::openat(m_fd,
                            QFile::encodeName(name).constData(),
                            flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                            mode);
    if (fd < 0) {
        Blame(name, errno, fault);
        return -1;
    }
    struct stat status = {};
    // O_NOFOLLOW stops links only; folders, pipes and devices can still open, so the type is
    // checked on the descriptor itself.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int code = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        Blame(name, code, fault);
        return -1;
    }
    // O_NONBLOCK was added for the open alone; it is taken off again unless the caller asked for
    // it.
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool HeldFolder::Open(const QString &name, int flags, QFile *file, Fault *fault) const
{
    const int fd = OpenAt(name, flags, fault);
    if (fd < 0)
        return false;
    // AutoCloseHandle passes the descriptor to the QFile only when the open succeeds; on failure
    // it is still ours to close.
    if (!file->open(fd, ModeOf(flags) | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Set(fault, EBADF, false, Join(m_path, name) + QStringLiteral(": ") + file->errorString());
        return false;
    }
    return true;
}

bool HeldFolder::Look(const QString &name, struct stat *status) const
{
    return m_fd >= 0 && IsPlainName(name)
           && ::fstatat(m_fd, QFile::encodeName(name).constData(), status, AT_SYMLINK_NOFOLLOW)
                  == 0;
}

bool HeldFolder::Holds(const QString &name, int fd) const
{
    struct stat there = {};
    struct stat open = {};
    // Device and inode together identify a file, so another file put at the same name does not
    // match.
    return fd >= 0 && Look(name, &there) && ::fstat(fd, &open) == 0 && S_ISREG(there.st_mode)
           && there.st_dev == open.st_dev && there.st_ino == open.st_ino;
}

bool HeldFolder::IsTaken(const QString &name) const
{
    struct stat status = {};
    if (Look(name, &status))
        return true;
    // The first two tests come before errno because Look makes no system call in those cases and
    // errno would be stale. A name too long for the file system cannot exist there, so it counts
    // as free.
    return m_fd < 0 || !IsPlainName(name) || (errno != ENOENT && errno != ENAMETOOLONG);
}

HeldFolder::Rename HeldFolder::RenameNew(const QString &name,
                                         const HeldFolder &to,
                                         const QString &toName,
                                         Fault *fault) const
{
    struct stat status = {};
    // A link is never moved as if it were the file; it is reported as ELOOP.
    if (!Look(name, &status) || S_ISLNK(status.st_mode)) {
        Blame(name, S_ISLNK(status.st_mode) ? ELOOP : errno, fault);
        return Failed;
    }
    if (to.m_fd < 0 || !IsPlainName(toName)) {
        to.Blame(toName, to.m_fd < 0 ? EBADF : EINVAL, fault);
        return Failed;
    }
    const QByteArray source = QFile::encodeName(name);
    const QByteArray target = QFile::encodeName(toName);
    if (!s_noReplaceUnsupported.load()) {
        // RENAME_NOREPLACE makes the kernel check and move in one step, so nothing can appear at
        // the target in between.
        if (::renameat2(m_fd, source.constData(), to.m_fd, target.constData(), RENAME_NOREPLACE)
            == 0) {
            return Renamed;
        }
        if (errno == EEXIST)
            return Taken;
        // These two codes can mean that the flag is not supported, so they lead to the fallback
        // below; other errors are final.
        if (errno != EINVAL && errno != ENOSYS) {
            Blame(name, errno, fault);
            return Failed;
        }
    }
    // The file system cannot refuse to replace (some network and FUSE ones):
    // a look without following, then a plain rename. A name put there in
    // between is replaced, not written through: a rename moves names only.
    if (to.IsTaken(toName))
        return Taken;
    if (::renameat(m_fd, source.constData(), to.m_fd, target.constData()) == 0)
        return Renamed;
    Blame(name, errno, fault);
    return Failed;
}

bool HeldFolder::Remove(const QString &name, bool folder, Fault *fault) const
{
    struct stat status = {};
    if (!Look(name, &status)) {
        Blame(name, errno, fault);
        return false;
    }
    const mode_t type = status.st_mode & S_IFMT;
    // The type must match what the caller expects, so a folder is not removed by a call meant for
    // a file, nor the reverse.
    if (folder ? type != S_IFDIR : type != S_IFREG) {
        Blame(name, type == S_IFLNK ? ELOOP : folder ? ENOTDIR : EISDIR, fault);
        return false;
    }
    if (::unlinkat(m_fd, QFile::encodeName(name).constData(), folder ? AT_REMOVEDIR : 0) == 0)
        return true;
    Blame(name, errno, fault);
    return false;
}

QIODevice::OpenMode HeldFolder::ModeOf(int flags)
{
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    // The access mode is a masked value, not single bits: O_RDONLY is 0 on Linux and cannot be
    // tested with &.
    if ((flags & O_ACCMODE) == O_WRONLY)
        mode = QIODevice::WriteOnly;
    else if ((flags & O_ACCMODE) == O_RDWR)
        mode = QIODevice::ReadWrite;
    if (flags & O_APPEND)
        mode |= QIODevice::Append;
    return mode;
}

void HeldFolder::SetNoReplaceUnsupportedForTest(bool unsupported)
{
    s_noReplaceUnsupported = unsupported;
}
