/*
 * Ties one queued task to its stored record and to the manager thread that carries out the
 * transfer. Start, Stop and Ready change the in-memory state through CTask and consult the record
 * to decide how far to go. The manager is reached only through an id built from task id and
 * direction, so no thread pointer is kept here. Remove works on files first and rows afterwards,
 * and expects the task's threads to have ended; CTransferQueue arranges that by stopping the task
 * and removing it in a later turn.
 */
#include "CTransferTask.h"

#include "CTransferManageThread.h"
#include "DownloadedItems.h"
#include "MergedElement.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/NoFollowPath.h"

#include <QMutexLocker>

namespace {
// The returned array is a temporary that lives until the end of the full expression, so
// constData() on it is valid only inside the same log call.
QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}
} // namespace

CTransferTask::CTransferTask(int direction, int state)
{
    SetType(direction);
    SetCurrentState(state);
}

void CTransferTask::SetId(QString id)
{
    // One lock covers both copies of the id, so they cannot be seen half changed by code that
    // takes m_mutex.
    QMutexLocker lock(&m_mutex);
    m_id = id;
    m_taskId = id;
}

QString CTransferTask::ManagerId()
{
    return ManagerIdOf(GetId(), GetType());
}

QString CTransferTask::ManagerIdOf(const QString &taskId, int direction)
{
    // Task "t5" with direction 1 gives "t5_1". CTransferQueue builds the same id to ask whether
    // the manager has quit, so both must keep using this function.
    return taskId + QLatin1Char('_') + QString::number(direction);
}

bool CTransferTask::IsUpload()
{
    return GetType() == TRANSFER_UPLOAD;
}

std::string CTransferTask::Trace(const char *method) const
{
    return std::string(metaObject()->className()) + "_" + method;
}

bool CTransferTask::ReadRecord(TransferFileInfo *out)
{
    DataCenter::GetInstance()->GetTaskInfo(IsUpload(), GetId(), out);
    // An empty taskid is the sign that the store had no record.
    if (!out->taskid.isEmpty())
        return true;
    Logger::GetInstance()->Write(LOG_INFO, "can't find this task:%s", Utf8(GetId()).constData());
    return false;
}

bool CTransferTask::IsFinished(const TransferFileInfo &task)
{
    return TransferLifecycle::IsTaskFinished(task.status);
}

void CTransferTask::Start()
{
    Infor trace(LOG_DEBUG, Trace("CTransferTask::Start"));
    CTask::Start();
    TransferFileInfo task;
    if (!ReadRecord(&task))
        return;
    // CTask::Start has already run at this point, so a finished task is moved on with
    // CTask::Finish instead of just returning.
    if (IsFinished(task)) {
        CTask::Finish();
        Logger::GetInstance()->Write(LOG_INFO, "[infor]this task has finished!");
        return;
    }
    // A leftover manager of the same task is asked to quit before a new one
    // starts; the new one is told its run, so that it finishes only that run.
    const QString managerId = ManagerId();
    const int run = GetRun();
    ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, managerId);
    // The run number is captured by value, so the callback depends neither on this stack frame nor
    // on a later change of the task's run.
    ThreadManager::GetInstance()->StartThread(
        THREAD_TYPE_TRANSFER_MANAGE, managerId, [run](CBaseThread *thread) {
            if (auto *manager = qobject_cast<CTransferManageThread *>(thread))
                manager->SetRun(run);
        });
    Logger::GetInstance()->Write(LOG_INFO, "[infor]task id:%s", Utf8(managerId).constData());
}

bool CTransferTask::Stop()
{
    Infor trace(LOG_DEBUG, Trace("CTransferTask::Stop"));
    CTask::Stop();
    TransferFileInfo task;
    if (!ReadRecord(&task))
        return true;
    // Returning here keeps the stored finished status from being overwritten with stopped.
    if (IsFinished(task)) {
        Logger::GetInstance()->Write(LOG_INFO, "[infor]this task has finished!");
        return true;
    }
    ThreadManager::GetInstance()->StopThread(THREAD_TYPE_TRANSFER_MANAGE, ManagerId());
    DataCenter::GetInstance()->SetTaskStatus(IsUpload(), GetId(), TASK_STATUS_STOPPED);
    return true;
}

void CTransferTask::Ready()
{
    Infor trace(LOG_DEBUG, Trace("CTransferTask::Ready"));
    TransferFileInfo task;
    DataCenter *data = DataCenter::GetInstance();
    data->GetTaskInfo(IsUpload(), GetId(), &task);
    TaskStateInfo state;
    GetState(&state);
    if (task.taskid.isEmpty()
        || !TransferLifecycle::IsTaskReadied(task.status, state.state == TASK_STATE_STOPPED))
        return;
    // The record says waiting, with its old error cleared, before CTask::Ready changes the state
    // in memory. A refused task returns above with both untouched.
    data->SetTaskStatus(IsUpload(), GetId(), TASK_STATUS_WAITING);
    data->SetTaskError(IsUpload(), GetId(), TRANSFER_ERROR_NONE);
    CTask::Ready();
}

void CTransferTask::Finish()
{
    Infor trace(LOG_DEBUG, Trace("CTransferTask::Finish"));
    CTask::Finish();
}

bool CTransferTask::Remove(bool deletelocal)
{
    Infor trace(LOG_DEBUG, Trace("CTransferTask::Remove"));
    DataCenter *data = DataCenter::GetInstance();
    const QString id = GetId();
    TransferFileInfo task;
    // Record and blocks are read before anything is deleted: the folder and the block ids are
    // needed to find the files, and the rows are gone further down.
    data->GetTaskInfo(IsUpload(), id, &task);
    QList<TransferBlockInfo> blocks;
    data->GetTaskBlocks(IsUpload(), id, &blocks);
    // The task's threads have ended: its block files are nobody's any more,
    // whether or not the downloaded item goes too.
    if (!IsUpload() && task.status != TASK_STATUS_FOLDER_FINISHED)
        DeleteBlockFiles(task.path, blocks);
    if (!IsUpload() && deletelocal && !task.taskid.isEmpty())
        DeleteDownloadedItem(task, blocks);
    // Rows go after the files, so a removal cut short during file deletion still has its record to
    // work from.
    data->RemoveTasksFromDB(IsUpload(), QStringList{id}, false);
    data->RemoveTaskBlocksFromDB(IsUpload(), id);
    data->RemoveTaskMd5(id);
    data->RemoveTaskTargets(id);
    Logger::GetInstance()->Write(LOG_INFO, "remove file data: %s", Utf8(id).constData());
    return CTask::Remove(deletelocal);
}

void CTransferTask::DeleteBlockFiles(const QString &folder, const QList<TransferBlockInfo> &blocks)
{
    // Each block is tried under its partial and its complete file name, so it does not matter how
    // far the block had got.
    for (const TransferBlockInfo &block : blocks) {
        NoFollowPath::RemoveBelow(
            folder, MergedElement::PartialBlockFilePath(block.path, block.blockid), false);
        NoFollowPath::RemoveBelow(
            folder, MergedElement::BlockFilePath(block.path, block.blockid), false);
    }
}

void CTransferTask::DeleteDownloadedItem(const TransferFileInfo &task,
                                         const QList<TransferBlockInfo> &blocks)
{
    DataCenter *data = DataCenter::GetInstance();
    QList<LocalItem> written;
    const bool read = data->GetWrittenItems(task.taskid, &written);
    if (!read)
        Logger::GetInstance()->Write(
            LOG_ERROR, "written items not read: %s", Utf8(task.taskid).constData());
    QList<LocalItem> confirmed;
    const bool looked = data->GetRemovalItems(task.taskid, &confirmed);
    // A null list means the lookup failed, while an empty list means it succeeded and found
    // nothing; Delete is given that difference.
    DownloadedItems::Delete(task, blocks, read ? &written : nullptr, looked ? &confirmed : nullptr);
}
