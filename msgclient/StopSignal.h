#pragma once

#include <QMutex>
#include <QWaitCondition>

namespace support {

// A worker's stop flag that also ends its pauses: the program's exit waits
// for its workers, and a worker asleep for its whole period would hold the
// exit back by as much.
class StopSignal
{
public:
    // Sets the flag for good and wakes every pause; returns at once.
    void Raise();
    bool IsRaised() const;
    // Pauses up to ms, or until the flag is set.
    void Pause(int ms);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_raised;
    bool m_set = false;
};

} // namespace support
