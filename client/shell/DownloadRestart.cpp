/*
 * Restarts the downloads that are transferring: it pauses the queue, stops their threads and waits
 * for them, marks the tasks stopped, and then pushes them back as ready. The order matters,
 * because a task's state is settled only after its thread had time to end, and the queue resumes
 * only after the ready operation is pushed. Task records live in DataCenter, threads in
 * ThreadManager and queue entries in DownloadQueue, and all three have to be brought into step.
 */
#include "DownloadRestart.h"

#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/transfer/DownloadQueue.h"
#include "common/Logger.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kQueueReady = 0;
constexpr int kWaitLimitMs = 30000;
constexpr int kPollMs = 20;
// Kept apart from the constant so that tests can shorten the wait and later restore it.
int s_waitLimitMs = kWaitLimitMs;
} // namespace

QStringList DownloadRestart::Run()
{
    DataCenter *data = DataCenter::GetInstance();
    QList<TransferFileInfo> tasks;
    data->GetAllTasks(false, &tasks);
    // Taken before anything is stopped: afterwards the tasks no longer have the transferring
    // status, and this list is what gets restarted.
    const QStringList running = RunningIds(tasks);
    DownloadQueue *queue = DownloadQueue::GetInstance();
    if (!running.isEmpty()) {
        // Without the pause, the queue could start tasks in the places freed by the stopped
        // threads.
        queue->Pause();
        WaitThreads(StopThreads(running));
        for (const QString &id : running)
            MarkStopped(id);
        queue->ClearRunningList();
    }
    // Done even when nothing was running, and before the ready operation, so that restarted tasks
    // do not find the old addresses.
    data->ClearDownloadUrls(false);
    if (!running.isEmpty()) {
        TransferOperateInfo operation;
        operation.operate = OPERATE_READY;
        operation.ids = running;
        data->PushTransferOperate(operation);
        queue->Resume();
    }
    return running;
}

QStringList DownloadRestart::RunningIds(const QList<TransferFileInfo> &tasks)
{
    QStringList ids;
    for (const TransferFileInfo &task : tasks) {
        if (task.status == TASK_STATUS_TRANSFERRING)
            ids.append(task.taskid);
    }
    return ids;
}

QStringList DownloadRestart::StopThreads(const QStringList &taskIds)
{
    QStringList threadIds;
    for (const QString &taskId : taskIds) {
        // A task's transfer thread is registered under the task id plus a suffix: task abc has
        // thread abc_0. WaitThreads needs these thread ids, not the task ids.
        const QString threadId = taskId + QStringLiteral("_0");
        ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, threadId);
        threadIds.append(threadId);
    }
    return threadIds;
}

bool DownloadRestart::WaitThreads(const QStringList &threadIds)
{
    ThreadManager *threads = ThreadManager::GetInstance();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool allEnded = true;
        // Every unfinished thread is handled in each round, so the threads share one time limit
        // instead of having one each. An empty list returns true at once.
        for (const QString &id : threadIds) {
            if (threads->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE, id))
                continue;
            allEnded = false;
            // Past the limit the thread is given up on and detached.
            threads->TerminateThread(
                THREAD_TYPE_TRANSFER_MANAGE, id, int(waited.elapsed()), s_waitLimitMs);
        }
        if (allEnded)
            return true;
        if (waited.elapsed() > s_waitLimitMs) {
            Logger::GetInstance()->Write(LOG_ERROR, "a transfer thread did not end in time");
            return false;
        }
        QThread::msleep(kPollMs);
    }
}

void DownloadRestart::SetWaitLimitMsForTest(int ms)
{
    // Negative values restore the default too.
    s_waitLimitMs = ms > 0 ? ms : kWaitLimitMs;
}

void DownloadRestart::MarkStopped(const QString &taskId)
{
    DataCenter *data = DataCenter::GetInstance();
    int status = 0;
    // Read again because the task may have finished or failed while its thread was being stopped;
    // a task no longer active keeps its status.
    data->GetTaskStatus(false, taskId, &status);
    Logger::GetInstance()->Write(LOG_DEBUG, "task:%s  state:%d", qPrintable(taskId), status);
    if (!TransferLifecycle::IsTaskActive(status))
        return;
    data->SetTaskStatus(false, taskId, TASK_STATUS_STOPPED);
    DownloadQueue *queue = DownloadQueue::GetInstance();
    const int state = queue->GetTaskState(taskId);
    // A negative state means the queue does not hold the task. An entry still ready has not been
    // started and stays, while one in any other state is finished so that the queue lets it go.
    if (state >= 0) {
        Logger::GetInstance()->Write(LOG_INFO, "task current state:%d", state);
        if (state != kQueueReady) {
            queue->FinishTask(taskId);
            Logger::GetInstance()->Write(LOG_INFO, "finish download task");
        }
    }
    Logger::GetInstance()->Write(LOG_DEBUG, ">>>>find a terminate task!!!");
}
