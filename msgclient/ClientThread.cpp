#include "ClientThread.h"

#include "DataCenter.h"
#include "Intervals.h"
#include "MsgClient.h"

namespace support {

ClientThread::ClientThread() = default;

ClientThread::~ClientThread() = default;

void ClientThread::Quit()
{
    m_quit = true;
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
    while (!m_quit) {
        if (!DataCenter::GetInstance()->GetLoginInfo().userId.isEmpty())
            return true;
        msleep(ulong(Intervals::Get().userIdPollMs));
    }
    return false;
}

} // namespace support
