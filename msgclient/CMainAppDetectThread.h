#pragma once

#include "StopSignal.h"
#include "common/CBaseThread.h"

namespace support {

// Watches the main client while it is disconnected from the local channel:
// once a period it checks that the main client's lock is still held by the
// process that sent the settings, and clears the data hub's alive flag when not.
class CMainAppDetectThread : public CBaseThread
{
    Q_OBJECT
public:
    CMainAppDetectThread();
    ~CMainAppDetectThread() override;

    void Quit() override;

    // A lock file that cannot be inspected, or no settings yet, counts as alive
    // unless the process id that was sent no longer runs.
    static bool IsMainAppAlive();
    // Only a "-lockfile" directly in the user's runtime folder is looked at:
    // the path comes from the peer.
    static bool IsUsableLockPath(const QString &path);

protected:
    void run() override;

private:
    StopSignal m_stop;
};

} // namespace support
