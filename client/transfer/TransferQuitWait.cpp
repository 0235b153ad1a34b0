/*
 * Polls ThreadManager until stopped transfer manager threads are gone. Each pass reaps finished
 * threads, asks StillStopping, which repeats the quit request, and sleeps if a thread is left.
 * Wait and WaitAll only log when they give up, WaitSame goes on until its callback ends it, and
 * IsQuit makes one pass without sleeping.
 */
#include "TransferQuitWait.h"

#include "client/core/ThreadManager.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QThread>

#include <atomic>
#include <climits>

namespace {
// With the default pause, 100 passes of 100 ms sleep about 10 seconds in all.
constexpr int kWaitPasses = 100;
constexpr int kDefaultPassMs = 100;
std::atomic<int> s_passMs{kDefaultPassMs};

// True while a stopped thread of that id (or one of its block threads) is
// still there; asks it to quit again. It is never detached, so a wait that
// gives up leaves it registered and it is reaped once it ends.
bool StillStopping(const QString &threadId, int pass)
{
    return ThreadManager::GetInstance()->TerminateThread(
        THREAD_TYPE_TRANSFER_MANAGE, threadId, pass, INT_MAX);
}

void WaitPass()
{
    QThread::msleep(static_cast<unsigned long>(s_passMs.load()));
}

void LogTimeOut()
{
    Logger::GetInstance()->Write(LOG_INFO, "wait thread quit time out");
}
} // namespace

void TransferQuitWait::WaitAll(const QStringList &threadIds)
{
    Infor trace(LOG_DEBUG, "CUtility::WaitAllTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        threads->ClearFinishedThreads();
        // Tested after the reaping, so even an empty list clears finished threads once.
        if (threadIds.isEmpty())
            return;
        bool waiting = false;
        for (const QString &id : qAsConst(threadIds)) {
            // One thread left is enough for another pass; the ids behind it are not asked until it
            // has ended.
            if (StillStopping(id, pass)) {
                waiting = true;
                break;
            }
        }
        if (!waiting)
            return;
        WaitPass();
    }
    LogTimeOut();
}

void TransferQuitWait::Wait(const QString &threadId)
{
    Infor trace(LOG_DEBUG, "CUtility::WaitTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        threads->ClearFinishedThreads();
        if (!StillStopping(threadId, pass))
            return;
        WaitPass();
    }
    LogTimeOut();
}

bool TransferQuitWait::IsQuit(const QString &threadId)
{
    ThreadManager::GetInstance()->ClearFinishedThreads();
    return !StillStopping(threadId, 0);
}

void TransferQuitWait::WaitSame(const QString &threadId, const std::function<bool()> &stopRequested)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::WaitSameTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    // The count stops at INT_MAX - 1, so it cannot overflow and stays below the limit
    // StillStopping hands on.
    for (int pass = 0; !stopRequested(); pass = qMin(pass + 1, INT_MAX - 1)) {
        threads->ClearFinishedThreads();
        if (!StillStopping(threadId, pass))
            return;
        WaitPass();
    }
}

void TransferQuitWait::SetPassMsForTest(int ms)
{
    s_passMs = ms > 0 ? ms : kDefaultPassMs;
}
