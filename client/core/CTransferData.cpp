/*
 * Holds the transfer tasks of one direction in memory and passes chosen changes on to the
 * database. Calls on tasks do nothing, or answer with a default, until the store is loaded; after
 * that they take the store lock and find the task through an index by id. Setters share EditTask,
 * whose flag decides whether the task's row is saved as well. ResumeTask and UpdateTaskSpeed also
 * draw on the block list to work out how much has been transferred.
 */
#include "CTransferData.h"

#include "StoreLock.h"
#include "TransferStatements.h"
#include "client/records/RecordUtility.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferLifecycle.h"
#include "common/Clock.h"
#include "common/Logger.h"

void CTransferData::Init(int direction, QString databasePath)
{
    // Loads nothing. The direction set here decides how elements are keyed, what counts as the
    // same task and whether SHA-1 values are kept.
    StoreLock lock(&m_mutex);
    m_direction = direction;
    m_database.SetPath(databasePath);
}

int CTransferData::TaskIndex(const QString &taskId) const
{
    // The caller must hold the lock even though the method is const, because a lookup can rebuild
    // the index or mark it stale.
    if (m_indexStale) {
        m_index.clear();
        m_index.reserve(m_tasks.size());
        // Backwards: of two tasks with one id the first is found, as a scan finds it.
        for (int i = m_tasks.size() - 1; i >= 0; --i)
            m_index.insert(m_tasks.at(i).Info().taskid, i);
        m_indexStale = false;
    }
    // The index is just a hint. The position is checked against the list's size and the task's
    // current id before it is used, so an outdated entry leads to the scan below and not to the
    // wrong task. An unknown id costs a full scan.
    const int hint = m_index.value(taskId, -1);
    if (hint >= 0 && hint < m_tasks.size() && m_tasks.at(hint).Info().taskid == taskId)
        return hint;
    // A task given another id by a replace: the index is rebuilt next time.
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).Info().taskid == taskId) {
            m_indexStale = true;
            return i;
        }
    }
    return -1;
}

StoredTask *CTransferData::FindTask(const QString &taskId)
{
    const int index = TaskIndex(taskId);
    // The pointer leads into the task list, so it is good only while the lock is held and the list
    // does not change.
    return index < 0 ? nullptr : &m_tasks[index];
}

qint64 CTransferData::TaskBlocksLoaded(const QString &taskId) const
{
    // The blocks of all tasks share one list, so the cost grows with the whole store and not with
    // this task.
    QList<TransferBlockInfo> blocks;
    for (const TransferBlockInfo &block : m_blocks) {
        if (block.taskid == taskId)
            blocks.append(block);
    }
    return RecordUtility::GetBlocksLoaded(blocks);
}

QString CTransferData::Key(const TransferElementInfo &element) const
{
    return RecordUtility::ElementKey(element, m_direction);
}

bool CTransferData::GetTask(QString taskId, TransferFileInfo *out)
{
    // On false, out keeps what it held.
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    if (!task)
        return false;
    *out = task->Info();
    return true;
}

void CTransferData::GetTaskList(QList<TransferFileInfo> *out)
{
    // Before loading, the caller's list is left as it was; GetTaskEntries empties it in that case.
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    out->clear();
    for (const StoredTask &task : qAsConst(m_tasks))
        out->append(task.Info());
}

void CTransferData::GetTaskEntries(QList<TransferTaskEntry> *out)
{
    out->clear();
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    out->reserve(m_tasks.size());
    for (const StoredTask &task : qAsConst(m_tasks)) {
        const TransferFileInfo &info = task.Info();
        // The values are matched by position, so their order must follow the fields of
        // TransferTaskEntry.
        out->append({info.taskid,
                     info.name,
                     info.type,
                     info.filesize,
                     info.loaded,
                     info.status,
                     info.speed});
    }
}

int CTransferData::GetTaskCount()
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    return m_tasks.size();
}

int CTransferData::GetActiveTaskCount()
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    int count = 0;
    for (const StoredTask &task : qAsConst(m_tasks)) {
        if (TransferLifecycle::IsTaskActive(task.Info().status))
            ++count;
    }
    return count;
}

void CTransferData::GetTaskStatus(QString taskId, int *status)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    // An unknown task leaves *status untouched, so the caller has to set a starting value.
    // GetTaskSize treats its three outputs the same way.
    if (const StoredTask *task = FindTask(taskId))
        *status = task->Info().status;
}

void CTransferData::GetTaskSize(QString taskId, int *subfiles, int *subdirs, qint64 *filesize)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    if (const StoredTask *task = FindTask(taskId)) {
        *subfiles = task->Info().subfiles;
        *subdirs = task->Info().subdirs;
        *filesize = task->Info().filesize;
    }
}

bool CTransferData::GetTaskTypeAndExtra(QString taskId, int *type, QString *extra)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    if (!task)
        return false;
    *type = task->Info().type;
    *extra = task->Info().extra;
    return true;
}

int CTransferData::TaskValue(const QString &taskId,
                             const std::function<int(const TransferFileInfo &)> &read)
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    const StoredTask *task = FindTask(taskId);
    // A 0 can be a real value, an unknown task or a store not yet loaded; callers cannot tell
    // these apart. The read function runs under the lock.
    return task ? read(task->Info()) : 0;
}

int CTransferData::GetTaskDirProgress(QString taskId)
{
    return TaskValue(taskId, [](const TransferFileInfo &task) { return task.dirprogress; });
}

int CTransferData::GetTaskCheckProgress(QString taskId)
{
    return TaskValue(taskId, [](const TransferFileInfo &task) { return task.checkprogress; });
}

int CTransferData::GetFinishedElementCount(QString taskId)
{
    return TaskValue(taskId, [](const TransferFileInfo &task) { return task.finished.size(); });
}

int CTransferData::GetPendingElementCount(QString taskId)
{
    return TaskValue(taskId, [](const TransferFileInfo &task) { return task.pending.size(); });
}

int CTransferData::GetPreviewTaskIds(QStringList *ids)
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    // Walks from the end, so the ids come out in reverse list order, added after whatever the list
    // already holds. The result is 1 even when no id carries the mark.
    for (int i = m_tasks.size() - 1; i >= 0; --i) {
        const QString &taskId = m_tasks.at(i).Info().taskid;
        if (taskId.contains(QLatin1String(SPECIAL_TASK_MARK)))
            ids->append(taskId);
    }
    return 1;
}

float CTransferData::GetTotalSpeed()
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    float total = 0;
    for (const StoredTask &task : qAsConst(m_tasks)) {
        // Speeds of tasks in other states are skipped, since a task can keep its last measured
        // value after it stops transferring. The unit is the one UpdateTaskSpeed stores, units of
        // 1048576 bytes per second.
        if (task.Info().status == TASK_STATUS_TRANSFERRING)
            total += task.Info().speed;
    }
    return total;
}

bool CTransferData::UpdateTask(QString taskId, TransferFileInfo task)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    // A known task is replaced in place, with no SaveTask call here. The new record may carry
    // another id, which TaskIndex copes with by scanning.
    if (StoredTask *stored = FindTask(taskId)) {
        stored->Replace(task);
        return true;
    }
    SaveTask(task, false);
    m_tasks.append(StoredTask(task, m_direction));
    // Appending does not move other tasks, so a fresh index needs just this one entry; a stale one
    // is rebuilt on the next lookup anyway.
    if (!m_indexStale)
        m_index.insert(task.taskid, m_tasks.size() - 1);
    return true;
}

void CTransferData::EditTask(const QString &taskId,
                             bool writeRow,
                             const std::function<void(TransferFileInfo *)> &edit)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return;
    // The edit runs under the lock, so it can read the old value and store the new one in one
    // step. The row is saved before the lock is released and thus holds exactly this edit's
    // outcome.
    edit(&task->Fields());
    if (writeRow)
        SaveTask(task->Info(), true);
}

void CTransferData::SetTaskStatus(QString taskId, int status)
{
    EditTask(taskId, true, [status](TransferFileInfo *task) {
        // The requested status is not stored as given: TaskStatusAfter picks the result from it
        // and the current one.
        task->status = TransferLifecycle::TaskStatusAfter(task->status, status);
    });
}

void CTransferData::SetTaskError(QString taskId, int error)
{
    EditTask(taskId, true, [error](TransferFileInfo *task) { task->error = error; });
}

void CTransferData::SetTaskSize(QString taskId, int subfiles, int subdirs, qint64 filesize)
{
    EditTask(taskId, true, [=](TransferFileInfo *task) {
        task->subfiles = subfiles;
        task->subdirs = subdirs;
        task->filesize = filesize;
    });
}

void CTransferData::SetTaskDirProgress(QString taskId, int percent)
{
    // Progress changes in memory alone; this call does not save the row.
    EditTask(taskId, false, [percent](TransferFileInfo *task) { task->dirprogress = percent; });
}

void CTransferData::SetTaskCheckProgress(QString taskId, int percent)
{
    EditTask(taskId, false, [percent](TransferFileInfo *task) { task->checkprogress = percent; });
}

void CTransferData::SetTaskExtra(QString taskId, QString extra)
{
    // Capturing by reference is fine because EditTask runs the function before it returns.
    EditTask(taskId, false, [&extra](TransferFileInfo *task) { task->extra = extra; });
}

void CTransferData::SetTaskSha1(QString taskId, QString sha1)
{
    // Download tasks are left alone. For uploads, an empty hash or a task whose type is not 1
    // keeps the stored value.
    if (m_direction != TRANSFER_UPLOAD)
        return;
    EditTask(taskId, false, [&sha1](TransferFileInfo *task) {
        // The file's latest hash: one changed since the last ask is not
        // announced with its old SHA-1 again.
        if (task->type == 1 && !sha1.isEmpty())
            task->sha1 = sha1;
    });
}

bool CTransferData::FindSameTask(TransferFileInfo task, QString *taskId)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    const bool upload = m_direction == TRANSFER_UPLOAD;
    // The finished status depends on the task's type and is taken from the new task, not from the
    // stored one.
    const int finished = TransferLifecycle::TaskFinishedStatus(task.type);
    for (const StoredTask &stored : qAsConst(m_tasks)) {
        const TransferFileInfo &other = stored.Info();
        // Uploads match on name, file id and cloud target; downloads on name, pick and local path.
        // The same file sent to two targets is therefore two tasks. Stopped and finished tasks do
        // not count, so such a transfer can be added again.
        const bool sameKey = upload ? other.fileid == task.fileid : other.pick == task.pick;
        const bool samePlace = upload ? other.targetid == task.targetid : other.path == task.path;
        if (other.name == task.name && sameKey && samePlace && other.status != TASK_STATUS_STOPPED
            && other.status != finished) {
            *taskId = other.taskid;
            return true;
        }
    }
    return false;
}

void CTransferData::ResumeTask(QString taskId)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return;
    Logger::GetInstance()->Write(LOG_INFO,
                                 "Last time finished:%d stopped:%d transfering:%d",
                                 task->Info().finished.size(),
                                 task->Info().failed.size(),
                                 task->Info().pending.size());
    // Each failed element is copied, reset and appended to the pending list. The failed list must
    // stay as it is during this loop, so it is cleared further down.
    for (TransferElementInfo element : task->Info().failed) {
        RecordUtility::ResetElementState(&element, true);
        task->Append(ELEMENT_LIST_PENDING, element);
        SaveElement(element, taskId, ELEMENT_LIST_PENDING);
    }
    // One that a stop or an exit left failed before the manager took it over
    // gets its new attempt too: given up at the run's first hand-over, it
    // would stay failed while the walk took it again beside it.
    QList<TransferElementInfo> cutShort;
    // This pass covers the whole pending list, including the elements just moved there, so all of
    // them start with a retry count of 0. Those reset here are collected and saved afterwards.
    task->EditAll(ELEMENT_LIST_PENDING, [&cutShort](TransferElementInfo *element) {
        element->retrycount = 0;
        if (element->status == ELEMENT_STATUS_FAILED) {
            RecordUtility::ResetElementState(element, true);
            cutShort.append(*element);
        }
    });
    for (const TransferElementInfo &element : qAsConst(cutShort))
        SaveElement(element, taskId, ELEMENT_LIST_PENDING);
    TransferFileInfo &fields = task->Fields();
    // Recounted from the blocks, so progress resumes from what they record and not from the figure
    // last shown.
    fields.loaded = TaskBlocksLoaded(taskId);
    if (fields.loaded != 0)
        Logger::GetInstance()->Write(
            LOG_INFO, "last loaded:%lld", static_cast<long long>(fields.loaded));
    // Set directly, without TaskStatusAfter, so the resume takes effect whatever the old status
    // was.
    fields.status = TASK_STATUS_TRANSFERRING;
    fields.error = TRANSFER_ERROR_NONE;
    fields.speed = 0;
    task->Clear(ELEMENT_LIST_FAILED);
    // Copied after the last change, so the saved row has the new status, no error and the
    // recounted size. The moved elements were already saved as pending before their failed entries
    // are removed below.
    const TransferFileInfo row = task->Info();
    Write([&](QSqlQuery &query) {
        TransferStatements::RemoveElementsFromDB(query, taskId, ELEMENT_LIST_FAILED);
        TransferStatements::InsertFileToDB(query, row, true);
    });
}

qint64 CTransferData::UpdateTaskSpeed(QString taskId, qint64 *lastTimeMs, qint64 *lastLoaded)
{
    if (!IsLoaded())
        return 0;
    StoreLock lock(&m_mutex);
    StoredTask *task = FindTask(taskId);
    if (!task)
        return 0;
    const qint64 loaded = TaskBlocksLoaded(taskId);
    const qint64 now = Clock::NowMs();
    const qint64 elapsed = now - *lastTimeMs;
    // A new speed needs at least 1000 ms since the last sample. Earlier calls leave the caller's
    // two baselines alone, so the interval keeps growing until it is long enough.
    if (elapsed > 999) {
        // 5242880 more bytes in 2000 ms give 5242880 * 1000 / (2000 * 1048576) = 2.5. Working in
        // double keeps large byte counts from overflowing or losing precision early.
        float speed = float(double(loaded - *lastLoaded) * 1000.0 / (double(elapsed) * 1048576.0));
        // With no earlier count, everything loaded so far would look like one burst, so the first
        // sample reads 0. A count that shrank would give a negative speed and reads 0 too.
        if (speed < 0 || *lastLoaded == 0)
            speed = 0;
        *lastTimeMs = now;
        *lastLoaded = loaded;
        task->Fields().speed = speed;
    }
    // The loaded size is refreshed on every call, even when the speed is not, and is kept in
    // memory without saving the row.
    task->Fields().loaded = loaded;
    return loaded;
}
