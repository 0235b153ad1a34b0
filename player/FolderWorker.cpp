/*
 * Runs one folder's passes on a worker thread. Start ends a loop for another folder before
 * launching the new one; Quit asks the loop to end and Stop also waits for it. The stop flag is
 * checked before every pass and every pause.
 */
#include "FolderWorker.h"

#include "CRequestHttps.h"
#include "common/Logger.h"

#include <QMutexLocker>

namespace player {

namespace {
constexpr int kStopReportMs = 3000;
std::atomic<int> s_pauseMs{500};
} // namespace

FolderWorker::~FolderWorker()
{
    Stop();
}

void FolderWorker::SetPauseMsForTest(int ms)
{
    s_pauseMs = ms;
}

QString FolderWorker::FolderId()
{
    QMutexLocker lock(&m_folderMutex);
    return m_folderId;
}

// Without this, a Start for the same folder while the thread is still winding down would take the
// early return and leave the folder without a loop.
void FolderWorker::ForgetFolder()
{
    QMutexLocker lock(&m_folderMutex);
    m_folderId.clear();
}

void FolderWorker::Start(const QString &folderId)
{
    if (folderId == FolderId() && isRunning())
        return;
    Stop();
    {
        QMutexLocker lock(&m_folderMutex);
        m_folderId = folderId;
    }
    // Cleared only after Stop has seen the old loop end, which could otherwise run on.
    m_stop = false;
    CRequestHttps::AllowThread(this);
    start(QThread::InheritPriority);
}

void FolderWorker::Quit()
{
    m_stop = true;
    // The exchange in flight ends now; the loop then sees the flag.
    CRequestHttps::QuitThread(this);
    // Pause checks the flag under this same mutex, so it either sees the flag or is already
    // waiting for this wake.
    QMutexLocker lock(&m_pauseMutex);
    m_wake.wakeAll();
}

void FolderWorker::Stop()
{
    if (!isRunning())
        return;
    Quit();
    // Never terminated: it may hold the hub's lock. The aborted exchange ends it soon.
    while (!wait(kStopReportMs))
        Logger::GetInstance()->Write(LOG_INFO, "exit thread failed!");
}

void FolderWorker::run()
{
    CBaseThread::run();
    Reset();
    while (!m_stop) {
        const Next next = Pass();
        ++m_passes;
        if (next == Next::End)
            break;
        if (next == Next::Pause)
            Pause();
    }
    Logger::GetInstance()->Write(LOG_INFO, "thread is exist!");
}

void FolderWorker::Pause()
{
    QMutexLocker lock(&m_pauseMutex);
    if (!m_stop)
        m_wake.wait(&m_pauseMutex, static_cast<unsigned long>(s_pauseMs.load()));
}

} // namespace player
