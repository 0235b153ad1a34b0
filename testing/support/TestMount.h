#pragma once

#include <QByteArray>
#include <QString>

// A mount on a folder while it lives, gone before the folder: the folder
// bound read-only on itself, a small tmpfs, or an ext4 file system of its
// own in an image file that turns read-only at its first error, as a disk's
// does after an I/O error.
class TestMount
{
public:
    enum Kind { ReadOnlyBind, SmallTmpfs, Ext4Image };

    explicit TestMount(const QString &folder);
    ~TestMount();
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    // Each false, with errno kept, when this process may not mount.
    bool BindReadOnly();
    // A tmpfs of that many MiB, only root's until given away.
    bool Small(int mebibytes = 1);
    bool MakeWritable();
    // A new ext4 file system of that many MiB in image (a file outside the
    // folder), mounted on the folder with errors=remount-ro.
    bool Ext4(const QString &image, int mebibytes);
    // The ext4 file system meets an error and turns read-only under whatever
    // is open on it, as the kernel does after an I/O error.
    bool FailExt4();
    // The system's repair of it: unmounted (lazily, while files are still
    // open on it), checked by e2fsck and mounted again; the check and the
    // mount work on a copy of the image, which the old file system, alive
    // while files are open on it, still uses.
    bool RepairExt4();

    // Why this process cannot make such a mount; empty when it can.
    static QString Refused(Kind kind);

private:
    bool MountImage();

    QByteArray m_path;
    QString m_image;
    bool m_mounted = false;
};
