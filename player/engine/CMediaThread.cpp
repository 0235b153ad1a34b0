/*
 * Opens the address carried in the thread's id, unless it is empty or a quit came first.
 */
#include "CMediaThread.h"

#include "Media.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace player {

void CMediaThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CMediaThread::run"));
    CBaseThread::run();
    m_address = GetId().toString();
    if (!m_address.isEmpty() && !IsQuitting())
        Media::GetInstance()->Open(m_address);
}

} // namespace player
