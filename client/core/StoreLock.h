#pragma once

#include <QMutex>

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
    explicit StoreLock(QMutex *mutex)
        : m_mutex(mutex)
    {
        m_mutex->lock();
        VYN_TSAN_ACQUIRE(m_mutex);
    }
    // Waits at most waitMs; Held() tells whether it got the mutex.
    StoreLock(QMutex *mutex, int waitMs)
        : m_mutex(mutex->tryLock(waitMs) ? mutex : nullptr)
    {
        if (m_mutex) {
            VYN_TSAN_ACQUIRE(m_mutex);
        }
    }
    ~StoreLock()
    {
        if (!m_mutex)
            return;
        VYN_TSAN_RELEASE(m_mutex);
        m_mutex->unlock();
    }
    bool Held() const { return m_mutex != nullptr; }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    QMutex *m_mutex;
};
