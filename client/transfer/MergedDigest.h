#pragma once

#include <QString>
#include <QtGlobal>

// The SHA-1 a merge read of its file while it wrote it, with what ties it to
// that file: its device, inode, size and modification time when the read
// ended, and a watch that sees any later write. It lives in memory only,
// from the merge to the check that follows it in the same run.
class MergedDigest
{
public:
    MergedDigest() = default;
    ~MergedDigest();
    MergedDigest(const MergedDigest &) = delete;
    MergedDigest &operator=(const MergedDigest &) = delete;

    // Takes the digest of the open file fd, watched by watchFd (owned from now on).
    void Set(const QString &sha1, int fd, int watchFd);
    // The digest when path still leads to the file that was read, unwritten
    // since and of the size it had; empty otherwise. Either way it is used up.
    QString TakeFor(const QString &path, qint64 *size);
    void Clear();

private:
    QString m_sha1;
    int m_watch = -1;
    qint64 m_size = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_mtimeSec = 0;
    qint64 m_mtimeNsec = 0;
};
