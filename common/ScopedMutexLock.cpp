/*
 * Unlocks on scope exit through the kept pointer, so the mutex must outlive it.
 */
#include "ScopedMutexLock.h"

#include <QMutex>

ScopedMutexLock::ScopedMutexLock(QMutex *mutex)
    : m_mutex(mutex)
{
    if (m_mutex)
        m_mutex->lock();
}

ScopedMutexLock::~ScopedMutexLock()
{
    if (m_mutex)
        m_mutex->unlock();
}
