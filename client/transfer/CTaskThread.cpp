/*
 * Runs the schedule loop of one transfer queue on a thread and passes a quit on to that queue.
 * Quit may come from another thread before run() has picked its queue, so both sides work through
 * two atomics.
 */
#include "CTaskThread.h"

#include "DownloadQueue.h"
#include "UploadQueue.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
std::string Trace(const QObject *object, const char *method)
{
    return std::string(object->metaObject()->className()) + "_" + method;
}
} // namespace

CTaskThread::CTaskThread() = default;

void CTaskThread::run()
{
    Infor trace(LOG_DEBUG, Trace(this, "CTaskThread::run"));
    CBaseThread::run();
    CTransferQueue *queue = GetId().toString() == QLatin1String("0")
                                ? static_cast<CTransferQueue *>(DownloadQueue::GetInstance())
                                : UploadQueue::GetInstance();
    // Published before m_quit is read, while Quit sets m_quit before it reads m_queue. Whichever
    // comes first, at least one side sees the other and stops the schedule.
    m_queue = queue;
    // A quit that came before the queue was known did not reach it.
    if (m_quit)
        queue->StopSchedule();
    queue->Run();
}

void CTaskThread::Quit()
{
    Infor trace(LOG_DEBUG, Trace(this, "CTaskThread::Quit"));
    m_quit = true;
    if (CTransferQueue *queue = m_queue)
        queue->StopSchedule();
}
