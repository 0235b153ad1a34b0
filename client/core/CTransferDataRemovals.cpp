// CTransferData: the removals the user confirmed, kept until the task's rows
// go, and the local items each download wrote.
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferRemovals.h"
#include "TransferWritten.h"
#include "common/Logger.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace {
std::function<void(const QString &)> s_lookReadHook;

// SQLite's code of a file another connection holds, whatever its extension.
bool IsBusy(int sqliteCode)
{
    return (sqliteCode & 0xff) == SQLITE_BUSY;
}

void TellBusy(const char *what)
{
    Logger::GetInstance()->Write(
        LOG_ERROR, "removal not recorded: the store stayed busy (%s)", what);
}
} // namespace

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
        TellBusy("its lock");
        return false;
    }
    QStringList stored;
    QList<RemovalToLook> looks;
    for (const QString &taskId : qAsConst(taskIds)) {
        const StoredTask *task = FindTask(taskId);
        if (!task)
            continue;
        stored.append(taskId);
        // Only the task: its blocks and written rows are read by the look,
        // off the caller's thread (ReadForLook).
        if (deleteLocal && toLook)
            looks.append(RemovalToLook{task->Info(), {}, {}});
    }
    if (stored.isEmpty())
        return true;
    bool recorded = false;
    bool busy = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) {
            recorded = TransferRemovals::Record(query, stored, deleteLocal);
            busy = !recorded && IsBusy(TransferDatabase::FailureCode(query));
        },
        &committed,
        kRemovalBusyMs);
    if (opened)
        AfterRun(committed);
    const bool done = opened && recorded && committed;
    if (!done && (busy || IsBusy(m_database.LastFailure())))
        TellBusy("its file");
    if (done && toLook)
        *toLook = looks;
    return done;
}

bool CTransferData::ReadForLook(RemovalToLook *look)
{
    if (s_lookReadHook)
        s_lookReadHook(look->task.taskid);
    GetTaskBlocks(look->task.taskid, &look->blocks);
    return WrittenItems(look->task.taskid, &look->written);
}

void CTransferData::SetLookReadHookForTest(std::function<void(const QString &)> hook)
{
    s_lookReadHook = std::move(hook);
}

bool CTransferData::StoreRemovalLook(QString taskId, QList<LocalItem> items)
{
    if (!IsLoaded())
        return false;
    // Made before the lock: the text of a folder's 20,000 items takes longer
    // than a read of the window's may wait for it.
    const QString text = TransferRemovals::ItemsText(items);
    StoreLock lock(&m_mutex);
    if (TaskIndex(taskId) < 0)
        return false;
    // Held for this session whatever becomes of the row.
    m_removalItems.insert(taskId, items);
    bool stored = false;
    bool committed = false;
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { stored = TransferRemovals::StoreItems(query, taskId, text); },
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
    // In pieces, the lock given back between them: a folder download holds
    // items by the ten thousand, and the window's reads wait for the lock.
    // A piece starts past the last path read, so a row written meanwhile is
    // read as it stands then, or not at all when it sorts before.
    QString after;
    for (;;) {
        QList<LocalItem> piece;
        bool read = false;
        {
            StoreLock lock(&m_mutex);
            const bool opened = m_database.Run([&](QSqlQuery &query) {
                read = TransferWritten::Read(query, taskId, after, kWrittenPiece, &piece);
            });
            if (!opened || !read)
                return false;
        }
        items->append(piece);
        if (piece.size() < kWrittenPiece)
            return true;
        after = piece.last().path;
    }
}
