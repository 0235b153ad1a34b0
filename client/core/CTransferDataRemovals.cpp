// CTransferData: the removals the user confirmed, kept until the task's rows
// go, and the local items each download wrote.
#include "CTransferData.h"
#include "StoreLock.h"
#include "TransferRemovals.h"
#include "TransferWritten.h"
#include "common/Logger.h"

#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>

namespace {
std::function<void(const QString &)> s_lookReadHook;
std::function<void(const QString &, int)> s_lookPieceHook;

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
    // Made before the lock, and written a piece at a time, each piece under
    // the lock alone: a folder's 20,000 items in one statement held the
    // lock longer than a read of the window's may wait for it.
    const QList<QVariantList> rows = TransferRemovals::ItemRows(taskId, items);
    {
        StoreLock lock(&m_mutex);
        if (TaskIndex(taskId) < 0)
            return false;
        // Held for this session whatever becomes of the rows.
        m_removalItems.insert(taskId, items);
    }
    for (int first = 0; first < rows.size(); first += kLookPiece) {
        if (!WriteLookStep(taskId, [&](QSqlQuery &query) {
                return TransferRemovals::StoreItems(query, rows.mid(first, kLookPiece));
            }))
            return false;
        if (s_lookPieceHook)
            s_lookPieceHook(taskId, std::min(first + kLookPiece, int(rows.size())));
    }
    // Only now does the removal count as looked: one cut short above stays
    // a removal that never looked.
    return WriteLookStep(taskId, [&](QSqlQuery &query) {
        return TransferRemovals::MarkLooked(query, taskId, rows.size());
    });
}

bool CTransferData::WriteLookStep(const QString &taskId,
                                  const std::function<bool(QSqlQuery &)> &step)
{
    StoreLock lock(&m_mutex, StoreLock::AfterWaiters);
    if (TaskIndex(taskId) < 0)
        return false;
    bool stored = false;
    bool committed = false;
    // A file another program holds fails the look soon: the removal then
    // looks as it deletes.
    const bool opened = m_database.Run(
        [&](QSqlQuery &query) { stored = step(query); }, &committed, kRemovalBusyMs);
    if (opened)
        AfterRun(committed);
    return opened && stored && committed;
}

void CTransferData::SetLookPieceHookForTest(std::function<void(const QString &, int)> hook)
{
    s_lookPieceHook = std::move(hook);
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
            QMap<QString, bool> rows;
            TransferRemovals::Read(query, &rows);
            // A row whose task went without it asks for nothing any more.
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                if (TaskIndex(it.key()) < 0)
                    TransferRemovals::Drop(query, it.key());
                else
                    removals.insert(it.key(), it.value());
            }
            // Once a load: a task an older program removed leaves its items behind.
            if (drop)
                dropped
                    = TransferWritten::DropStray(query) && TransferRemovals::DropStrayItems(query);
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
        [&](QSqlQuery &query) {
            dropped = TransferWritten::DropStray(query) && TransferRemovals::DropStrayItems(query);
        },
        &committed);
    m_strayDrop = opened && dropped && committed ? StrayDrop::Done : StrayDrop::AwaitsWrite;
    if (opened)
        AfterRun(committed);
}

bool CTransferData::RemovalItems(QString taskId, QList<LocalItem> *items)
{
    if (!IsLoaded())
        return false;
    QString text;
    {
        StoreLock lock(&m_mutex);
        const auto found = m_removalItems.constFind(taskId);
        if (found != m_removalItems.constEnd()) {
            *items = found.value();
            return true;
        }
        bool read = false;
        const bool opened = m_database.Run(
            [&](QSqlQuery &query) { read = TransferRemovals::ReadLook(query, taskId, &text); });
        if (!opened || !read)
            return false;
    }
    const TransferRemovals::Look look = TransferRemovals::ParseLook(text);
    switch (look.kind) {
    case TransferRemovals::Look::Array:
        *items = look.items;
        return true;
    case TransferRemovals::Look::Rows:
        return ReadLookRows(taskId, look.rows, items);
    case TransferRemovals::Look::None:
        break;
    }
    return false;
}

bool CTransferData::ReadLookRows(const QString &taskId, int rows, QList<LocalItem> *items)
{
    // In pieces, as they were written. A row missing or not an item (a
    // removal cut short as its rows went) proves nothing: never looked.
    QList<LocalItem> read;
    for (int first = 0; first < rows; first += kLookPiece) {
        const int end = std::min(first + kLookPiece, rows);
        bool whole = false;
        StoreLock lock(&m_mutex, StoreLock::AfterWaiters);
        const bool opened = m_database.Run([&](QSqlQuery &query) {
            whole = TransferRemovals::ReadItems(query, taskId, first, end, &read);
        });
        if (!opened || !whole) {
            Logger::GetInstance()->Write(
                LOG_INFO, "removal's look not whole: %s", qPrintable(taskId));
            return false;
        }
    }
    *items = read;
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
            StoreLock lock(&m_mutex, StoreLock::AfterWaiters);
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
