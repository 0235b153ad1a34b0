/*
 * Keeps a user count and a held flag under one mutex, and calls Take and Drop to match.
 */
#include "SharedInhibitor.h"

#include <QMutexLocker>

bool SharedInhibitor::Acquire()
{
    QMutexLocker lock(&m_mutex);
    ++m_users;
    // A failed Take leaves the user counted, so that Acquire still needs its Release, and a later
    // Acquire tries Take again.
    if (!m_held)
        m_held = Take();
    return m_held;
}

void SharedInhibitor::Release()
{
    QMutexLocker lock(&m_mutex);
    if (m_users == 0)
        return;
    if (--m_users == 0 && m_held) {
        Drop();
        m_held = false;
    }
}

bool SharedInhibitor::IsHeld()
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}
