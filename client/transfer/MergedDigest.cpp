/*
 * Holds one digest with its size and lease, and hands it out once, if the path still leads to the
 * leased file.
 */
#include "MergedDigest.h"

#include "common/Logger.h"

#include <QFile>

#include <sys/stat.h>

void MergedDigest::Set(const QString &sha1, qint64 size, WriteLease lease)
{
    Clear();
    m_sha1 = sha1;
    m_size = size;
    m_lease = std::move(lease);
}

QString MergedDigest::TakeFor(const QString &path, qint64 *size)
{
    // Stays empty on a mismatch, and *size then keeps the caller's value.
    QString sha1;
    struct stat named;
    // Filled from the lease's descriptor, not the path: a renamed file still matches, another file
    // put at its name does not.
    struct stat read;
    // The lease is looked at last: it vouches for everything until then.
    if (!m_sha1.isEmpty() && ::stat(QFile::encodeName(path).constData(), &named) == 0
        && ::fstat(m_lease.Descriptor(), &read) == 0 && named.st_dev == read.st_dev
        && named.st_ino == read.st_ino && read.st_size == m_size && m_lease.Unbroken()) {
        sha1 = m_sha1;
        *size = m_size;
    } else if (!m_sha1.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "merge, file opened elsewhere or not at its name: checked "
                                     "by a read");
    }
    Clear();
    return sha1;
}

void MergedDigest::Clear()
{
    m_lease.Release();
    m_sha1.clear();
    m_size = -1;
}
