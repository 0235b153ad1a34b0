/*
 * Keeps short values in a file's extended attributes, by path or by open descriptor. Both families
 * build the attribute name with Key and first consult one process-wide switch, which makes writes
 * fail, reads come back empty and removals do nothing.
 */
#include "FileTag.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <sys/types.h>
#include <sys/xattr.h>

namespace {
// Values this long at most are read back; a tag is an id, never a body.
constexpr int kMaxValue = 256;
std::atomic_bool s_unsupported{false};

// Unprivileged processes may set attributes only in the "user." namespace, so each name gets that
// prefix.
QByteArray Key(const char *name)
{
    return QByteArrayLiteral("user.") + name;
}
} // namespace

bool FileTag::Set(const QString &path, const char *name, const QByteArray &value)
{
    if (s_unsupported.load()) {
        // Sets the errno a file system without attributes would give, so a caller that checks it
        // sees the same failure.
        errno = ENOTSUP;
        return false;
    }
    // The l variant acts on a link itself; flags 0 creates the value or replaces an existing one.
    return lsetxattr(QFile::encodeName(path).constData(),
                     Key(name).constData(),
                     value.constData(),
                     size_t(value.size()),
                     0)
           == 0;
}

QByteArray FileTag::Get(const QString &path, const char *name)
{
    if (s_unsupported.load())
        return QByteArray();
    char value[kMaxValue];
    const ssize_t n = lgetxattr(
        QFile::encodeName(path).constData(), Key(name).constData(), value, sizeof value);
    // A value longer than the buffer fails with ERANGE and so reads as empty, never cut short.
    return n > 0 ? QByteArray(value, int(n)) : QByteArray();
}

void FileTag::Remove(const QString &path, const char *name)
{
    if (s_unsupported.load())
        return;
    lremovexattr(QFile::encodeName(path).constData(), Key(name).constData());
}

bool FileTag::SetOn(int fd, const char *name, const QByteArray &value)
{
    if (s_unsupported.load()) {
        errno = ENOTSUP;
        return false;
    }
    return fsetxattr(fd, Key(name).constData(), value.constData(), size_t(value.size()), 0) == 0;
}

QByteArray FileTag::GetOn(int fd, const char *name)
{
    if (s_unsupported.load())
        return QByteArray();
    char value[kMaxValue];
    const ssize_t n = fgetxattr(fd, Key(name).constData(), value, sizeof value);
    return n > 0 ? QByteArray(value, int(n)) : QByteArray();
}

void FileTag::RemoveOn(int fd, const char *name)
{
    if (s_unsupported.load())
        return;
    fremovexattr(fd, Key(name).constData());
}

void FileTag::SetUnsupportedForTest(bool unsupported)
{
    s_unsupported = unsupported;
}
