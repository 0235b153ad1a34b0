#pragma once

#include <QMutex>

#include <atomic>
#include <chrono>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define VYN_TSAN_ACQUIRE(address) __tsan_acquire(address)
#define VYN_TSAN_RELEASE(address) __tsan_release(address)
#else
#define VYN_TSAN_ACQUIRE(address)
#define VYN_TSAN_RELEASE(address)
#endif

// Holds a store's mutex for a scope. QMutex waits inside Qt's own library,
// where ThreadSanitizer cannot see it; a sanitized build is told of the
// hand-over here, so that it checks the store's fields against real races.
class StoreLock
{
public:
    // Told on the holder's thread as each hold ends: how long it waited for
    // the mutex and held it, in nanoseconds.
    using HoldProbe = void (*)(qint64 waitNs, qint64 holdNs);
    // How long a job of many pieces waits at most between two of them for
    // the threads that asked for the mutex meanwhile: long enough for a
    // busy machine to run them, short of what a stuck one would cost.
    static constexpr int kHandOffMs = 500;

    explicit StoreLock(QMutex *mutex)
        : m_mutex(mutex)
        , m_probe(s_probe.load(std::memory_order_relaxed))
    {
        Lock();
    }
    // For each piece of a long job: those who asked for the mutex while the
    // job's last piece held it take it first (LetWaitersIn).
    enum Turn { AfterWaiters };
    StoreLock(QMutex *mutex, Turn)
        : m_mutex(mutex)
        , m_probe(s_probe.load(std::memory_order_relaxed))
    {
        LetWaitersIn(mutex);
        Lock();
    }
    // Waits at most waitMs; Held() tells whether it got the mutex.
    StoreLock(QMutex *mutex, int waitMs)
        : m_mutex(mutex)
        , m_probe(s_probe.load(std::memory_order_relaxed))
    {
        const Clock::time_point asked = Now();
        if (!mutex->tryLock() && !Wait(mutex, waitMs)) {
            m_mutex = nullptr;
            return;
        }
        VYN_TSAN_ACQUIRE(m_mutex);
        Taken(asked);
    }
    ~StoreLock()
    {
        if (!m_mutex)
            return;
        const Clock::time_point released = Now();
        VYN_TSAN_RELEASE(m_mutex);
        m_mutex->unlock();
        if (m_probe)
            m_probe(m_waitNs, Nanoseconds(m_heldAt, released));
    }
    bool Held() const { return m_mutex != nullptr; }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // Between the pieces of a long job, the mutex given back: those who
    // asked for it while the last piece held it take it first (for at most
    // kHandOffMs). A QMutex given back goes to whoever takes it first, most
    // often the thread that gave it back, so a reader could wait through
    // every piece of the job.
    static void LetWaitersIn(QMutex *mutex);

    // How many threads wait for the mutex now (or for another that shares its count).
    static int WaitingForTest(const QMutex *mutex);
    // For a probe of the holds only: every store's lock is timed while set.
    static void SetHoldProbeForTest(HoldProbe probe) { s_probe = probe; }

private:
    using Clock = std::chrono::steady_clock;
    // Counted as a waiter while it waits; waitMs -1 waits as long as it takes.
    static bool Wait(QMutex *mutex, int waitMs);
    void Lock()
    {
        const Clock::time_point asked = Now();
        if (!m_mutex->tryLock())
            Wait(m_mutex, -1);
        VYN_TSAN_ACQUIRE(m_mutex);
        Taken(asked);
    }
    Clock::time_point Now() const { return m_probe ? Clock::now() : Clock::time_point(); }
    void Taken(Clock::time_point asked)
    {
        m_heldAt = Now();
        m_waitNs = Nanoseconds(asked, m_heldAt);
    }
    static qint64 Nanoseconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    }

    static inline std::atomic<HoldProbe> s_probe{nullptr};
    QMutex *m_mutex;
    HoldProbe m_probe;
    Clock::time_point m_heldAt;
    qint64 m_waitNs = 0;
};
