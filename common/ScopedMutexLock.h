#pragma once

class QMutex;

// Holds a mutex for a scope; a null mutex makes it do nothing.
class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(QMutex *mutex);
    ~ScopedMutexLock();
    ScopedMutexLock(const ScopedMutexLock &) = delete;
    ScopedMutexLock &operator=(const ScopedMutexLock &) = delete;

private:
    QMutex *m_mutex;
};
