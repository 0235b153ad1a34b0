/*
 * Puts engine threads to sleep until a bell rings, quit is set or the time runs out. Rings are
 * counted, so one that comes before the sleep begins still ends it: Wait compares the counts with
 * those the caller saw earlier.
 */
#include "EngineBell.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace player {

namespace {
// One mutex and condition for every bell: a nap may wait on two bells at once.
QMutex s_mutex;
QWaitCondition s_rung;
} // namespace

EngineBell *EngineBell::PlayState()
{
    static EngineBell bell;
    return &bell;
}

void EngineBell::Ring()
{
    QMutexLocker lock(&s_mutex);
    ++m_rings;
    if (m_waiters > 0)
        s_rung.wakeAll();
}

void EngineBell::WakeAll()
{
    // Under the mutex a waiter has either not tested quit yet or is already asleep, so a quit set
    // before this call is not missed.
    QMutexLocker lock(&s_mutex);
    s_rung.wakeAll();
}

void EngineBell::Wait(qint64 ms,
                      const std::atomic<bool> &quit,
                      quint64 *seenState,
                      EngineBell *items,
                      quint64 *seenItems)
{
    EngineBell *state = PlayState();
    // One fixed deadline keeps wakes meant for another bell from lengthening the nap.
    const QDeadlineTimer deadline(qMax<qint64>(0, ms));
    QMutexLocker lock(&s_mutex);
    ++state->m_waiters;
    if (items)
        ++items->m_waiters;
    while (!quit && state->m_rings == *seenState && (!items || items->m_rings == *seenItems)) {
        if (!s_rung.wait(&s_mutex, deadline))
            break;
    }
    --state->m_waiters;
    *seenState = state->m_rings;
    if (items) {
        --items->m_waiters;
        *seenItems = items->m_rings;
    }
}

} // namespace player
