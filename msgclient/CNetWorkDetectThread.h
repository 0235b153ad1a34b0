#pragma once

#include "StopSignal.h"
#include "common/CBaseThread.h"

#include <functional>

namespace support {

// Watches the network: once a period it asks the probe whether a public host
// answers and keeps the data hub's network-error flag. Nothing starts it.
class CNetWorkDetectThread : public CBaseThread
{
    Q_OBJECT
public:
    using Probe = std::function<bool()>;

    CNetWorkDetectThread();
    ~CNetWorkDetectThread() override;

    void Quit() override;

    // Two echo requests to the service's web host; true when one came back.
    static bool Ping();
    // Replaces the probe of threads started afterwards; empty restores Ping.
    static void SetProbeForTest(Probe probe);

protected:
    void run() override;

private:
    StopSignal m_stop;
    Probe m_probe;
};

} // namespace support
