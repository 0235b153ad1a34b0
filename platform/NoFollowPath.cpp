/*
 * Two groups of calls share the rule that a link is never followed at the name being acted on.
 * IsTaken and RenameNew hand whole paths to the system. The Below calls go through ParentBelow,
 * which opens the parent as a HeldFolder, and then act on the last part relative to that open
 * folder. Their failures gather in a HeldFolder::Fault, whose text Say copies out to the caller.
 */
#include "NoFollowPath.h"

#include "HeldFolder.h"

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
// Written only by the test setter: a real refusal from one file system is not remembered, so the
// next rename tries renameat2 again.
std::atomic_bool s_noReplaceUnsupported{false};

// Reads errno, so it must run straight after the failed call, before anything else can change it.
NoFollowPath::Rename Fail(QString *error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return NoFollowPath::Failed;
}

// The folder that holds path's last part, reached from root; *last names
// that part. Not open when path is not below root.
HeldFolder
ParentBelow(const QString &root, const QString &path, QString *last, HeldFolder::Fault *fault)
{
    bool inside = false;
    QStringList parts = HeldFolder::PartsBelow(root, path, &inside);
    // takeLast needs at least one part, so an empty list ends here, before the root is opened.
    if (parts.isEmpty()) {
        fault->code = EINVAL;
        fault->text = QDir::cleanPath(path) + QStringLiteral(": not below ") + root;
        return HeldFolder();
    }
    *last = parts.takeLast();
    const HeldFolder top = HeldFolder::OpenRoot(root, fault);
    // For root /d and path /d/a/b, *last is b and only a is walked from the root.
    return top.Below(parts, fault);
}

// The result is false in every case, so a caller can fill *why and fail in one return statement.
bool Say(QString *why, const HeldFolder::Fault &fault)
{
    if (why)
        *why = fault.text;
    return false;
}
} // namespace

bool NoFollowPath::IsTaken(const QString &path)
{
    struct stat status = {};
    // With stat instead, a dangling link would give ENOENT and its name would look free.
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
        // EINVAL can also mean a bad move, such as a folder into itself; the plain rename below
        // then fails as well and reports it.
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

bool NoFollowPath::IsPlainBelow(const QString &root, const QString &path, QString *why)
{
    QString last;
    HeldFolder::Fault fault;
    const HeldFolder parent = ParentBelow(root, path, &last, &fault);
    struct stat status = {};
    if (!parent.IsOpen())
        return Say(why, fault);
    // The reason for a failed look is taken from errno, so the fault text is put together here.
    if (!parent.Look(last, &status)) {
        fault.text = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return Say(why, fault);
    }
    // Besides links, this turns away pipes, sockets and device nodes.
    if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))
        return true;
    fault.text = path
                 + (S_ISLNK(status.st_mode) ? QStringLiteral(": a link stands at ") + last
                                            : QStringLiteral(": neither a file nor a folder"));
    return Say(why, fault);
}

bool NoFollowPath::MakeFolderBelow(const QString &root,
                                   const QString &path,
                                   bool *made,
                                   QString *why)
{
    *made = false;
    QString last;
    HeldFolder::Fault fault;
    const HeldFolder parent = ParentBelow(root, path, &last, &fault);
    if (!parent.IsOpen())
        return Say(why, fault);
    // Only this step passes the create flag and made; the parents were opened without them.
    const HeldFolder folder = parent.Below({last}, &fault, true, made);
    return folder.IsOpen() || Say(why, fault);
}

bool NoFollowPath::RemoveBelow(const QString &root, const QString &path, bool folder, QString *why)
{
    QString last;
    HeldFolder::Fault fault;
    const HeldFolder parent = ParentBelow(root, path, &last, &fault);
    // Whichever step fails first has filled fault: Remove is not tried when the parent did not
    // open.
    if (parent.IsOpen() && parent.Remove(last, folder, &fault))
        return true;
    return Say(why, fault);
}

void NoFollowPath::SetNoReplaceUnsupportedForTest(bool unsupported)
{
    s_noReplaceUnsupported = unsupported;
    HeldFolder::SetNoReplaceUnsupportedForTest(unsupported);
}
