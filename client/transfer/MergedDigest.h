#pragma once

#include "platform/WriteLease.h"

#include <QString>
#include <QtGlobal>

// The SHA-1 a merge read of its file while it wrote it, with the write lease
// it was read under: while the lease is unbroken nobody else has opened the
// file since before the first byte was read, so the digest is still the
// file's. It lives in memory only, from the merge to the check that follows
// it in the same run, and holds the lease until then.
class MergedDigest
{
public:
    MergedDigest() = default;
    MergedDigest(const MergedDigest &) = delete;
    MergedDigest &operator=(const MergedDigest &) = delete;

    // Takes the digest of size bytes, read whole under lease (held from now on).
    void Set(const QString &sha1, qint64 size, WriteLease lease);
    // The digest when path leads to the file that was read and the lease is
    // still unbroken; empty otherwise. Either way it is used up, and the
    // lease given up.
    QString TakeFor(const QString &path, qint64 *size);
    void Clear();

private:
    QString m_sha1;
    qint64 m_size = -1;
    WriteLease m_lease;
};
