#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferRemovals.h"
#include "TransferStatements.h"
#include "TransferTables.h"
#include "TransferWritten.h"
#include "client/records/TransferCodes.h"
#include "common/Infor.h"
#include "common/LogQuiet.h"
#include "common/Logger.h"

#include <QMutex>
#include <QSqlQuery>

namespace {
QMutex s_wakeMutex;
std::function<void()> s_rewriteWake;
} // namespace

bool CTransferData::Load(const RowsSink &sink)
{
    const std::optional<StoreLoadFailure> changed = Attempt(sink);
    if (changed)
        changed->Log(m_direction, m_database.Path());
    return IsLoaded();
}

std::optional<StoreLoadFailure> CTransferData::Attempt(const RowsSink &sink)
{
    // A retry of a store that did not load says only what it changed on disk,
    // and after it whether its outcome changed.
    const LogQuiet quiet(LoadFailure().kind != StoreLoadFailure::None);
    Infor trace(LOG_DEBUG, std::string(metaObject()->className()) + "_CTransferData::Load");
    StoreLock lock(&m_mutex);
    // The maps are handed over once: a second load would take their locks
    // while writers that passed the loaded test wait for this mutex.
    if (IsLoaded())
        return std::nullopt;
    // The same files would fail the same way: a damaged store that could not
    // be moved is tried again once the user changed something there.
    if (LoadFailure().kind == StoreLoadFailure::DamagedNotMoved
        && m_database.DiskState() == m_failedDisk)
        return std::nullopt;
    QList<TransferSegmentInfo> segments;
    QList<TransferBlockInfo> blocks;
    QList<TransferFileInfo> tasks;
    QMap<QString, QPair<QString, QString>> targets;
    QMap<QString, QString> md5s;
    const auto read = [&](int *failure) {
        // Nothing of a file read in part is kept.
        segments.clear();
        blocks.clear();
        tasks.clear();
        targets.clear();
        md5s.clear();
        bool done = false;
        const bool opened = m_database.Run([&](QSqlQuery &query) {
            done = TransferTables::CreateTables(query, m_direction)
                   && TransferTables::LoadSegments(query, &segments)
                   && TransferTables::LoadBlocks(query, segments, &blocks)
                   && TransferTables::LoadTasks(query, &tasks)
                   && TransferTables::LoadTargets(query, &targets)
                   && TransferTables::LoadMd5s(query, &md5s);
            if (!done)
                *failure = TransferDatabase::FailureCode(query);
        });
        if (!opened)
            *failure = m_database.OpenFailureCode();
        // A store that can only be read would lose every transfer unseen.
        if (opened && done)
            *failure = m_database.ProveWritable();
        return opened && done && *failure == 0;
    };
    const StoreLoadFailure failure = m_database.ReadOrRecover(read, &m_movedFolders, &m_setAside);
    StoreLoadFailure previous;
    {
        // The cause before the state: the window tells why once it sees the store unloaded.
        QMutexLocker failureLock(&m_failureMutex);
        previous = m_failure;
        m_failure = failure;
    }
    const std::optional<StoreLoadFailure> changed
        = failure == previous ? std::nullopt : std::make_optional(failure);
    m_unreadable.store(failure.kind != StoreLoadFailure::None, std::memory_order_release);
    if (failure.kind != StoreLoadFailure::None) {
        if (failure.kind == StoreLoadFailure::DamagedNotMoved)
            m_failedDisk = m_database.DiskState();
        return changed;
    }
    // What the log holds goes into the file now: a lost log costs nothing loaded.
    m_database.Checkpoint();
    m_tasks.clear();
    for (const TransferFileInfo &task : qAsConst(tasks))
        m_tasks.append(StoredTask(task, m_direction));
    m_indexStale = true;
    m_blocks = blocks;
    if (sink)
        sink(targets, md5s);
    m_loaded.store(true, std::memory_order_release);
    return changed;
}

StoreLoadFailure CTransferData::LoadFailure() const
{
    QMutexLocker lock(&m_failureMutex);
    return m_failure;
}

bool CTransferData::Write(const std::function<void(QSqlQuery &)> &work)
{
    bool committed = true;
    const bool opened = m_database.Run(work, &committed);
    // A store that cannot be opened any more loses the write as a failed
    // commit does.
    if (!opened || !committed)
        m_rewritePending = true;
    AfterRun(opened && committed);
    return opened;
}

void CTransferData::SetRewriteWake(std::function<void()> wake)
{
    QMutexLocker lock(&s_wakeMutex);
    s_rewriteWake = std::move(wake);
}

void CTransferData::AfterRun(bool committed)
{
    if (!committed) {
        const int failure = m_database.LastFailure();
        if (TransferDatabase::IsWriteRefusal(failure))
            NoteWriteRefusal(failure);
        if (!TransferDatabase::IsSpaceFailure(failure))
            return;
        // Memory holds what the file lacks until the store is written whole.
        m_rewritePending = true;
        m_spaceShort = true;
        // Once a run: a disk at its last pages fails now and then, and the
        // user would be told at every turn.
        if (!m_spaceTold) {
            m_spaceTold = true;
            m_spaceNotice = true;
        }
        return;
    }
    if (!m_database.LastRunWrote())
        return;
    if (m_strayDrop == StrayDrop::AwaitsWrite)
        m_strayDrop = StrayDrop::Due;
    if ((m_spaceShort || m_writeRefused) && !m_rewriteDue) {
        m_rewriteDue = true;
        QMutexLocker lock(&s_wakeMutex);
        if (s_rewriteWake)
            s_rewriteWake();
    }
}

void CTransferData::NoteWriteRefusal(int sqliteCode)
{
    const StoreWriteFailure failure
        = StoreWriteFailure::Of(sqliteCode, m_database.Path(), m_database.FolderWritable());
    const bool first = !m_writeRefused;
    m_writeRefused = true;
    {
        QMutexLocker lock(&m_failureMutex);
        m_writeFailure = failure;
    }
    if (!first)
        return;
    // Once until the store is written whole again: every write fails alike.
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "transfer store %d cannot be written (%d): %s",
                                 m_direction,
                                 sqliteCode,
                                 qPrintable(failure.file));
    m_writeNotice = true;
}

StoreWriteFailure CTransferData::WriteFailure() const
{
    QMutexLocker lock(&m_failureMutex);
    return m_writeFailure;
}

bool CTransferData::SaveTask(const TransferFileInfo &task, bool update)
{
    return Write(
        [&](QSqlQuery &query) { TransferStatements::InsertFileToDB(query, task, update); });
}

bool CTransferData::SaveElement(const TransferElementInfo &element, const QString &taskId, int list)
{
    return Write([&](QSqlQuery &query) {
        TransferStatements::InsertElementToDB(query, m_direction, element, taskId, list);
    });
}

void CTransferData::WriteBlock(QSqlQuery &query,
                               const TransferBlockInfo &block,
                               bool update,
                               bool withSegments)
{
    TransferStatements::InsertBlockToDB(query, block, update);
    if (withSegments)
        TransferStatements::InsertSegmentToDB(query, block);
}

bool CTransferData::SaveBlockToDB(const TransferBlockInfo &block,
                                  bool update,
                                  bool withSegments,
                                  bool trace)
{
    if (TaskIndex(block.taskid) < 0) {
        // Blocks of a task that is gone are never written.
        Logger::GetInstance()->Write(
            LOG_DEBUG, "block:%s cant find main file, dont save blocks", qPrintable(block.taskid));
        return false;
    }
    if (trace)
        Logger::GetInstance()->Write(LOG_DEBUG, "SaveBlockToDB enter");
    const bool opened
        = Write([&](QSqlQuery &query) { WriteBlock(query, block, update, withSegments); });
    if (trace && opened)
        Logger::GetInstance()->Write(LOG_DEBUG, "SaveBlockToDB leave");
    return opened;
}

void CTransferData::RewriteAll(QSqlQuery &query)
{
    // Rows whose delete failed go too: the tasks, elements and blocks are
    // what memory holds, no more.
    for (const char *table : {"file", "element", "block", "segment"}) {
        TransferStatements::Exec(query,
                                 QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)),
                                 {},
                                 "RewriteAll delete failed");
    }
    for (const StoredTask &task : qAsConst(m_tasks)) {
        const TransferFileInfo &info = task.Info();
        TransferStatements::InsertFileToDB(query, info, false);
        for (int list : {ELEMENT_LIST_FINISHED, ELEMENT_LIST_FAILED, ELEMENT_LIST_PENDING}) {
            for (const TransferElementInfo &element : task.List(list))
                TransferStatements::InsertElementToDB(
                    query, m_direction, element, info.taskid, list);
        }
    }
    for (const TransferBlockInfo &block : qAsConst(m_blocks)) {
        if (TaskIndex(block.taskid) < 0)
            continue;
        TransferStatements::InsertBlockToDB(query, block, false);
        if (!block.segments.isEmpty())
            TransferStatements::InsertSegmentToDB(query, block);
    }
    // Whole or not at all: a row missing now would be gone from the file.
    if (TransferDatabase::RunHadFailure())
        TransferDatabase::AbandonRun();
}

void CTransferData::EndWriteFailures()
{
    m_spaceShort = false;
    if (!m_writeRefused)
        return;
    m_writeRefused = false;
    m_writeNotice = false;
    {
        QMutexLocker lock(&m_failureMutex);
        m_writeFailure = StoreWriteFailure();
    }
    Logger::GetInstance()->Write(LOG_INFO, "transfer store %d written whole again", m_direction);
}

QString CTransferData::TakeSetAside()
{
    StoreLock lock(&m_mutex);
    const QString aside = m_setAside;
    m_setAside.clear();
    return aside;
}

QMap<QString, MovedJournal> CTransferData::TakeMovedFolders()
{
    StoreLock lock(&m_mutex);
    const QMap<QString, MovedJournal> moved = m_movedFolders;
    m_movedFolders.clear();
    return moved;
}

bool CTransferData::SaveRunningTasks(bool checkpoint)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    // One transaction for the whole pass: the rows of a pass land together.
    Write([&](QSqlQuery &query) {
        for (const StoredTask &task : qAsConst(m_tasks)) {
            const TransferFileInfo &info = task.Info();
            if (info.status != TASK_STATUS_TRANSFERRING)
                continue;
            TransferStatements::InsertFileToDB(query, info, true);
            for (const TransferBlockInfo &block : qAsConst(m_blocks)) {
                if (block.taskid == info.taskid && block.status == BLOCK_STATUS_RUNNING
                    && block.loaded > 0 && block.loaded < block.blocksize)
                    WriteBlock(query, block, true, true);
            }
        }
    });
    if (m_rewritePending) {
        m_rewritePending = false;
        // Held while it runs: its own success wakes nobody.
        m_rewriteDue = true;
        // Fails at once while there is still no space: tried again at the
        // next pass, or sooner when another write went in first. The store
        // that cannot be written was told once: each try says it again.
        {
            const LogQuiet quiet(m_spaceShort || m_writeRefused);
            if (!Write([&](QSqlQuery &query) { RewriteAll(query); }))
                m_rewritePending = true;
        }
        if (!m_rewritePending)
            EndWriteFailures();
        m_rewriteDue = false;
    }
    if (m_strayDrop == StrayDrop::Due)
        RetryStrayDrop();
    // After this pass's writes: the session's rows are in the file itself.
    if (checkpoint)
        m_database.Checkpoint();
    return true;
}

bool CTransferData::RemoveTask(QStringList taskIds, bool keepTask)
{
    if (!IsLoaded())
        return false;
    // A folder's rows by the ten thousand go first, a piece at a time, the
    // lock given back between pieces. Its local items are gone by now, and
    // the task's own row and its removal's go last: a removal cut short here
    // is completed at the next start.
    for (const QString &taskId : qAsConst(taskIds)) {
        DropInPieces("element", taskId);
        if (!keepTask) {
            DropInPieces("written", taskId);
            // A removal whose item rows went in part reads as never looked.
            DropInPieces("removalitem", taskId);
        }
    }
    StoreLock lock(&m_mutex, StoreLock::AfterWaiters);
    for (int i = m_tasks.size() - 1; i >= 0; --i) {
        const QString taskId = m_tasks.at(i).Info().taskid;
        if (!taskIds.contains(taskId))
            continue;
        Write([&](QSqlQuery &query) {
            if (!keepTask) {
                TransferStatements::RemoveFileFromDB(query, taskId);
                TransferRemovals::Drop(query, taskId);
                TransferWritten::Drop(query, taskId);
            }
            TransferStatements::RemoveAllElementFromDB(query, taskId);
        });
        if (!keepTask) {
            m_tasks.removeAt(i);
            m_indexStale = true;
            m_removalItems.remove(taskId);
        }
    }
    return true;
}

void CTransferData::DropInPieces(const char *table, const QString &taskId)
{
    for (;;) {
        StoreLock lock(&m_mutex, StoreLock::AfterWaiters);
        if (TaskIndex(taskId) < 0)
            return;
        int dropped = 0;
        bool done = false;
        bool committed = false;
        const bool opened = m_database.Run(
            [&](QSqlQuery &query) {
                done = TransferStatements::RemovePiece(query, table, taskId, kDropPiece, &dropped);
            },
            &committed);
        if (opened)
            AfterRun(committed);
        // What a failed piece left goes with the task's own row.
        if (!opened || !committed || !done || dropped < kDropPiece)
            return;
    }
}

void CTransferData::SaveTarget(QString taskId, QString key, QString target, QString lockId)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    Write([&](QSqlQuery &query) {
        TransferStatements::InsertTargetToDB(query, taskId, key, target, lockId);
    });
}

void CTransferData::RemoveTarget(QString key)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    Write([&](QSqlQuery &query) { TransferStatements::RemoveTargetFromDB(query, key); });
}

void CTransferData::CleanTarget(QString taskId)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    Write([&](QSqlQuery &query) { TransferStatements::CleanTargetFromDB(query, taskId); });
}

void CTransferData::SaveMd5(QString taskId, QString key, QString sha1)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    Write([&](QSqlQuery &query) { TransferStatements::InsertMd5ToDB(query, taskId, key, sha1); });
}

void CTransferData::CleanMd5(QString taskId)
{
    if (!IsLoaded())
        return;
    StoreLock lock(&m_mutex);
    Write([&](QSqlQuery &query) { TransferStatements::CleanMd5FromDB(query, taskId); });
}
