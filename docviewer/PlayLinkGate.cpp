/*
 * Passes addresses between threads: MarkSeen adds one and wakes the waiters, and WaitSeen takes it
 * out again. Both touch the list only under the mutex.
 */
#include "PlayLinkGate.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace docviewer {

PlayLinkGate &PlayLinkGate::Shared()
{
    static PlayLinkGate gate;
    return gate;
}

void PlayLinkGate::MarkSeen(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_seen.append(address);
    // The oldest marks go first.
    while (m_seen.size() > kMaxMarks)
        m_seen.removeFirst();
    m_marked.wakeAll();
}

bool PlayLinkGate::WaitSeen(const QString &address, int ms)
{
    // Fixed once, so wake-ups for other addresses do not lengthen the wait.
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_mutex);
    while (!m_seen.contains(address)) {
        if (!m_marked.wait(&m_mutex, deadline))
            return false;
    }
    m_seen.removeOne(address);
    return true;
}

} // namespace docviewer
