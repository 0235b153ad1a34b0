#include "TransferRunner.h"

#include "RunnerOutput.h"
#include "client/api/Requester.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/CFileNode.h"
#include "client/records/OssCredentials.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/transfer/CSaveDBThread.h"
#include "client/transfer/CTransferManageThread.h"
#include "client/transfer/CTransferThread.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/DownloadedItems.h"
#include "client/transfer/MergedElement.h"
#include "client/transfer/ObjectStorageSigner.h"
#include "client/transfer/TaskDirector.h"
#include "client/transfer/TransferOperations.h"
#include "client/transfer/TransferPacing.h"
#include "client/transfer/TransferThreads.h"
#include "client/transfer/UploadQueue.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "platform/SystemFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
constexpr int kPollMs = 20;
constexpr int kLoadWaitMs = 30000;
// Polls without a running task before the runner calls it a day: the queue
// starts a readied task within one of its turns.
constexpr int kIdlePolls = 100;

QSemaphore &Release()
{
    static QSemaphore semaphore;
    return semaphore;
}

void Say(const QByteArray &line)
{
    RunnerOutput::Say(stdout, line);
}
// The most memory the process held, in KiB, as the kernel counts it.
QByteArray PeakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "-1";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').value(0);
    }
    return "-1";
}

// Every stored task is in its queue: the store counts as loaded before the
// save thread has queued its tasks, and a task queued after ReadyAll stays stopped.
bool AllRestored()
{
    for (const bool upload : {false, true}) {
        QList<TransferFileInfo> stored;
        DataCenter::GetInstance()->GetAllTasks(upload, &stored);
        CTaskQueue *queue = upload ? static_cast<CTaskQueue *>(UploadQueue::GetInstance())
                                   : DownloadQueue::GetInstance();
        for (const TransferFileInfo &task : qAsConst(stored)) {
            if (queue->GetTaskState(task.taskid) < 0)
                return false;
        }
    }
    return true;
}
} // namespace

TransferRunner::TransferRunner(const Options &options)
    : m_options(options)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &TransferRunner::Poll);
}

void TransferRunner::Configure()
{
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetUseHttps(false);
    settings->SetEncodeRequests(true);
    settings->SetAwayModeBlockSleep(false);
    StringEncrypt::Configure(CodecConfig(settings));
    StringEncrypt::GetInstance()->Init();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_options.proxyPort));
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), m_options.cookie}}, m_options.userId, 0);
    // As start-up wires them for uploads.
    InitOssSubResources();
    DataCenter::GetInstance()->SetOssTokenFetch(
        [] { return Requester::GetInstance()->FetchOssCredentials(); });
    if (!m_options.systemRoot.isEmpty())
        SystemFiles::SetRootForTest(m_options.systemRoot);
    if (!m_options.logFolder.isEmpty()) {
        LoggerConfig log;
        const QString folder = m_options.logFolder;
        log.folder = [folder] {
            return folder;
        };
        log.level = [] {
            return LOG_INFO;
        };
        Logger::GetInstance()->Configure(log);
        Logger::GetInstance()->Init();
    }
    if (m_options.cycleMs > 0)
        CSaveDBThread::SetCycleMsForTest(m_options.cycleMs);
    CTransferManageThread::SetOneBlockLimitForTest(m_options.oneBlockLimit);
    CTransferThread::SetUploadPartSizeForTest(m_options.partSize);
    CTransferThread::SetDownloadSegmentForTest(m_options.downloadSegment);
    const QStringList holdAt = m_options.holdProgress.split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto held = std::make_shared<std::atomic_bool>(false);
    // A merge's chunks come until its file has its name; the hash that runs
    // behind them is not the check that follows.
    auto merging = std::make_shared<std::atomic_bool>(false);
    TransferPacing::SetChunkHookForTest(
        [holdAt, held, merging](const TransferElementInfo &element) {
            Say(QStringLiteral("progress merge=%1 hash=%2")
                    .arg(element.mergeprogress)
                    .arg(element.hashprogress)
                    .toLatin1());
            const auto under = [](int percent) {
                return percent > 0 && percent < 100;
            };
            if (under(element.mergeprogress))
                merging->store(true);
            bool hold = !holdAt.isEmpty();
            if (holdAt.contains(QLatin1String("merge")))
                hold = hold && under(element.mergeprogress);
            if (holdAt.contains(QLatin1String("hash")))
                hold = hold && under(element.hashprogress);
            if (holdAt == QStringList{QStringLiteral("hash")})
                hold = hold && !merging->load();
            // A small file is joined and checked in a few chunks: the step is
            // held inside, where a kill or a quit is to find it.
            if (hold && !held->exchange(true))
                Release().acquire();
        });
    // Slept as the product sleeps (a retry's pause shortened when asked); a
    // busy-disk pause is told, so that the benchmark can show what the
    // courtesy to other programs cost.
    const int divisor = qMax(1, m_options.retryPauseDivisor);
    TransferPacing::SetPauseForTest([divisor](int ms, const char *reason) {
        if (qstrcmp(reason, "busy disk") == 0)
            Say("pause " + QByteArray::number(ms));
        if (qstrcmp(reason, "retry") == 0)
            ms /= divisor;
        QThread::msleep(static_cast<unsigned long>(qMax(0, ms)));
    });
    const bool hold = m_options.holdRenamed;
    CTransferThread::SetBlockFileHookForTest([hold](const QString &blockId) {
        Say("renamed " + blockId.toLatin1());
        if (hold)
            Release().acquire();
    });
    const bool holdMerged = m_options.holdMerged;
    MergedElement::SetMergedHookForTest([holdMerged, merging](const TransferElementInfo &element) {
        Say("merged " + element.localname.toUtf8());
        merging->store(false);
        if (holdMerged)
            Release().acquire();
    });
    if (m_options.holdFolderMade) {
        CTransferManageThread::SetFolderMadeHookForTest([](const QString &folder) {
            Say("made " + folder.toUtf8());
            Release().acquire();
        });
    }
    if (m_options.holdWalked) {
        CTransferManageThread::SetWalkedHookForTest([](const QString &) {
            Say("walked");
            Release().acquire();
        });
    }
    if (m_options.holdLook) {
        DownloadedItems::SetLookHookForTest([](const TransferFileInfo &) {
            Say("looking");
            Release().acquire();
        });
    }
}

bool TransferRunner::Start()
{
    Configure();
    RegisterTransferThreads();
    ThreadManager *threads = ThreadManager::GetInstance();
    threads->Init();
    threads->StartThread(THREAD_TYPE_SAVEDB, QStringLiteral("savedb"));
    DataCenter *data = DataCenter::GetInstance();
    // The save thread loads the download store, queues its tasks, then loads the upload store.
    for (int waited = 0; !data->IsTransferLoaded(true) || !AllRestored(); waited += 10) {
        if (waited > kLoadWaitMs)
            return false;
        QThread::msleep(10);
    }
    Say("store " + (SettingManager::GetInstance()->GetUserPath() + "/download.db").toUtf8());
    DownloadQueue::GetInstance()->ReadyAll();
    UploadQueue::GetInstance()->ReadyAll();
    for (const QString &entry : qAsConst(m_options.files)) {
        if (!AddDownload(entry, false))
            return false;
    }
    for (const QString &entry : qAsConst(m_options.folders)) {
        if (!AddDownload(entry, true))
            return false;
    }
    for (const QString &path : qAsConst(m_options.uploads)) {
        if (!AddUpload(path))
            return false;
    }
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &TransferRunner::ReadInput);
    m_poll.start();
    return true;
}

void TransferRunner::ReadInput()
{
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        m_input->setEnabled(false);
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\n') {
            m_inputLine += buffer[i];
            continue;
        }
        if (m_inputLine == "quit" || m_inputLine == "exit")
            QuitAsExit(m_inputLine == "quit");
        else if (m_inputLine == "remove" || m_inputLine == "remove local")
            RemoveAll(m_inputLine == "remove local");
        else if (m_inputLine.startsWith("remove-later")) {
            StopQueueLoops();
            RemoveAll(m_inputLine == "remove-later local");
        } else
            Release().release();
        m_inputLine.clear();
    }
}

void TransferRunner::QuitAsExit(bool releaseHeld)
{
    m_poll.stop();
    for (const int direction : {TRANSFER_DOWNLOAD, TRANSFER_UPLOAD}) {
        TransferOperateInfo stop;
        stop.id = QString::fromLatin1(ALL_TASKS_ID);
        stop.operate = OPERATE_STOP;
        stop.type = direction;
        DataCenter::GetInstance()->PushTransferOperate(stop);
    }
    // As the main window's exit: both loops end, each taking the stops left
    // on its way out, so every task's manager has its quit flag before a
    // held thread goes on. Released after a mere pause, a thread could miss
    // a stop a slow loop had not applied yet, and a held check ran to its end.
    StopQueueLoops();
    // A held thread goes on as the stop found it, or, as a step that outlasts
    // the exit, stays where it is until the process ends.
    if (releaseHeld)
        Release().release(64);
    DataCenter::GetInstance()->SaveRunningBlocks(false, true);
    DataCenter::GetInstance()->SaveRunningBlocks(true, true);
    Say("quit");
    emit Finished(0);
}

void TransferRunner::StopQueueLoops()
{
    ThreadManager *threads = ThreadManager::GetInstance();
    const QPair<int, QString> loops[] = {{THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0")},
                                         {THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")}};
    for (const auto &loop : loops)
        threads->StopThread(loop.first, loop.second);
    for (const auto &loop : loops) {
        while (!threads->IsThreadFinished(loop.first, loop.second))
            QThread::msleep(10);
    }
}

void TransferRunner::RemoveAll(bool deleteLocal)
{
    // A removal is work: the run is not idle until it is done.
    m_idlePolls = 0;
    for (const int direction : {TRANSFER_DOWNLOAD, TRANSFER_UPLOAD}) {
        QList<TransferFileInfo> tasks;
        DataCenter::GetInstance()->GetAllTasks(direction == TRANSFER_UPLOAD, &tasks);
        QStringList ids;
        for (const TransferFileInfo &task : qAsConst(tasks))
            ids.append(task.taskid);
        if (ids.isEmpty())
            continue;
        QElapsedTimer clock;
        clock.start();
        TransferOperations::Remove(ids, direction, deleteLocal);
        Say("remove_ms " + QByteArray::number(clock.elapsed()));
    }
    Say("removing");
}

bool TransferRunner::AddDownload(const QString &entry, bool folder)
{
    const QStringList parts = entry.split(QLatin1Char(':'));
    if (parts.size() < 5)
        return false;
    CFileNode node;
    node.SetType(folder ? 0 : 1);
    node.SetId(parts.at(0));
    node.SetPickCode(parts.at(1));
    node.SetSize(parts.at(2).toLongLong());
    node.SetSha1(parts.at(3));
    node.SetName(parts.mid(4).join(QLatin1Char(':')));
    node.SetParentId(QStringLiteral("0"));
    return TaskDirector::GetInstance()->NewTransfer(
        TRANSFER_DOWNLOAD, m_options.dest, node, QStringLiteral("0"), false, QString());
}

bool TransferRunner::AddUpload(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QString parent = info.absolutePath() + QLatin1Char('/');
    CFileNode node;
    node.SetType(info.isDir() ? 0 : 1);
    node.SetId(info.absoluteFilePath());
    node.SetName(info.fileName());
    node.SetSize(info.isDir() ? 0 : info.size());
    node.SetParentId(QStringLiteral("0"));
    return TaskDirector::GetInstance()->NewTransfer(
        TRANSFER_UPLOAD, parent, node, parent, false, QString());
}

void TransferRunner::ReportDisk()
{
    // Looked up once: the mount table is read for it, and the poll is frequent.
    if (!m_driveKnown)
        m_drive = TransferPacing::DriveText(m_options.dest);
    m_driveKnown = true;
    const int disk = DataCenter::GetInstance()->GetDiskBusyCount(m_drive);
    if (disk != m_lastDisk)
        Say("disk " + QByteArray::number(disk));
    m_lastDisk = disk;
}

bool TransferRunner::Running(bool upload, QList<TransferFileInfo> *tasks)
{
    QList<TransferFileInfo> mine;
    DataCenter::GetInstance()->GetAllTasks(upload, &mine);
    const QString suffix = upload ? QStringLiteral("_1") : QStringLiteral("_0");
    // A removal the last session recorded is work still to do.
    bool running = !DataCenter::GetInstance()->GetRecordedRemovals(upload).isEmpty();
    for (const TransferFileInfo &task : qAsConst(mine)) {
        running = running || TransferLifecycle::IsTaskActive(task.status)
                  || !ThreadManager::GetInstance()->IsThreadFinished(THREAD_TYPE_TRANSFER_MANAGE,
                                                                     task.taskid + suffix);
    }
    tasks->append(mine);
    return running;
}

void TransferRunner::ReportFinished(const QList<TransferFileInfo> &tasks)
{
    for (const TransferFileInfo &task : tasks) {
        if (TransferLifecycle::IsTaskFinished(task.status) && !m_finished.contains(task.taskid)) {
            m_finished.insert(task.taskid);
            Say("finished " + task.taskid.toUtf8());
        }
    }
}

void TransferRunner::Poll()
{
    ReportDisk();
    QList<TransferFileInfo> tasks;
    const bool downloading = Running(false, &tasks);
    const bool uploading = Running(true, &tasks);
    ReportFinished(tasks);
    m_idlePolls = downloading || uploading ? 0 : m_idlePolls + 1;
    if (m_idlePolls < kIdlePolls)
        return;
    if (m_options.stay) {
        if (m_idlePolls == kIdlePolls)
            Say("idle");
        return;
    }
    m_poll.stop();
    bool allFinished = true;
    for (const TransferFileInfo &task : qAsConst(tasks)) {
        const bool finished = TransferLifecycle::IsTaskFinished(task.status);
        allFinished = allFinished && finished;
        Say(QStringLiteral("task %1 %2 %3")
                .arg(task.taskid)
                .arg(task.status)
                .arg(task.error)
                .toUtf8());
    }
    Say("peak_rss " + PeakRssKib());
    Say(QByteArray("done ") + (allFinished ? "1" : "0"));
    emit Finished(allFinished ? 0 : 1);
}
