#include "CMediaThread.h"

#include "EngineValues.h"
#include "Media.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace player {

CMediaThread::CMediaThread()
{
    g_mediaQuit = 0;
}

void CMediaThread::OnQuit()
{
    g_mediaQuit = 1;
}

void CMediaThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CMediaThread::run"));
    CBaseThread::run();
    m_address = GetId().toString();
    if (!m_address.isEmpty() && !IsQuitting())
        Media::GetInstance()->Open(m_address);
}

} // namespace player
