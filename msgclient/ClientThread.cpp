/*
 * Polls the hub for a user id, then builds the MsgClient inside run(), so its timers belong to
 * this thread and exec() serves them. Quit() has to end both the polling and the event loop.
 */
#include "ClientThread.h"

#include "DataCenter.h"
#include "Intervals.h"
#include "MsgClient.h"

namespace support {

ClientThread::ClientThread() = default;

ClientThread::~ClientThread() = default;

void ClientThread::Quit()
{
    m_stop.Raise();
    quit();
}

void ClientThread::run()
{
    CBaseThread::run();
    if (!WaitForUser())
        return;
    MsgClient client;
    exec();
}

// False when asked to quit first.
bool ClientThread::WaitForUser()
{
    while (!m_stop.IsRaised()) {
        if (!DataCenter::GetInstance()->GetLoginInfo().userId.isEmpty())
            return true;
        m_stop.Pause(Intervals::Get().userIdPollMs);
    }
    return false;
}

} // namespace support
