/*
 * Carries out one run of one upload or download task. PrepareTransfer reads the task from the
 * thread id, opens its folder, walks the tree into m_queue and checks the space. TransferLoop then
 * takes elements from that queue and boots them as long as a byte window and a file limit allow.
 * FinishTransfer derives the end status from the stored record and gives the task back to its
 * schedule queue. Lasting state lives in the data centre, the members hold this run's counters,
 * and m_quit is tested between the steps.
 */
#include "CTransferManageThread.h"

#include "CUtility.h"
#include "DownloadQueue.h"
#include "TaskStateInfo.h"
#include "TransferPacing.h"
#include "UploadQueue.h"
#include "UploadSource.h"
#include "WebFileSize.h"
#include "client/api/LocalNames.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/RecordUtility.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <atomic>

namespace {
constexpr int kStepMs = 100;
constexpr int kQueueLimit = 200000;
// What GetFileDetail ends with instead of a size.
constexpr qint64 kDetailFailed = -1;
constexpr qint64 kDetailMissing = -2;
constexpr qint64 kDetailTooLarge = -3;
constexpr qint64 kDetailPathTooLong = -4;

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// The integer percentage of done in all, 100 once done reaches all.
int Percent(int done, int all)
{
    // Percent(1, 3) is int(100.0) / 3, which is 33. An empty total is never divided by: for 0 of 0
    // the comparison is false and the answer is 100.
    return done < all ? int(done * 100.0) / all : 100;
}

std::atomic<qint64> s_oneBlockLimit{CTransferManageThread::kOneBlockLimit};
QMutex s_hookMutex;
std::function<void(const QString &)> s_folderMadeHook;
std::function<void(const QString &)> s_walkedHook;

void SetHook(std::function<void(const QString &)> *hook, std::function<void(const QString &)> value)
{
    QMutexLocker lock(&s_hookMutex);
    *hook = std::move(value);
}

void CallHook(const std::function<void(const QString &)> &hook, const QString &value)
{
    std::function<void(const QString &)> copy;
    {
        QMutexLocker lock(&s_hookMutex);
        // Copied under the mutex but called after it is released, so a hook may itself set a hook
        // without a deadlock, and a slow one does not block the setters.
        copy = hook;
    }
    if (copy)
        copy(value);
}
} // namespace

void CTransferManageThread::SetWalkedHookForTest(std::function<void(const QString &)> hook)
{
    SetHook(&s_walkedHook, std::move(hook));
}

void CTransferManageThread::SetFolderMadeHookForTest(std::function<void(const QString &)> hook)
{
    SetHook(&s_folderMadeHook, std::move(hook));
}

void CTransferManageThread::Walked(const QString &root)
{
    CallHook(s_walkedHook, root);
}

void CTransferManageThread::FolderMade(const QString &folder)
{
    CallHook(s_folderMadeHook, folder);
}

CTransferManageThread::CTransferManageThread() = default;

CTransferManageThread::~CTransferManageThread() = default;

qint64 CTransferManageThread::OneBlockLimit()
{
    return s_oneBlockLimit;
}

void CTransferManageThread::SetOneBlockLimitForTest(qint64 bytes)
{
    s_oneBlockLimit = bytes > 0 ? bytes : kOneBlockLimit;
}

void CTransferManageThread::Quit()
{
    Logger::GetInstance()->Write(LOG_INFO, "transfer manager receive quit flag");
    // Only raises the flag. The block threads are stopped by TransferLoop on its way out, on this
    // thread.
    m_quit = true;
}

void CTransferManageThread::SetRun(int run)
{
    // The number FinishTask passes to FinishRun. It has to be the task's own run serial, or the
    // queue will not accept the end of this run.
    m_run = run;
}

bool CTransferManageThread::IsUpload() const
{
    return m_transferType != TRANSFER_DOWNLOAD;
}

bool CTransferManageThread::PauseUnlessQuit(int ms)
{
    // Sleeps in short slices so that a quit is noticed within about one step: 250 ms becomes 100,
    // 100 and 50.
    for (int slept = 0; slept < ms && !m_quit; slept += kStepMs)
        TransferPacing::Pause(qMin(kStepMs, ms - slept), "retry");
    return !m_quit;
}

void CTransferManageThread::SetTaskError(int code)
{
    DataCenter::GetInstance()->SetTaskError(IsUpload(), m_taskId, code);
}

void CTransferManageThread::SetTaskStatus(int status)
{
    DataCenter::GetInstance()->SetTaskStatus(IsUpload(), m_taskId, status);
}

void CTransferManageThread::run()
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::run");
    CBaseThread::run();
    TransferElementInfo root;
    root.blockcount = 1;
    if (!PrepareTransfer(root)) {
        // A run that could not be prepared never enters the loop. The error, where there is one,
        // was stored by PrepareTransfer, so only the stopped status and the queue are left to
        // settle.
        m_root.reset();
        SetTaskStatus(TASK_STATUS_STOPPED);
        FinishTask();
        return;
    }
    TransferLoop(root);
    FinishTransfer();
    m_root.reset();
}

void CTransferManageThread::TransferLoop(const TransferElementInfo &root)
{
    int maxFiles = kMaxFiles;
    // Type 0 is a folder. One on a network path has its files taken one at a time instead of up to
    // kMaxFiles.
    if (root.type == 0 && CUtility::IsNetworkPath(root.path)) {
        maxFiles = 1;
        Logger::GetInstance()->Write(LOG_DEBUG, "remote dir : %s", Utf8(root.path).constData());
    }
    DataCenter *data = DataCenter::GetInstance();
    m_inFlight = 0;
    bool idle = false;
    m_concurrent = 0;
    m_taken = 0;
    m_foldersDone = 0;
    // Read before any element is taken, because elements finished in this run would raise the
    // count that UpdateProgress measures against.
    m_finishedBefore = data->GetFinishedElementCount(IsUpload(), m_taskId);
    qint64 size = 0;
    data->GetTaskSize(IsUpload(), m_taskId, &m_subfiles, &m_subdirs, &size);
    data->SetTaskSubPercent(IsUpload(), m_taskId, 0);
    data->SetTaskPercent(IsUpload(), m_taskId, 0);
    qint64 freed = 0;
    HandleEndedElements(&freed);
    while (!m_quit) {
        StartElements(maxFiles);
        HandleEndedElements(&freed);
        // StartElements returns at once while the window is overfull, so without this pause the
        // loop would spin.
        if (m_inFlight > m_windowSize)
            TransferPacing::Pause(kStepMs);
        // Taken before the last HandleEndedElements below, so results left by threads that have
        // just ended are still collected before the loop may break.
        idle = IsBlockThreadsFinished();
        if (idle && m_queue.isEmpty() && !HandleEndedElements(&freed))
            break;
        if (idle && (m_inFlight > 0 || m_concurrent > 0)) {
            // Blocks that ended neither all finished nor all failed never come
            // back; with no block thread running nothing is in flight, and
            // the queue must not wait for them.
            m_inFlight = 0;
            m_concurrent = 0;
        }
    }
    // When the last look found no block thread running there is nothing to stop, even after a
    // quit.
    if (m_quit && !idle) {
        Logger::GetInstance()->Write(
            LOG_INFO, "tranfer manager receive quit flag, but sub thread still running");
        // Its own block threads only: a new run of the task has the same id.
        ThreadManager::GetInstance()->StopSubThreads(THREAD_TYPE_TRANSFER_MANAGE, GetId());
    }
}

void CTransferManageThread::StartElements(int maxFiles)
{
    // The test is made before an element's size is known to fit, so the window can be exceeded by
    // one element. This also lets a file larger than the whole window start when nothing else is
    // in flight.
    while (m_inFlight <= m_windowSize && !m_quit) {
        if (m_concurrent >= maxFiles || m_queue.isEmpty()) {
            // Returns after one pause instead of waiting here, because ended elements are
            // collected by the caller, not in this loop.
            TransferPacing::Pause(kStepMs);
            return;
        }
        TakeElement();
    }
}

void CTransferManageThread::TakeElement()
{
    DataCenter *data = DataCenter::GetInstance();
    // StartElements has checked that the queue is not empty, which takeFirst requires.
    TransferElementInfo element = m_queue.takeFirst();
    ++m_taken;
    PrepareElement(element);
    const bool unmade = IsInUnmadeFolder(element);
    if (element.type == 0) {
        // A download's folder that could not be made (or is a link) takes
        // what lies under it along: nothing of it is written elsewhere.
        if (!unmade && !CreateFolder(element) && !IsUpload())
            m_unmadeFolders.append(element.path + element.localname + QLatin1Char('/'));
        // Counts the folder whether or not it could be made, so a failure does not hold the folder
        // percentage back.
        ++m_foldersDone;
    } else {
        // An element finished in an earlier run is only marked as such: it is not booted again and
        // adds nothing to the window.
        if (data->IsElementFinished(IsUpload(), m_taskId, element)) {
            TransferLifecycle::Finish(&element);
            // A copy still pending beside it (an older resume left such
            // copies) would keep the task from ever ending: it goes.
            data->SetElementFinished(IsUpload(), m_taskId, element);
        } else {
            // Failed with the folder's error and still recorded below, so the task's record shows
            // the file although it is never booted.
            if (unmade)
                TransferLifecycle::Fail(&element, TRANSFER_ERROR_CREATE_FOLDER);
            const bool passed = !unmade && CheckSize(element);
            // Recorded before BootTransfer, so that the entry exists by the time the first block
            // can report on it.
            data->AddPendingElement(IsUpload(), m_taskId, element);
            if (passed)
                BootTransfer(element);
        }
        int type = 0;
        QString extra;
        data->GetTaskTypeAndExtra(IsUpload(), m_taskId, &type, &extra);
        // Filled only while empty, so a later file does not replace the id an earlier one gave.
        if (extra.isEmpty())
            data->SetTaskExtra(IsUpload(), m_taskId, element.fileid);
    }
    // A finished element has nothing left to move, so its bytes must not take up room in the
    // window.
    if (element.status != ELEMENT_STATUS_FINISHED)
        m_inFlight += element.filesize;
    UpdateProgress();
}

bool CTransferManageThread::IsInUnmadeFolder(const TransferElementInfo &element) const
{
    for (const QString &folder : m_unmadeFolders) {
        // The stored folders end with a slash, so whole names are compared: "D:/x/a/" covers files
        // in "D:/x/a/" and "D:/x/a/b/" but not those in "D:/x/ab/". Folders further down need no
        // entry of their own.
        if (element.path.startsWith(folder))
            return true;
    }
    return false;
}

void CTransferManageThread::UpdateProgress()
{
    DataCenter *data = DataCenter::GetInstance();
    // One folder done of 4 gives 25, and a task without subfolders gives 100 at once.
    const int folders = Percent(m_foldersDone, m_subdirs);
    // Values below 100 are written on each call, but 100 only when it is not stored yet, so the
    // calls after that cost just a read.
    if (folders < 100 || data->GetTaskPercent(IsUpload(), m_taskId) != 100)
        data->SetTaskPercent(IsUpload(), m_taskId, folders);
    // Measured against what was finished before this run, not against the whole task: with 10 such
    // elements the third one taken gives 30, and with none the first gives 100.
    const int checked = Percent(m_taken, m_finishedBefore);
    if (checked < 100 || data->GetTaskSubPercent(IsUpload(), m_taskId) != 100)
        data->SetTaskSubPercent(IsUpload(), m_taskId, checked);
}

bool CTransferManageThread::PrepareTransfer(TransferElementInfo &root)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::PrepareTransfer");
    if (!ParseThreadId()) {
        SetTaskError(TRANSFER_ERROR_INIT);
        return false;
    }
    CUtility::WaitSameTransferQuit(GetId().toString(), [this] { return m_quit.load(); });
    // Stopped while an earlier run still ends: its records are not this run's yet.
    if (m_quit) {
        Logger::GetInstance()->Write(LOG_INFO, "quit in prepare transfering");
        return false;
    }
    DataCenter *data = DataCenter::GetInstance();
    // The stored records are changed from here on, which is why the wait for the earlier run and
    // the quit check both come first.
    data->ResetTaskBlocks(IsUpload(), m_taskId);
    data->RestoreTaskState(IsUpload(), m_taskId);
    FillRootElement(root);
    // Taken after FillRootElement, which has put the closing slash on a download's path.
    m_destination = root.path;
    // Opened once: a link the user made at the destination (or at the
    // folder picked for an upload) is followed now, and nothing below it ever is.
    HeldFolder::Fault fault;
    // A download holds its destination, an uploaded folder the picked folder itself, and a single
    // uploaded file the folder in root.path. In an upload fileid is a local path, which
    // GetFileDetail also tests for existence.
    const QString top = !IsUpload() ? m_destination : root.type == 0 ? root.fileid : root.path;
    m_root = TransferRoots::Hold(m_taskId, top, &fault);
    // Not an end to the run by itself: m_root stays set but unopened, and the checks below go on.
    if (!m_root->IsOpen())
        Logger::GetInstance()->Write(
            LOG_INFO, "task's folder not opened: %s", fault.text.toUtf8().constData());
    if (!IsUpload() && root.type == 1 && !LocalNames::FileFits(root.path, root.localname)) {
        // Refused before a block is planned: no block file is ever made.
        TransferLifecycle::Fail(&root, TRANSFER_ERROR_CREATE_FOLDER);
        root.message = LocalNames::PathTooLongMessage();
        data->SetElementFailed(IsUpload(), m_taskId, root);
        SetTaskError(TRANSFER_ERROR_CREATE_FOLDER);
        return false;
    }
    if (!IsUpload() && !CUtility::IsDirWritable(root.path)) {
        // The folder refused the write: "文件写入失败", not a content refusal.
        SetTaskError(TRANSFER_ERROR_FILE_WRITE);
        return false;
    }
    const qint64 total = GetFileDetail(root);
    Walked(root.fileid);
    // A walk cut short by a quit returns 0 and not one of the negative codes, so a stop is not
    // stored as a listing error.
    if (total < 0) {
        // A tree too large or too deep is refused with the error the user sees.
        SetTaskError(total == kDetailFailed        ? TRANSFER_ERROR_FOLDER_LISTING
                     : total == kDetailMissing     ? TRANSFER_ERROR_FILE_MISSING
                     : total == kDetailTooLarge    ? TRANSFER_ERROR_TOO_MANY_FILES
                     : total == kDetailPathTooLong ? TRANSFER_ERROR_CREATE_FOLDER
                                                   : TRANSFER_ERROR_INIT);
        return false;
    }
    // Has to follow the walk, since it needs the total and the file count that GetFileDetail
    // stored.
    if (!CheckTaskSpace(root, total))
        return false;
    // A stop that came during the walk ends the run here, before any element is booted.
    if (m_quit) {
        Logger::GetInstance()->Write(LOG_INFO, "quit in prepare transfering");
        return false;
    }
    return true;
}

bool CTransferManageThread::CheckTaskSpace(const TransferElementInfo &root, qint64 total)
{
    DataCenter *data = DataCenter::GetInstance();
    TransferFileInfo task;
    data->GetTaskInfo(IsUpload(), m_taskId, &task);
    if (!IsUpload()) {
        // A download that already has bytes on disk is not checked again, as its full total no
        // longer tells how much is still to be written.
        if (task.loaded > 0)
            return true;
        // A single file above the one-block limit needs half its size more, plus one byte: if 1001
        // bytes were above the limit, 1001 + 500 + 1 = 1502 would have to be free. A smaller file
        // or a folder needs just its total.
        const qint64 need
            = root.type == 1 && total > OneBlockLimit() ? total + total / 2 + 1 : total;
        if (need > CUtility::GetAvailableSpace(task.path)) {
            SetTaskError(TRANSFER_ERROR_NO_SPACE);
            return false;
        }
        return true;
    }
    const qint64 cloudFree = CUtility::GetCloudFreeSpace();
    // A negative answer skips the comparison, and a total that exactly equals the free space still
    // passes.
    if (cloudFree >= 0 && total > cloudFree) {
        SetTaskError(TRANSFER_ERROR_NO_SPACE);
        return false;
    }
    int subfiles = 0, subdirs = 0;
    qint64 size = 0;
    // Reads back the file count that GetFileDetail saved with SetTaskSize. A count equal to the
    // limit is accepted.
    data->GetTaskSize(IsUpload(), m_taskId, &subfiles, &subdirs, &size);
    qint64 maxSize = 0;
    int maxCount = 0;
    data->GetUploadLimits(&maxSize, &maxCount);
    if (subfiles > maxCount) {
        SetTaskError(TRANSFER_ERROR_TOO_MANY_FILES);
        return false;
    }
    return true;
}

bool CTransferManageThread::ParseThreadId()
{
    // The id "abc_2" gives task "abc" and type 2. Empty parts are skipped, so "_2" has only one
    // part and is refused. A task id must not contain an underscore itself, or it would be cut
    // there.
    const QStringList parts = GetId().toString().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        Logger::GetInstance()->Write(LOG_ERROR, "failed to get transfer id");
        return false;
    }
    m_taskId = parts.at(0);
    m_transferType = parts.at(1).toInt();
    Logger::GetInstance()->Write(
        LOG_DEBUG, "transfer id:%s type:%d", Utf8(m_taskId).constData(), m_transferType);
    m_windowSize = kWindowBytes;
    return !m_taskId.isEmpty();
}

void CTransferManageThread::FillRootElement(TransferElementInfo &root)
{
    DataCenter *data = DataCenter::GetInstance();
    TransferFileInfo task;
    data->GetTaskInfo(IsUpload(), m_taskId, &task);
    root.type = task.type;
    root.fileid = task.fileid;
    root.parentid = task.parentid;
    root.path = task.path;
    // Download names are joined to the folder by plain concatenation.
    if (!IsUpload() && !root.path.isEmpty() && !root.path.endsWith(QLatin1Char('/')))
        root.path += QLatin1Char('/');
    root.name = task.name;
    root.localname = task.localname;
    root.sha1 = task.sha1;
    root.pick = task.pick;
    root.targetid = task.targetid;
    root.filesize = task.filesize;
    root.modifytime = task.modifytime;
    // A single file with neither size nor id has to be looked up first. The request gets the quit
    // flag, so a stop can reach it while it waits.
    if (task.filesize == 0 && task.fileid.isEmpty() && task.type == 1) {
        CUtility::GetDownloadUrl(m_taskId, &root, [this] { return m_quit.load(); });
        // A web file handed over without its size: the blocks are planned
        // for the size its host names; without one it comes as one block.
        if (WebFileSize::IsHandedOver(root) && !root.downloadurl.isEmpty())
            root.filesize = qMax<qint64>(0, WebFileSize::Ask(root, &m_quit));
        // Saved back so that a later run finds the id or size in the record and skips the lookup;
        // if both are still empty it asks again.
        task.fileid = root.fileid;
        task.sha1 = root.sha1;
        task.filesize = root.filesize;
        data->SaveTaskInfo(IsUpload(), m_taskId, task);
    }
}

bool CTransferManageThread::AddToQueue(TransferElementInfo element)
{
    // Accepts an element while up to 200000 are queued, so the queue can reach 200001. Beyond that
    // the element is logged and left out.
    if (m_queue.size() <= kQueueLimit) {
        m_queue.append(element);
        return true;
    }
    Logger::GetInstance()->Write(LOG_INFO, "transer queue is above the limit");
    return false;
}

qint64 CTransferManageThread::GetFileDetail(TransferElementInfo &root)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::GetFileDetail");
    if (m_quit) {
        Logger::GetInstance()->Write(LOG_INFO, "quit in GetFileDetail 0");
        return 0;
    }
    QList<TransferElementInfo> elements;
    int files = 0;
    int folders = 0;
    qint64 total = 0;
    if (IsUpload()) {
        // Tested before the walk so that a source deleted since the task was made gets its own
        // error instead of passing for an empty tree.
        if (!QFileInfo::exists(root.fileid))
            return kDetailMissing;
        QList<TransferElementInfo> folderList;
        files = CUtility::GetUploadAllChild(root, &elements, &folderList, &total, &m_quit);
        // An upload's folders are queued behind the elements the walk listed, and the loop takes
        // them in that order.
        elements.append(folderList);
        folders = folderList.size();
    } else {
        files = CUtility::GetDownloadAllChild(root, &elements, &folders, &total, &m_quit);
        // A negative count is the walk's reason for giving up, translated here into the code from
        // which PrepareTransfer picks the task's error.
        if (files < 0) {
            Logger::GetInstance()->Write(LOG_INFO, "!!! GetDownloadAllChild failed");
            return files == Requester::kWalkTooLarge      ? kDetailTooLarge
                   : files == Requester::kWalkPathTooLong ? kDetailPathTooLong
                                                          : kDetailFailed;
        }
    }
    if (m_quit) {
        Logger::GetInstance()->Write(LOG_INFO, "quit in GetFileDetail 1");
        return 0;
    }
    for (const TransferElementInfo &element : qAsConst(elements))
        AddToQueue(element);
    // The elements added here do not enter the sizes stored below, which come from the walk alone.
    QueueLeftPending(root, elements);
    DataCenter::GetInstance()->SetTaskSize(IsUpload(), m_taskId, files, folders, total);
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "total size:%lld  files:%d dirs:%d",
                                 static_cast<long long>(total),
                                 files,
                                 folders);
    return total;
}

void CTransferManageThread::QueueLeftPending(const TransferElementInfo &root,
                                             const QList<TransferElementInfo> &walked)
{
    DataCenter *data = DataCenter::GetInstance();
    TransferFileInfo task;
    data->GetTaskInfo(IsUpload(), m_taskId, &task);
    if (task.pending.isEmpty())
        return;
    QSet<QString> keys;
    // Both lists go through the same key function, so an element left pending and its walked twin
    // compare equal and it is not queued twice.
    for (const TransferElementInfo &element : walked)
        keys.insert(RecordUtility::ElementKey(element, m_transferType));
    // An element an earlier run left pending that the walk no longer finds
    // (its file deleted since) would wait there for ever, and the task could
    // never end: it is taken as well, and its start tells what became of it.
    for (TransferElementInfo element : qAsConst(task.pending)) {
        const QString key = RecordUtility::ElementKey(element, m_transferType);
        if (keys.contains(key))
            continue;
        // One the walk's filters now leave out (the client's own files, a
        // link, a name the user filters) is not the user's to send: it goes.
        if (IsUpload() && UploadSource::IsLeftOutOfWalk(root, element)) {
            Logger::GetInstance()->Write(
                LOG_INFO, "pending, left out by the walk: %s", Utf8(key).constData());
            DropElementBlocks(&element);
            data->DropPendingElement(IsUpload(), m_taskId, element);
            continue;
        }
        Logger::GetInstance()->Write(LOG_INFO, "pending, not walked: %s", Utf8(key).constData());
        AddToQueue(element);
    }
}

void CTransferManageThread::FinishTransfer()
{
    DataCenter *data = DataCenter::GetInstance();
    TransferFileInfo task;
    // Read again after the loop, because the finished, failed and pending lists have changed while
    // it ran.
    data->GetTaskInfo(IsUpload(), m_taskId, &task);
    // A queue that is not empty tells that the loop was left early, as after a quit, even if the
    // lists alone look complete.
    const int status = TransferLifecycle::TaskEndStatus(task.type,
                                                        m_queue.isEmpty(),
                                                        task.finished.size(),
                                                        task.failed.size(),
                                                        task.pending.size(),
                                                        task.subfiles);
    SetTaskStatus(status);
    // The first failed element's error is offered for the task as a whole, and the record is
    // written only when the result differs from what it holds.
    const int error = TransferLifecycle::TaskEndError(
        status,
        task.error,
        task.failed.isEmpty() ? TRANSFER_ERROR_NONE : task.failed.first().error);
    if (error != task.error)
        SetTaskError(error);
    if (status == TASK_STATUS_FOLDER_FINISHED) {
        data->RemoveTaskTargets(m_taskId);
        data->RemoveTaskMd5(m_taskId);
    }
    // A stopped upload announces nothing. Otherwise the target's node is removed before the
    // signal, so a directly connected listener finds it already gone.
    if (status != TASK_STATUS_STOPPED && IsUpload()) {
        data->RemoveDirNode(task.targetid);
        emit UploadFinish(task.targetid);
    }
    Logger::GetInstance()->Write(LOG_INFO,
                                 "This time finished:%d stopped:%d transfering:%d",
                                 static_cast<int>(task.finished.size()),
                                 static_cast<int>(task.failed.size()),
                                 static_cast<int>(task.pending.size()));
    FinishTask();
}

void CTransferManageThread::FinishTask()
{
    CTransferQueue *queue = IsUpload()
                                ? static_cast<CTransferQueue *>(UploadQueue::GetInstance())
                                : static_cast<CTransferQueue *>(DownloadQueue::GetInstance());
    // The queue answers -1 for a task it no longer holds, for instance one removed during the run,
    // and then there is nothing to finish.
    if (queue->GetTaskState(m_taskId) < 0)
        return;
    // Asked before the quit flag and the run number, so a task that was put back to ready keeps
    // its place and is not finished by the run now ending.
    if (queue->KeepWaitingIfReady(m_taskId)) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "the task retain ready state, can not finish the task");
    } else if (m_quit) {
        // The stop already moved the task; a later run may hold it by now.
        Logger::GetInstance()->Write(LOG_INFO, "stopped run %d leaves the task", m_run);
    } else if (queue->FinishRun(m_taskId, m_run)) {
        Logger::GetInstance()->Write(LOG_INFO, "finish the task");
    } else {
        // FinishRun refused: the task has been started again under another number or is no longer
        // in the started state, so this run leaves it as it is.
        Logger::GetInstance()->Write(LOG_INFO, "run %d is not the task's run", m_run);
    }
}
