#pragma once

// From the queue to the final status. Every hand-off goes through the task
// store and is read back by polling; the status rules are TransferLifecycle's.
//
// 0. Start: the stored tasks come back into their queues, stopped
//    (TaskDirector::RestoreTasks). One whose removal the last session
//    recorded but an exit cut short never starts again: its removal is
//    pushed once more and completed by the first turns of step 1; one with
//    the local files takes only what is still as it was recorded
//    (DownloadedItems).
// 1. Queue turn: the direction's queue loop (CTransferQueue::Turn) applies
//    the next operation the views pushed, removes each task being removed
//    once its manager has ended, then picks a ready task (status 0) and
//    starts its manager "<task>_<direction>"; it turns every 50 ms while a
//    task starts, waits for a slot or is being removed, else every 500 ms.
// 2. Task: the manager waits for an earlier run of the task to end, sets
//    task status 1, walks the tree (task subfiles, subdirs, filesize) and
//    queues the elements in its memory. Pending elements an earlier run left
//    that the walk no longer finds are queued too, and their start tells
//    what became of them (an upload's file gone fails as missing); those the
//    upload walk's filters now leave out (the client's own files, a link, a
//    name the user filters) are dropped with their blocks (QueueLeftPending).
// 3. Manager: starts files while fewer than 10 are in flight with at most
//    10 MiB between them (downloads: and fewer than 10 block threads run).
//    An element finished in an earlier run is finished at once. An upload
//    whose file was resized since its parts were planned is renewed
//    (RenewElement: without blocks and upload id, at the file's present size
//    and time, the task's size following); one changed since it was hashed,
//    or refused for its digest in this run, is hashed again. The element goes
//    into pending (status 1), its blocks into the store (status 0) and block
//    threads "<block>_<direction>" start; the start phase sleeps 100 ms when
//    it cannot start, 200 ms for the thread cap.
// 4. Blocks: each block thread sets block status 1 and moves its segments
//    (block loaded, segments); a later block polls the element every 50 ms
//    until an earlier one has put its downloadurl or uploadid there. An
//    upload's file resized while it is hashed or between two parts fails the
//    element (merge, code 412) without another part sent.
// 5. Blocks end: block status 4 or 2 with its error (element status 2 on a
//    failure, 8 when a single block finished the element); the manager takes
//    ended elements over once per turn (CollectEndedElements, 100 ms sleeps).
// 6. Merge: by the manager for two blocks, by the block thread for one
//    (element mergeprogress; the block files become the file; an upload's
//    parts are completed). A download of two blocks with a SHA-1 is read
//    behind its merge (MergeHasher, under a write lease on the merge's own
//    open file), which hands the digest to the check (MergedDigest). One
//    merged in an earlier run goes to its check as it stands.
// 7. Check: the file against its SHA-1 (the digest read behind the merge
//    while its lease is unbroken, else the file read again) or its size. The
//    element moves to the finished list (1); a failed one is queued again
//    with retrycount + 1 after n x 5 s (review n x 10 s, merge n x 0.5 s) or
//    given up into the failed list (2). A download whose merge failed keeps
//    its blocks; an upload whose completion failed, that the broker forgot
//    or whose file was resized starts afresh, renewed as in step 3 (a digest
//    refused or a resize counts against the retry limit all the same).
// 8. Final status: the manager sets task status 8, 16 or 2 with its error and
//    finishes the queue's CTask, whose slot the next queue turn frees.

#include "MergeFailure.h"
#include "MergedDigest.h"
#include "TransferRoots.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/CBaseThread.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Runs one transfer task (thread id "<task id>_<direction>"): walks its tree
// into a work queue, feeds the elements to block threads within the limits of
// files, bytes and download threads in flight, merges, verifies, retries or
// gives up the elements that ended, and gives the task its final status.
// Records are shared with the block threads only through the task store.
class CTransferManageThread : public CBaseThread
{
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 10;
    static constexpr qint64 kWindowBytes = 10 * 1024 * 1024;
    static constexpr int kMaxDownloadThreads = 10;
    static constexpr qint64 kOneBlockLimit = 200 * 1024 * 1024;
    static constexpr int kMaxRetries = TransferLifecycle::kMaxRetries;

    CTransferManageThread();
    ~CTransferManageThread() override;

    void Quit() override;
    // The run of its task that this manager carries out (CTask::GetRun); set
    // before the thread starts.
    void SetRun(int run);

    // Files up to this size go as one block.
    static qint64 OneBlockLimit();
    // Lets a test move the limit (0 restores kOneBlockLimit), so that a
    // file of two blocks can be small.
    static void SetOneBlockLimitForTest(qint64 bytes);
    // Called on the manager's thread with a download folder's path right
    // after its walk made it, before anything is written in it; empty removes it.
    static void SetFolderMadeHookForTest(std::function<void(const QString &folder)> hook);
    // Called on the manager's thread with the task's root once its walk has
    // listed the elements, before any is opened; empty removes it.
    static void SetWalkedHookForTest(std::function<void(const QString &root)> hook);

    // The blocks an element of that size and block count is cut into.
    static QList<TransferBlockInfo> PlanBlocks(const TransferElementInfo &element,
                                               const QString &taskId);
    // Whether a failed element of that error and service code is tried again.
    static bool IsRetried(const TransferElementInfo &element, int direction);

signals:
    void UploadFinish(QString targetId);

protected:
    void run() override;

private:
    // The task (CTransferManageThread.cpp).
    bool PrepareTransfer(TransferElementInfo &root);
    bool CheckTaskSpace(const TransferElementInfo &root, qint64 total);
    bool ParseThreadId();
    void FillRootElement(TransferElementInfo &root);
    bool AddToQueue(TransferElementInfo element);
    qint64 GetFileDetail(TransferElementInfo &root);
    // Queues the task's pending elements that the walk did not list; drops
    // those its filters leave out.
    void QueueLeftPending(const TransferElementInfo &root,
                          const QList<TransferElementInfo> &walked);
    void TransferLoop(const TransferElementInfo &root);
    void StartElements(int maxFiles);
    void TakeElement();
    // Whether the element lies in a download folder that could not be made.
    bool IsInUnmadeFolder(const TransferElementInfo &element) const;
    void UpdateProgress();
    void FinishTransfer();
    void FinishTask();
    void SetTaskError(int code);
    void SetTaskStatus(int status);
    bool IsUpload() const;
    // Sleeps ms in steps of 100 ms; false when the quit flag cut it short.
    bool PauseUnlessQuit(int ms);

    // Starting one element (CTransferManageThreadStart.cpp).
    void PrepareElement(TransferElementInfo &element);
    bool CheckSize(TransferElementInfo &element);
    // Fails an upload element whose file may not or cannot be read.
    bool IsSourceReadable(TransferElementInfo &element);
    bool CreateFolder(TransferElementInfo element);
    void BootTransfer(TransferElementInfo &element);
    void CreateBlocks(TransferElementInfo element, QList<TransferBlockInfo> *blocks);
    void StartBlockThread(TransferBlockInfo block);
    bool WaitForThreadCap(int blocks);

    // Ended elements (CTransferManageThreadEnded.cpp). The freed bytes are
    // also taken off the bytes in flight.
    bool HandleEndedElements(qint64 *freed);
    void RetryTransfer(TransferElementInfo *element);
    // A retried upload asks the broker again, without its blocks, for the
    // file as it is now.
    void StartAfresh(TransferElementInfo *element);
    // Without its blocks and upload state, at the file's present size and
    // time (hashed again when either changed); true when they changed.
    bool RenewElement(TransferElementInfo *element);
    // The task's size follows a file that changed size between two attempts.
    void ResizeTask(qint64 delta);
    bool IsBlockThreadsFinished();
    // The element's error after its merge and check (TRANSFER_ERROR_NONE,
    // or TransferLifecycle::kCutShort), taken from why either failed.
    int MergeAndCheck(TransferElementInfo *element);
    bool Merge(TransferElementInfo *element, MergeFailure *failure);
    bool MergeDownload(TransferElementInfo *element, MergeFailure *failure);
    bool MergeUpload(TransferElementInfo *element);
    bool IntegrityVerify(TransferElementInfo element, MergeFailure *failure);
    void DropElementBlocks(TransferElementInfo *element);
    static void FolderMade(const QString &folder);
    static void Walked(const QString &root);
    // Keeps a download's blocks for a retry when there is still something to merge.
    void RecheckElementBlocks(TransferElementInfo *element);
    // Counts a completion refused for its digest, or parts stopped for a
    // resized file, against the retry limit, whatever the parts did in
    // between; names a changing file as the cause.
    void NoteRefusedDigest(TransferElementInfo *element);

    QList<TransferElementInfo> m_queue;
    QString m_taskId;
    // The task's folder, where the download's names begin, and the same
    // held by descriptor for the run: what the task makes or opens below it
    // is reached from it without following a link.
    QString m_destination;
    TransferRoots::Root m_root;
    // Download folders that could not be made, each ending with "/": what
    // lies under them fails rather than being written elsewhere.
    QStringList m_unmadeFolders;
    int m_run = 0;
    std::atomic_bool m_quit{false};
    // What the last merge read of its file, for the check right after it.
    MergedDigest m_mergedDigest;
    int m_transferType = 0;
    int m_concurrent = 0;
    qint64 m_speedBytes = 0;
    qint64 m_speedTime = 0;
    int m_uploadBlocks = 2;
    int m_downloadBlocks = 2;
    qint64 m_windowSize = 0;

    // Bytes of the files started and not yet handed back; every hand-over
    // takes its freed bytes off, also the ones made while folders wait.
    qint64 m_inFlight = 0;
    // Progress of the start phase: elements taken, folders made, files
    // finished in an earlier run, and the task's sizes from the walk.
    int m_taken = 0;
    int m_foldersDone = 0;
    int m_finishedBefore = 0;
    int m_subfiles = 0;
    int m_subdirs = 0;

    // Completions refused for their digest, by element key: their number,
    // the last SHA-1 refused, and whether the file changed between them.
    struct RefusedDigest
    {
        int count = 0;
        QString sha1;
        bool changed = false;
    };
    QHash<QString, RefusedDigest> m_refusedDigests;
};
