#pragma once

#include "RemovalToLook.h"
#include "StoreLoadFailure.h"
#include "StoreWriteFailure.h"
#include "StoredTask.h"
#include "TransferDatabase.h"
#include "TransferRemovals.h"
#include "UploadRowMirror.h"
#include "client/records/LocalItem.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferTaskEntry.h"
#include "common/CData.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class QSqlQuery;

// The transfer tasks of one direction, with their elements and blocks, kept in
// memory and mirrored in the direction's SQLite file. Until Load has finished
// every operation does nothing and gives its nothing value. Each operation
// holds the store's mutex for its whole run, row writes included; the store
// never takes any other lock but the two map locks that Load hands its rows to
// and the lock of its load failure, under which nothing else is taken.
class CTransferData : public CData, public UploadRowMirror
{
    Q_OBJECT
public:
    // Receives the target and md5 rows before the store counts as loaded.
    using RowsSink = std::function<void(QMap<QString, QPair<QString, QString>> targets,
                                        QMap<QString, QString> md5s)>;

    void Init(int direction, QString databasePath);
    // Creates what is missing, reads every table and proves the file can be
    // written. A damaged file (no database, corrupt, or a folder in its
    // place) is kept aside and a new store made; a folder or a symbolic link
    // where a journal file belongs is moved aside alone. A table that cannot
    // be read, or a store that cannot be written, for another reason fails
    // the load and leaves the store unloaded and unreadable, so a later load
    // can try again; a damaged store that could not be moved is tried again
    // only once its files or folder changed. Nothing is deleted either way.
    bool Load(const RowsSink &sink = RowsSink());
    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    // The last load failed on a file that stays as it is.
    bool IsUnreadable() const { return m_unreadable.load(std::memory_order_acquire); }
    // Why the last load failed; kind None after a good one. Safe during a load.
    StoreLoadFailure LoadFailure() const;
    int GetDirection() const { return m_direction; }
    QString GetDatabasePath() const { return m_database.Path(); }

    // Tasks.
    bool GetTask(QString taskId, TransferFileInfo *out);
    void GetTaskList(QList<TransferFileInfo> *out);
    // Every task in store order, without its elements.
    void GetTaskEntries(QList<TransferTaskEntry> *out);
    int GetTaskCount();
    int GetActiveTaskCount();
    void GetTaskStatus(QString taskId, int *status);
    void GetTaskSize(QString taskId, int *subfiles, int *subdirs, qint64 *filesize);
    bool GetTaskTypeAndExtra(QString taskId, int *type, QString *extra);
    int GetTaskDirProgress(QString taskId);
    int GetTaskCheckProgress(QString taskId);
    int GetFinishedElementCount(QString taskId);
    int GetPendingElementCount(QString taskId);
    int GetPreviewTaskIds(QStringList *ids);
    float GetTotalSpeed();
    bool UpdateTask(QString taskId, TransferFileInfo task);
    void SetTaskStatus(QString taskId, int status);
    void SetTaskError(QString taskId, int error);
    void SetTaskSize(QString taskId, int subfiles, int subdirs, qint64 filesize);
    void SetTaskDirProgress(QString taskId, int percent);
    void SetTaskCheckProgress(QString taskId, int percent);
    void SetTaskExtra(QString taskId, QString extra);
    void SetTaskSha1(QString taskId, QString sha1);
    bool FindSameTask(TransferFileInfo task, QString *taskId);
    void ResumeTask(QString taskId);
    qint64 UpdateTaskSpeed(QString taskId, qint64 *lastTimeMs, qint64 *lastLoaded);

    // Elements.
    int GetElement(QString blockId, TransferElementInfo *out);
    int UpdateElement(QString blockId, TransferElementInfo element);
    int FindElement(QString taskId, TransferElementInfo element, TransferElementInfo *out);
    int SetElement(QString taskId, TransferElementInfo element);
    bool IsElementFinished(QString taskId, TransferElementInfo element);
    void AddPendingElement(QString taskId, TransferElementInfo element);
    void DropPendingElement(QString taskId, TransferElementInfo element);
    void FinishElement(QString taskId, TransferElementInfo element);
    void FailElement(QString taskId, TransferElementInfo element);
    qint64 CollectEndedElements(QString taskId,
                                QList<TransferElementInfo> *finished,
                                QList<TransferElementInfo> *failed,
                                qint64 *total);
    void ClearDownloadUrls();
    void MakeUniqueLocalName(QString taskId, TransferElementInfo *element);
    // The element of that key takes the given element's localname, in memory
    // and in its row, in whichever list it stands; its blocks (whose rows are
    // written whole) and a file task take it too.
    void SetElementLocalName(QString taskId, TransferElementInfo element);

    // Blocks.
    void GetBlock(QString blockId, TransferBlockInfo *out);
    int GetBlockTaskId(QString blockId, QString *taskId);
    void GetTaskBlocks(QString taskId, QList<TransferBlockInfo> *out);
    void
    GetElementBlocks(QString taskId, TransferElementInfo element, QList<TransferBlockInfo> *out);
    int GetPartNumberBase(QString taskId, TransferElementInfo element, int blockNo, qint64 segsize);
    void UpdateBlock(QString blockId, TransferBlockInfo block);
    void ReplaceElementBlocks(QString taskId,
                              TransferElementInfo element,
                              QList<TransferBlockInfo> blocks);
    void RemoveBlocks(QString taskId);
    void ResetTaskBlocks(QString taskId);

    // Persistence of whole tasks. A save that found a commit failed before
    // writes every row of the store again: after a failure for space or a
    // store that could not be written, once a write went in since or as
    // this save's own attempt; checkpoint folds
    // the log into the file afterwards.
    bool SaveRunningTasks(bool checkpoint = false);
    // Once a run, after the first failure for space: whether the user is
    // still to be told. Safe from any thread, without the store's lock.
    bool TakeSpaceNotice() { return m_spaceNotice.exchange(false); }
    // Why the writes of the loaded store do not reach its file (read-only,
    // an I/O error, not opened, damaged); kind None while they go in, and
    // again once the store was written whole. Safe from any thread.
    StoreWriteFailure WriteFailure() const;
    // Once a failure of WriteFailure's: whether the user is still to be
    // told. Safe from any thread, without the store's lock.
    bool TakeWriteNotice() { return m_writeNotice.exchange(false); }
    // Run on the writing thread, under the store's mutex, when a write went
    // in after a failure for space: the saver, woken, writes the store
    // whole. The saver sets it as it starts and clears it as it ends.
    static void SetRewriteWake(std::function<void()> wake);
    // The name a damaged store was kept under by the load, once; then empty.
    QString TakeSetAside();
    // What the load moved out of journal files' places (folders, links),
    // by old path, once; then empty.
    QMap<QString, MovedJournal> TakeMovedFolders();
    // Without keepTask the task's recorded removal and written items go with
    // its rows. Its element, written and removal item rows go a piece
    // (kDropPiece) at a time first, each piece a transaction of its own.
    bool RemoveTask(QStringList taskIds, bool keepTask);
    static constexpr int kDropPiece = 1000;

    // How long the record waits for the store's mutex, and for a file
    // another connection holds, before it counts as failed.
    static constexpr int kRemovalLockWaitMs = 300;
    static constexpr int kRemovalBusyMs = 300;
    // Records the user's removal of the stored ones among the tasks in one
    // session, each row as one that has not looked yet; false when it did
    // not reach the file in time, logged as busy when the store's lock or
    // file was. With toLook and local files going, it gets each task as it
    // was recorded; what else the look needs is read by ReadForLook, so that
    // the caller's thread reads nothing per task.
    bool
    RecordRemoval(QStringList taskIds, bool deleteLocal, QList<RemovalToLook> *toLook = nullptr);
    // Fills in the task's blocks and written rows as they stand now, the
    // lock taken for a piece at a time; false when the rows could not be read.
    bool ReadForLook(RemovalToLook *look);
    // Called as ReadForLook starts, on its thread, with the task's id.
    static void SetLookReadHookForTest(std::function<void(const QString &)> hook);
    // What the look found the download's own: kept for the session, and
    // stored with the task's removal, kLookPiece items at a time, each piece
    // a transaction and a hold of the lock of its own, the removal marked
    // looked last; false when the row did not get them all.
    bool StoreRemovalLook(QString taskId, QList<LocalItem> items);
    static constexpr int kLookPiece = 1000;
    // Called after each piece of a look's items went in, on its thread,
    // without the store's lock, with how many are in.
    static void SetLookPieceHookForTest(std::function<void(const QString &, int)> hook);
    // Task id to "delete local files", for the stored tasks.
    QMap<QString, bool> RecordedRemovals();
    // The items the task's removal found the download's own when the user
    // confirmed it: this session's look, else read from the store a piece
    // at a time; false when it never looked (a row of an older program, a
    // record that could not wait for the store, or a look an exit or a
    // failed write cut short).
    bool RemovalItems(QString taskId, QList<LocalItem> *items);

    // Download store: an item a task's download wrote (or took as it found
    // it), as it stands now; false when it did not reach the file.
    bool RecordWritten(QString taskId, LocalItem item);
    // In path order, read kWrittenPiece at a time; false when they could not be read.
    bool WrittenItems(QString taskId, QList<LocalItem> *items);
    static constexpr int kWrittenPiece = 1000;

    // The upload bookkeeping's rows; each is one transaction.
    void SaveTarget(QString taskId, QString key, QString target, QString lockId) override;
    void RemoveTarget(QString key) override;
    void CleanTarget(QString taskId) override;
    void SaveMd5(QString taskId, QString key, QString sha1) override;
    void CleanMd5(QString taskId) override;

private:
    // One load, under the store's mutex: its outcome when that differs from
    // the last one; nothing when it is the same or none was tried.
    std::optional<StoreLoadFailure> Attempt(const RowsSink &sink);
    // Lookups; the caller holds the mutex.
    int TaskIndex(const QString &taskId) const;
    StoredTask *FindTask(const QString &taskId);
    int BlockIndex(const QString &blockId) const;
    QString Key(const TransferElementInfo &element) const;
    qint64 TaskBlocksLoaded(const QString &taskId) const;
    // The value read from the task, 0 when there is none.
    int TaskValue(const QString &taskId, const std::function<int(const TransferFileInfo &)> &read);
    QList<TransferBlockInfo> ElementBlocks(const QString &taskId, const QString &key) const;
    bool BlockOfElement(const TransferBlockInfo &block, const QString &key) const;
    int OwnerOfBlock(const QString &blockId, StoredTask **task, int *list);
    // Takes the element out of pending (dropping its row there) and into list.
    void MoveFromPending(const QString &taskId, const TransferElementInfo &element, int list);
    void EditTask(const QString &taskId,
                  bool writeRow,
                  const std::function<void(TransferFileInfo *)> &edit);
    TransferElementInfo FailPending(StoredTask *task, int index, int error);

    // Row writers; the caller holds the mutex. Each is one transaction and
    // answers whether the file opened.
    bool SaveTask(const TransferFileInfo &task, bool update);
    bool SaveElement(const TransferElementInfo &element, const QString &taskId, int list);
    bool SaveBlockToDB(const TransferBlockInfo &block, bool update, bool withSegments, bool trace);
    bool Write(const std::function<void(QSqlQuery &)> &work);
    // Notes what a run leaves to do: after a failure for space, the store
    // written whole and the user told; after a write that went in, a
    // waiting rewrite or drop made due. The caller holds the mutex.
    void AfterRun(bool committed);
    // Deletes the stored task's rows of that table a piece at a time, each
    // piece under the lock alone, until a piece finds fewer or fails.
    void DropInPieces(const char *table, const QString &taskId);
    // One step of storing a look, under the lock alone, while the task is
    // stored: whether it reached the file.
    bool WriteLookStep(const QString &taskId, const std::function<bool(QSqlQuery &)> &step);
    // The look's rows numbered below rows, a piece at a time; false unless all are there.
    bool ReadLookRows(const QString &taskId, int rows, QList<LocalItem> *items);
    // A run refused because the store cannot be written: noted for the
    // user and the director, logged and told once until it ends.
    void NoteWriteRefusal(int sqliteCode);
    // The store was written whole: what kept it from its file is over.
    void EndWriteFailures();
    // The save's retry of a failed drop of stray written items.
    void RetryStrayDrop();
    // Writes a block of a task known to be there.
    void
    WriteBlock(QSqlQuery &query, const TransferBlockInfo &block, bool update, bool withSegments);
    void RewriteAll(QSqlQuery &query);

    int m_direction = 0;
    TransferDatabase m_database;
    QList<StoredTask> m_tasks;
    // Task id to position in m_tasks: a hint checked on every use, rebuilt
    // after tasks are removed or loaded.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexStale = true;
    QList<TransferBlockInfo> m_blocks;
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_unreadable{false};
    // Set by a failed commit; the next save writes every row again, after
    // a failure for space only once a write went in (due) or as its own try.
    bool m_rewritePending = false;
    bool m_spaceShort = false;
    bool m_rewriteDue = false;
    bool m_spaceTold = false;
    std::atomic<bool> m_spaceNotice{false};
    bool m_writeRefused = false;
    std::atomic<bool> m_writeNotice{false};
    QString m_setAside;
    // By task id: the items a removal's look in this session found the
    // download's own.
    QHash<QString, QList<LocalItem>> m_removalItems;
    // The drop of items whose task is gone, once a load: a failed one waits
    // for a write that goes in, then the next save tries it again.
    enum class StrayDrop { Todo, Done, AwaitsWrite, Due };
    StrayDrop m_strayDrop = StrayDrop::Todo;
    QMap<QString, MovedJournal> m_movedFolders;
    // The files as a damaged store that could not be moved left them.
    QByteArray m_failedDisk;
    // Its own lock: the window reads it while a load holds the store's mutex.
    mutable QMutex m_failureMutex;
    StoreLoadFailure m_failure;
    StoreWriteFailure m_writeFailure;
};
