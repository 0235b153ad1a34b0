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
                                  const TransferRemovals::Look &look)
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
    for (const QString &taskId : qAsConst(taskIds)) {
        if (TaskIndex(taskId) >= 0)
            stored.append(taskId);
    }
    if (stored.isEmpty())
        return true;
    QHash<QString, QList<LocalItem>> items;
    if (deleteLocal && look) {
        for (const QString &taskId : qAsConst(stored)) {
            QList<LocalItem> written;
            bool read = false;
            const bool opened = m_database.Run(
                [&](QSqlQuery &query) { read = TransferWritten::Read(query, taskId, &written); },
                nullptr,
                kRemovalBusyMs);
            // Without the download's own record nothing can be told apart:
            // the removal looks again when it ends.
            if (!opened || !read)
                return false;
            QList<TransferBlockInfo> blocks;
            for (const TransferBlockInfo &block : qAsConst(m_blocks)) {
                if (block.taskid == taskId)
                    blocks.append(block);
            }
            items.insert(taskId, look(FindTask(taskId)->Info(), blocks, written));
            // Held for this session whatever becomes of the row.
            m_removalItems.insert(taskId, items.value(taskId));
        }
    }
    bool recorded = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) {
            recorded = TransferRemovals::Record(query, stored, deleteLocal, items);
        },
        &committed,
        kRemovalBusyMs);
    if (opened)
        AfterRun(committed);
    return opened && recorded && committed;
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
