#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

class QFile;

// A folder held by its descriptor, reached from a root without following a
// link anywhere below it: every folder on the way is opened by the one
// before (openat, O_NOFOLLOW), part by part, and what is done in it is done
// relative to the descriptor, never by a name looked up again. The root
// itself is followed once, when it is opened: the user may have made it a
// link. A link met later, at any time, is never followed; the call fails
// and its Fault names the part, the system's text and the path.
class HeldFolder
{
public:
    enum Rename { Renamed, Taken, Failed };

    // Why a call failed: errno, whether a link stood where a folder or file
    // was looked for, and "<path>: <what stood at which part>: <system's text>".
    struct Fault
    {
        int code = 0;
        bool link = false;
        QString text;
    };

    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // The root, a link the user made at it followed.
    static HeldFolder OpenRoot(const QString &root, Fault *fault = nullptr);
    // The folder path, which lies below root or is root; with make, missing
    // folders on the way are made (*made tells whether the last one was).
    static HeldFolder Reach(const QString &root,
                            const QString &path,
                            Fault *fault = nullptr,
                            bool make = false,
                            bool *made = nullptr);
    // The folder parts below this one, reached the same way.
    HeldFolder Below(const QStringList &parts,
                     Fault *fault = nullptr,
                     bool make = false,
                     bool *made = nullptr) const;
    // The parts of path below root, as Reach walks them; empty when path is
    // root, outside it, or climbs out of it. *inside tells which.
    static QStringList PartsBelow(const QString &root, const QString &path, bool *inside);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The folder's path as it was reached, for messages only.
    const QString &Path() const { return m_path; }

    // Opens the file name in this folder (flags as open(2); O_NOFOLLOW and
    // O_CLOEXEC are added): a link at the name fails. -1 on failure.
    int OpenAt(const QString &name, int flags, Fault *fault = nullptr, mode_t mode = 0666) const;
    // The same, handed to file, which then owns the descriptor.
    bool Open(const QString &name, int flags, QFile *file, Fault *fault = nullptr) const;
    // What stands at name, looked at as itself; false when nothing can be seen there.
    bool Look(const QString &name, struct stat *status) const;
    // Whether the file at name, looked at as itself, is the open file fd.
    bool Holds(const QString &name, int fd) const;
    // Whether anything stands at name, a link included; a name that cannot be
    // looked at counts as taken.
    bool IsTaken(const QString &name) const;
    // Moves name to toName in the folder to, never replacing what stands
    // there and never copying: Taken when something stands there.
    Rename RenameNew(const QString &name,
                     const HeldFolder &to,
                     const QString &toName,
                     Fault *fault = nullptr) const;
    // Removes the file (or the empty folder) at name; a link there stays.
    bool Remove(const QString &name, bool folder, Fault *fault = nullptr) const;

    // The open mode a QFile takes for descriptor flags.
    static QIODevice::OpenMode ModeOf(int flags);
    // Every rename answers as a file system without no-replace does, while set.
    static void SetNoReplaceUnsupportedForTest(bool unsupported);

    // Fills fault for a failure of errno code at name in this folder,
    // naming a link that stands there.
    void Blame(const QString &name, int code, Fault *fault) const;

private:
    HeldFolder(int fd, QString path);

    int m_fd = -1;
    QString m_path;
};
