#pragma once

#include "StopSignal.h"
#include "common/CBaseThread.h"

namespace support {

class MsgClient;

// The long connection's thread: it waits for a signed-in user, then runs
// the one MsgClient on its own event loop for the rest of the program.
class ClientThread : public CBaseThread
{
    Q_OBJECT
public:
    ClientThread();
    ~ClientThread() override;

    // Ends the wait or the event loop, so the program can end cleanly.
    void Quit() override;

protected:
    void run() override;

private:
    bool WaitForUser();

    StopSignal m_stop;
};

} // namespace support
