#pragma once

#include <QtGlobal>

namespace support {

// How long to wait before reconnecting: decisions less than 5 seconds apart
// double the delay up to 10 seconds (1, 2, 4, 8, 10 ...), a pause resets it.
class ReconnectBackoff
{
public:
    // The one shared by every check of the process.
    static ReconnectBackoff &Shared();

    // The delay in seconds for a decision taken now (Clock's time).
    int Next();
    int Current() const { return m_delay; }
    void Reset();

private:
    int m_delay = 1;
    qint64 m_lastDecision = 0;
};

} // namespace support
