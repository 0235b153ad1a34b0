#include "MergeHasher.h"

#include "CUtility.h"
#include "MergedDigest.h"
#include "TransferPacing.h"
#include "client/core/DataCenter.h"
#include "common/Logger.h"

#include <chrono>
#include <fcntl.h>

namespace {
// Pieces as small as the merge's chunks, so that a stop is seen soon.
constexpr qint64 kPiece = 2 * 1024 * 1024;
// The busy-disk courtesy of a whole-file hash: once per 10 MiB.
constexpr qint64 kYieldEvery = 10 * 1024 * 1024;
constexpr int kBusyDisk = 90;
constexpr int kBusyPauseMs = 100;
// Every wait is bounded, so that the quit flag is read even when nobody calls.
constexpr std::chrono::milliseconds kWaitStep(50);

QString ToHex(const QByteArray &digest)
{
    return QString::fromLatin1(CUtility::HexEncodeUpper(
        reinterpret_cast<const unsigned char *>(digest.constData()), digest.size()));
}
} // namespace

MergeHasher::MergeHasher(qint64 size, const QString &drive, const std::atomic_bool *quit)
    : m_size(size)
    , m_drive(drive)
    , m_quit(quit)
{}

MergeHasher::~MergeHasher()
{
    Stop();
}

bool MergeHasher::Start(int fd, qint64 ready)
{
    // The merge's own open file: a second open of it would refuse the lease.
    QString why;
    if (!m_lease.Take(fd, &why)) {
        Logger::GetInstance()->Write(
            LOG_INFO, "merge, file not leased (%s): checked by a read", qPrintable(why));
        return false;
    }
    m_fd = m_lease.Descriptor();
    // Read once from start to end, mostly right after it was written.
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_ready = ready;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void MergeHasher::Advance(qint64 ready)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = qMax(m_ready, qMin(ready, m_size));
    }
    m_moved.notify_all();
}

void MergeHasher::WaitFor(qint64 bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_hashed < qMin(bytes, m_ready) && !m_ended && !Quit())
        m_moved.wait_for(lock, kWaitStep);
}

int MergeHasher::Percent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size > 0 ? static_cast<int>(m_hashed * 100.0 / m_size) : 0;
}

bool MergeHasher::Finish(const std::function<void(int)> &progress, MergedDigest *digest)
{
    if (!m_thread.joinable())
        return false;
    // Told before the last region is handed over: the check after the
    // rename always shows where it takes over.
    int told = Percent();
    progress(told);
    Advance(m_size);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const qint64 hashed = m_hashed;
        const bool ended = m_ended;
        const int percent = m_size > 0 ? static_cast<int>(hashed * 100.0 / m_size) : 0;
        if (percent != told && (!ended || hashed == m_size)) {
            told = percent;
            lock.unlock();
            progress(percent);
            lock.lock();
        }
        if (ended)
            break;
        m_moved.wait_for(lock, kWaitStep, [&] { return m_ended || m_hashed != hashed; });
    }
    const bool whole = m_hashed == m_size && !m_stop;
    lock.unlock();
    m_thread.join();
    if (whole)
        digest->Set(ToHex(m_sha1.Finish()), m_size, std::move(m_lease));
    Stop();
    return whole;
}

void MergeHasher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_moved.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_lease.Release();
    m_fd = -1;
}

bool MergeHasher::Quit() const
{
    return m_quit && m_quit->load();
}

void MergeHasher::Run()
{
    qint64 hashed = 0;
    qint64 sinceYield = 0;
    for (;;) {
        qint64 ready = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop && !Quit() && m_ready <= hashed && hashed < m_size)
                m_moved.wait_for(lock, kWaitStep);
            if (m_stop || Quit() || hashed >= m_size)
                break;
            ready = m_ready;
        }
        const qint64 piece = qMin(ready - hashed, kPiece);
        // Fewer bytes than the merge wrote: the file is not as it was written.
        if (m_sha1.AddFromFile(m_fd, hashed, piece) != piece) {
            Logger::GetInstance()->Write(LOG_INFO, "merge, hash read short: checked by a read");
            break;
        }
        // Someone else opened the file: what is read no longer proves anything.
        if (!m_lease.Unbroken()) {
            Logger::GetInstance()->Write(LOG_INFO,
                                         "merge, file opened elsewhere: checked by a read");
            break;
        }
        hashed += piece;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_hashed = hashed;
        }
        m_moved.notify_all();
        sinceYield += piece;
        if (sinceYield >= kYieldEvery) {
            sinceYield = 0;
            if (DataCenter::GetInstance()->GetDiskBusyCount(m_drive) > kBusyDisk)
                TransferPacing::Pause(kBusyPauseMs, "busy disk");
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_moved.notify_all();
}
