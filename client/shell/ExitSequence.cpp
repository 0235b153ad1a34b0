#include "ExitSequence.h"

#include "MainLock.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/UploadQueue.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <utility>

namespace {
// Process-wide, as every window's way out ends the one process.
bool s_ran = false;

// A queue's turn ends within its busy pause once it was told to stop.
constexpr int kQueueStopWaitMs = 3000;
constexpr int kQueueStopPollMs = 10;
} // namespace

ExitSequence::ExitSequence(Steps steps,
                           const Terminate &terminate,
                           const StartDetached &startDetached)
    : m_steps(std::move(steps))
    , m_terminate(terminate)
    , m_startDetached(startDetached)
{}

void ExitSequence::ResetForTest()
{
    s_ran = false;
}

void ExitSequence::Run()
{
    Infor trace(LOG_INFO, "MainWindow::HandleExit");
    if (s_ran)
        return;
    s_ran = true;
    if (m_steps.leave)
        m_steps.leave();
    if (m_steps.stopTransfers)
        m_steps.stopTransfers();
    StopQueues();
    RemovePreviewTasks(false);
    RemovePreviewTasks(true);
    SaveTransfers();
    QDir(SettingManager::GetInstance()->GetThumbPath()).removeRecursively();
    Logger::GetInstance()->Write(LOG_INFO, "exit current process");
    CUtility::UninitWmi();
    ThreadManager::GetInstance()->ClearFinishedThreads();
}

void ExitSequence::Exit()
{
    Run();
    EndProcess();
}

void ExitSequence::Restart()
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::reboot");
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList args = RestartArguments(QCoreApplication::arguments());
    const QString dir = QDir::currentPath();
    Run();
    // The new process must find the lock free, or it would only hand its
    // arguments back to this one.
    MainLock::Release();
    if (m_startDetached)
        m_startDetached(program, args, dir);
    else
        QProcess::startDetached(program, args, dir);
    EndProcess();
}

void ExitSequence::EndProcess()
{
    if (m_terminate)
        m_terminate();
    else
        TerminateSelf();
}

// A queue still scheduling could start a waiting task after the stop-all
// and before its running blocks are saved, so both loops must have ended.
bool ExitSequence::StopQueues()
{
    DownloadQueue::GetInstance()->StopSchedule();
    UploadQueue::GetInstance()->StopSchedule();
    ThreadManager *threads = ThreadManager::GetInstance();
    const QDeadlineTimer deadline(kQueueStopWaitMs);
    while (!(threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"))
             && threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")))) {
        if (deadline.hasExpired()) {
            Logger::GetInstance()->Write(LOG_ERROR, "transfer queues still run at exit");
            return false;
        }
        QThread::msleep(kQueueStopPollMs);
    }
    return true;
}

void ExitSequence::ResumeQueues(const QStringList &downloads, const QStringList &uploads)
{
    ThreadManager *threads = ThreadManager::GetInstance();
    const auto resume = [threads](CTransferQueue *queue, int threadType, const QString &threadId) {
        // The ended loop's thread makes way, so that a new one may start.
        threads->StopThread(threadType, threadId);
        queue->ResumeSchedule();
        threads->StartThread(threadType, threadId);
    };
    resume(DownloadQueue::GetInstance(), THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    resume(UploadQueue::GetInstance(), THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
    if (!downloads.isEmpty())
        TransferOperations::Push(OPERATE_READY, TRANSFER_DOWNLOAD, QString(), downloads);
    if (!uploads.isEmpty())
        TransferOperations::Push(OPERATE_READY, TRANSFER_UPLOAD, QString(), uploads);
}

void ExitSequence::SaveTransfers()
{
    DataCenter::GetInstance()->SaveRunningBlocks(false, true);
    DataCenter::GetInstance()->SaveRunningBlocks(true, true);
}

// Tasks made on behalf of a companion carry "pdf" in their id and are not
// kept across starts.
void ExitSequence::RemovePreviewTasks(bool upload)
{
    DataCenter *data = DataCenter::GetInstance();
    QStringList ids;
    data->GetTaskIdsMatching(upload, &ids);
    if (ids.isEmpty())
        return;
    data->RemoveTasksFromDB(upload, ids, false);
    for (const QString &id : ids) {
        data->RemoveTaskBlocksFromDB(upload, id);
        if (upload) {
            data->RemoveTaskMd5(id);
            data->RemoveTaskTargets(id);
        }
    }
}

// Here a session manager's checkpoint saves without ending the session: what
// the save stopped starts again, or transfers would stay stopped until a restart.
void ExitSequence::SaveSession()
{
    if (s_ran)
        return;
    const QStringList downloads = DownloadQueue::GetInstance()->GetLiveList();
    const QStringList uploads = UploadQueue::GetInstance()->GetLiveList();
    if (m_steps.stopTransfers)
        m_steps.stopTransfers();
    const bool stopped = StopQueues();
    SaveTransfers();
    if (stopped)
        ResumeQueues(downloads, uploads);
}

QStringList ExitSequence::RestartArguments(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &arg : arguments.mid(1)) {
        if (!arg.startsWith(QLatin1String("--upload_task=")))
            kept.append(arg);
    }
    return kept;
}

int ExitSequence::LogoutRequest()
{
    QByteArray reply;
    const QString url = ServiceHosts::Url(ServiceHosts::kPassport,
                                          QStringLiteral("/app/1.0/windows/1.0/logout/logout"));
    QJsonObject object;
    if (RequesterHelpers::Get(url, &reply) != 0 || !RequesterHelpers::ParseObject(reply, &object))
        return 0;
    return object.value(QStringLiteral("state")).toVariant().toInt();
}
