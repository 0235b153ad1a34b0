#include "MergedDigest.h"

#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether the watch reported a write, or lost count of what happened.
bool Written(int watch)
{
    alignas(struct inotify_event) char buffer[4096];
    bool written = false;
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            return written;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            written = written || (event->mask & (IN_MODIFY | IN_Q_OVERFLOW | IN_IGNORED)) != 0;
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
}
} // namespace

MergedDigest::~MergedDigest()
{
    Clear();
}

void MergedDigest::Set(const QString &sha1, int fd, int watchFd)
{
    Clear();
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(watchFd);
        return;
    }
    m_sha1 = sha1;
    m_watch = watchFd;
    m_size = info.st_size;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_mtimeSec = info.st_mtim.tv_sec;
    m_mtimeNsec = info.st_mtim.tv_nsec;
}

QString MergedDigest::TakeFor(const QString &path, qint64 *size)
{
    QString sha1;
    struct stat info;
    if (!m_sha1.isEmpty() && !Written(m_watch)
        && ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == m_device
        && info.st_ino == m_inode && info.st_size == m_size && info.st_mtim.tv_sec == m_mtimeSec
        && info.st_mtim.tv_nsec == m_mtimeNsec) {
        sha1 = m_sha1;
        *size = m_size;
    }
    Clear();
    return sha1;
}

void MergedDigest::Clear()
{
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
    m_sha1.clear();
    m_size = -1;
}
