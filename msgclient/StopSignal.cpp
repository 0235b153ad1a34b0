#include "StopSignal.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace support {

void StopSignal::Raise()
{
    QMutexLocker lock(&m_mutex);
    m_set = true;
    m_raised.wakeAll();
}

bool StopSignal::IsRaised() const
{
    QMutexLocker lock(&m_mutex);
    return m_set;
}

void StopSignal::Pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(qMax(0, ms));
    // A spurious wake-up waits again for the rest of the pause.
    while (!m_set && m_raised.wait(&m_mutex, deadline)) {
    }
}

} // namespace support
