// CTransferData: the removals the user confirmed, kept until the task's rows
// go, and the local items each download wrote.
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferRemovals.h"
#include "TransferWritten.h"
#include "common/Logger.h"

#include <QSqlQuery>

bool CTransferData::RecordRemoval(QStringList taskIds,
                                  bool deleteLocal,
                                  QList<RemovalToLook> *toLook)
{
    if (!IsLoaded())
        return false;
    // The window's thread waits here: a store another connection holds, or
    // a writer of this one waiting for it, must not stall the click.
    StoreLock lock(&m_mutex, kRemovalLockWaitMs);
    if (!lock.Held()) {
        Logger::GetInstance()->Write(
            LOG_ERROR, "removal not recorded: the store stayed busy %d ms", kRemovalLockWaitMs);
        return false;
    }
    QStringList stored;
    QList<RemovalToLook> looks;
    for (const QString &taskId : qAsConst(taskIds)) {
        const StoredTask *task = FindTask(taskId);
        if (!task)
            continue;
        stored.append(taskId);
        if (deleteLocal && toLook)
            looks.append(LookOf(task->Info()));
    }
    if (stored.isEmpty())
        return true;
    bool recorded = false;
    bool read = true;
    bool committed = false;
    // One session: the look at the disk comes after, outside the lock, on
    // what the download's record said as the removal was made.
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) {
            recorded = TransferRemovals::Record(query, stored, deleteLocal);
            for (RemovalToLook &look : looks)
                read = read && TransferWritten::Read(query, look.task.taskid, &look.written);
        },
        &committed,
        kRemovalBusyMs);
    if (opened)
        AfterRun(committed);
    const bool done = opened && recorded && committed;
    // Without the download's own record nothing can be told apart: the
    // removal looks when it ends.
    if (done && read && toLook)
        *toLook = looks;
    return done;
}

RemovalToLook CTransferData::LookOf(const TransferFileInfo &task) const
{
    RemovalToLook look;
    look.task = task;
    for (const TransferBlockInfo &block : m_blocks) {
        if (block.taskid == task.taskid)
            look.blocks.append(block);
    }
    return look;
}

bool CTransferData::StoreRemovalLook(QString taskId, QList<LocalItem> items)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    if (TaskIndex(taskId) < 0)
        return false;
    // Held for this session whatever becomes of the row.
    m_removalItems.insert(taskId, items);
    bool stored = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { stored = TransferRemovals::StoreItems(query, taskId, items); },
        &committed);
    if (opened)
        AfterRun(committed);
    return opened && stored && committed;
}

QMap<QString, bool> CTransferData::RecordedRemovals()
{
    QMap<QString, bool> removals;
    if (!IsLoaded())
        return removals;
    StoreLock lock(&m_mutex);
    const bool drop = m_strayDrop == StrayDrop::Todo;
    bool dropped = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) {
            QMap<QString, TransferRemovals::Removal> rows;
            TransferRemovals::Read(query, &rows);
            // A row whose task went without it asks for nothing any more.
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                if (TaskIndex(it.key()) < 0) {
                    TransferRemovals::Drop(query, it.key());
                    continue;
                }
                removals.insert(it.key(), it->deleteLocal);
                if (it->looked && !m_removalItems.contains(it.key()))
                    m_removalItems.insert(it.key(), it->items);
            }
            // Once a load: a task an older program removed leaves its items behind.
            if (drop)
                dropped = TransferWritten::DropStray(query);
        },
        &committed);
    if (drop)
        m_strayDrop = opened && dropped && committed ? StrayDrop::Done : StrayDrop::AwaitsWrite;
    if (opened)
        AfterRun(committed);
    return removals;
}

void CTransferData::RetryStrayDrop()
{
    bool dropped = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { dropped = TransferWritten::DropStray(query); }, &committed);
    m_strayDrop = opened && dropped && committed ? StrayDrop::Done : StrayDrop::AwaitsWrite;
    if (opened)
        AfterRun(committed);
}

bool CTransferData::RemovalItems(QString taskId, QList<LocalItem> *items)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    const auto found = m_removalItems.constFind(taskId);
    if (found == m_removalItems.constEnd())
        return false;
    *items = found.value();
    return true;
}

bool CTransferData::RecordWritten(QString taskId, LocalItem item)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    if (TaskIndex(taskId) < 0)
        return false;
    bool recorded = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { recorded = TransferWritten::Record(query, taskId, item); },
        &committed);
    if (opened)
        AfterRun(committed);
    return opened && recorded && committed;
}

bool CTransferData::WrittenItems(QString taskId, QList<LocalItem> *items)
{
    if (!IsLoaded())
        return false;
    StoreLock lock(&m_mutex);
    bool read = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { read = TransferWritten::Read(query, taskId, items); });
    return opened && read;
}
