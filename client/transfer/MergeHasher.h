#pragma once

#include "Sha1Context.h"
#include "platform/WriteLease.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class MergedDigest;

// Hashes a merge's main file behind the merge, on a thread of its own: each
// region once the merge has written it, read from the file itself (never
// from a block file or the copy buffer), so that the check after the merge
// only has a short tail left. It reads under a write lease on the merge's
// own open file, taken before the first read: while the lease holds, no
// other program has opened the file, so the bytes read are still the file's.
// The merge owns it: the same quit flag stops it, and it is joined before
// the merge returns. Any doubt (no lease, a short read, a stop, a rollback)
// throws the digest away; the check then reads the file.
class MergeHasher
{
public:
    MergeHasher(qint64 size, const QString &drive, const std::atomic_bool *quit);
    ~MergeHasher();
    MergeHasher(const MergeHasher &) = delete;
    MergeHasher &operator=(const MergeHasher &) = delete;

    // Takes the lease on the merge's open file fd and starts hashing its
    // first ready bytes; false when no lease can be had.
    bool Start(int fd, qint64 ready);
    // The file's first ready bytes are written for good.
    void Advance(qint64 ready);
    // Waits until at least bytes are hashed, the hashing ended, or quit is set.
    void WaitFor(qint64 bytes);
    // Percent of the file hashed.
    int Percent() const;
    // Hashes what is left of the file, telling each change of the percent
    // to progress, and joins the thread. True when the whole file was
    // hashed; then *digest holds the digest with the lease, when unbroken.
    bool Finish(const std::function<void(int)> &progress, MergedDigest *digest);
    // Ends the hashing and throws the digest away.
    void Stop();

private:
    void Run();
    bool Quit() const;

    const qint64 m_size;
    const QString m_drive;
    const std::atomic_bool *m_quit;
    WriteLease m_lease;
    int m_fd = -1; // the lease's own descriptor
    Sha1Context m_sha1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_moved;
    qint64 m_ready = 0;
    qint64 m_hashed = 0;
    bool m_stop = false;
    bool m_ended = false;
};
