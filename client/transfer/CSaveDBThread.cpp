/*
 * Loads the transfer stores on a thread of its own, then repeats a cycle of trimming, saving and
 * sampling. run() alternates LoadStores and Cycle until Quit sets m_stop, and between cycles it
 * sleeps on m_wake, which both Quit and the data centre's rewrite wake release. The ids in
 * m_cleaned carry over from cycle to cycle, so a task trimmed once is skipped afterwards.
 */
#include "CSaveDBThread.h"

#include "CUtility.h"
#include "TaskDirector.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
constexpr int kCycleMs = 5000;
std::atomic<int> s_cycleMs{kCycleMs};
std::function<void(int direction)> s_loadedHook;
std::function<void()> s_cycleHook;
} // namespace

CSaveDBThread::CSaveDBThread() = default;

void CSaveDBThread::SetCycleMsForTest(int ms)
{
    s_cycleMs = ms > 0 ? ms : kCycleMs;
}

void CSaveDBThread::SetLoadedHookForTest(std::function<void(int direction)> hook)
{
    s_loadedHook = std::move(hook);
}

void CSaveDBThread::SetCycleHookForTest(std::function<void()> hook)
{
    s_cycleHook = std::move(hook);
}

void CSaveDBThread::Quit()
{
    // Set before the release, so that the loop woken by it finds the flag and ends instead of
    // running another cycle.
    m_stop = true;
    m_wake.release();
}

void CSaveDBThread::run()
{
    Infor trace(LOG_DEBUG, std::string(metaObject()->className()) + "_CSaveDBThread::run");
    CBaseThread::run();
    CUtility::InitWmi();
    DataCenter::GetInstance()->InitTransferData();
    // A store that can be written again after a failure for space is
    // written whole by the next cycle, at once.
    DataCenter::SetTransferRewriteWake([this] { m_wake.release(); });
    while (!m_stop) {
        LoadStores();
        Cycle();
        if (s_cycleHook)
            s_cycleHook();
        // A release made while a cycle is running is not lost: the semaphore keeps the permit and
        // this wait returns at once.
        if (!m_stop)
            m_wake.tryAcquire(1, s_cycleMs);
    }
    // The wake captured this, so it is taken back before run() returns and the thread object may
    // go.
    DataCenter::SetTransferRewriteWake({});
}

void CSaveDBThread::LoadStores()
{
    DataCenter *data = DataCenter::GetInstance();
    for (int direction : {TRANSFER_DOWNLOAD, TRANSFER_UPLOAD}) {
        const bool isUpload = direction == TRANSFER_UPLOAD;
        // A store that could not be read is tried again every cycle, here
        // and never on the window's thread, until it loads (a damaged one
        // that could not be moved only once its files or folder changed).
        if (m_stop || data->IsTransferLoaded(isUpload))
            continue;
        TaskDirector *director = TaskDirector::GetInstance();
        // New transfers of this direction are held before the load begins. A failed load releases
        // them below, and the next cycle holds them again for its own attempt.
        director->HoldNewTransfers(direction);
        if (!data->LoadTransfer(isUpload)) {
            director->ReleaseNewTransfers(direction);
            continue;
        }
        if (s_loadedHook)
            s_loadedHook(direction);
        director->RestoreTasks(direction);
    }
}

void CSaveDBThread::Cycle()
{
    CleanFinishedTasks(TRANSFER_DOWNLOAD);
    CleanFinishedTasks(TRANSFER_UPLOAD);
    DataCenter::GetInstance()->SaveRunningBlocks(false);
    DataCenter::GetInstance()->SaveRunningBlocks(true);
    CUtility::ProbeMemory();
    CUtility::ProbeModifiedMemory();
    CUtility::ProbeDiskActivity();
    CUtility::ProbeCpuUsage();
}

void CSaveDBThread::CleanFinishedTasks(int direction)
{
    DataCenter *data = DataCenter::GetInstance();
    const bool isUpload = direction == TRANSFER_UPLOAD;
    QList<TransferFileInfo> tasks;
    data->GetAllTasks(isUpload, &tasks);
    for (const TransferFileInfo &task : qAsConst(tasks)) {
        // Reading the list again each cycle finds the same finished tasks, so the ids already
        // trimmed are passed over here.
        if (!TransferLifecycle::IsTaskFinished(task.status) || m_cleaned.contains(task.taskid))
            continue;
        data->RemoveTasksFromDB(isUpload, QStringList{task.taskid}, true);
        data->RemoveTaskBlocksFromDB(isUpload, task.taskid);
        if (isUpload) {
            data->RemoveTaskMd5(task.taskid);
            data->RemoveTaskTargets(task.taskid);
        }
        m_cleaned.append(task.taskid);
    }
}
