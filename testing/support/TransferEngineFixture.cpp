/*
 * Sets up task records, queues and manager threads for tests of the transfer engine. LoadStores
 * comes first: it registers the thread classes, with held managers, and loads the stores that the
 * other functions read and write. ResetQueues then gives a test empty queues, and a
 * RunningDownloads object swaps in transferring managers and a running download loop until it is
 * destroyed.
 */
#include "TransferEngineFixture.h"

#include "HeldManager.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferTask.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferThreads.h"
#include "client/transfer/UploadQueue.h"

#include <QTest>
#include <QThread>

namespace TransferEngineFixture {

void LoadStores()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    RegisterTransferThreads();
    // These tests are about tasks and queues: their managers only hold their place.
    ThreadManager::GetInstance()->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                                  [] { return new HeldManager; });
    DataCenter *data = DataCenter::GetInstance();
    data->InitTransferData();
    data->LoadTransfer(false);
    data->LoadTransfer(true);
}

void ResetQueues()
{
    QStringList threads;
    for (int direction : {TRANSFER_DOWNLOAD, TRANSFER_UPLOAD}) {
        QList<TransferFileInfo> tasks;
        DataCenter::GetInstance()->GetAllTasks(direction == TRANSFER_UPLOAD, &tasks);
        // Named as ManagerRuns names them, by the task id, an underscore and the direction's
        // number, so that the wait below covers the managers of both directions.
        for (const TransferFileInfo &task : tasks)
            threads.append(task.taskid + "_" + QString::number(direction));
        Queue(direction)->Clear();
        Queue(direction)->Resume();
    }
    CUtility::WaitAllTransferQuit(threads);
}

CTransferQueue *Queue(int direction)
{
    if (direction == TRANSFER_UPLOAD)
        return UploadQueue::GetInstance();
    return DownloadQueue::GetInstance();
}

// Task id 7 gives the name 7.bin, the file id f7 and the pick p7, so records of different tasks do
// not share them.
TransferFileInfo SaveTask(int direction, const QString &taskId, int status, int type)
{
    TransferFileInfo task;
    task.taskid = taskId;
    task.type = type;
    task.name = taskId + ".bin";
    task.localname = task.name;
    task.fileid = "f" + taskId;
    task.pick = "p" + taskId;
    task.status = status;
    DataCenter::GetInstance()->SaveTaskInfo(direction == TRANSFER_UPLOAD, taskId, task);
    return task;
}

bool ManagerRuns(int direction, const QString &taskId)
{
    return !ThreadManager::GetInstance()->IsThreadFinished(
        THREAD_TYPE_TRANSFER_MANAGE, taskId + "_" + QString::number(direction));
}

int StoredStatus(int direction, const QString &taskId)
{
    int status = -1;
    DataCenter::GetInstance()->GetTaskStatus(direction == TRANSFER_UPLOAD, taskId, &status);
    return status;
}

void AddDownload(const QString &taskId)
{
    // The record is stored before the task is queued, so a running loop that takes the task can
    // find it.
    SaveTask(TRANSFER_DOWNLOAD, taskId, TASK_STATUS_WAITING);
    auto *task = new CTransferTask(TRANSFER_DOWNLOAD, 0);
    task->SetId(taskId);
    Queue(TRANSFER_DOWNLOAD)->AddTask(task);
}

bool QueueLoopsEnded()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    return threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"))
           && threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
}

RunningDownloads::RunningDownloads()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    // Registered before the loop starts, so that it creates no held managers.
    threads->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE, [] { return new CTransferManageThread; });
    // The manager's retry pauses (5 s and more) shrink to a tick.
    TransferPacing::SetPauseForTest([](int ms, const char *reason) {
        // A retry pause of 5000 ms becomes 1 ms; other pauses are cut to 20 ms at most, so 500
        // becomes 20 and 5 stays 5.
        QThread::msleep(qstrcmp(reason, "retry") == 0 ? 1 : qMin(ms, 20));
    });
    Queue(TRANSFER_DOWNLOAD)->Resume();
    threads->StartThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
}

RunningDownloads::~RunningDownloads()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    threads->StopThread(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    // The loop gets up to 60 s to end, while this thread's events are served. A timeout is
    // reported and the cleanup goes on.
    const bool ended = QTest::qWaitFor(
        [threads] {
            return threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
        },
        60000);
    if (!ended)
        qWarning("the download queue's loop did not end");
    Queue(TRANSFER_DOWNLOAD)->ResumeSchedule();
    ResetQueues();
    // After ResetQueues, which resumes both queues and would undo the pause.
    Queue(TRANSFER_DOWNLOAD)->Pause();
    // The creator and the pauses go back last: managers still ending in ResetQueues keep the short
    // pauses.
    threads->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE, [] { return new HeldManager; });
    TransferPacing::SetPauseForTest({});
}

} // namespace TransferEngineFixture
