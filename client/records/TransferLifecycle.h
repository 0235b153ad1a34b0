#pragma once

#include <QList>

struct TransferBlockInfo;
struct TransferElementInfo;

// Task status.
constexpr int TASK_STATUS_WAITING = 0;
constexpr int TASK_STATUS_TRANSFERRING = 1;
constexpr int TASK_STATUS_STOPPED = 2;
constexpr int TASK_STATUS_FILE_FINISHED = 8;
constexpr int TASK_STATUS_FOLDER_FINISHED = 16;

// Element status: 0 and 1 are both unfinished.
constexpr int ELEMENT_STATUS_RETRY_SCHEDULED = 0;
constexpr int ELEMENT_STATUS_RESET = 1;
constexpr int ELEMENT_STATUS_FAILED = 2;
constexpr int ELEMENT_STATUS_FINISHED = 8;

// Block status.
constexpr int BLOCK_STATUS_NOT_STARTED = 0;
constexpr int BLOCK_STATUS_RUNNING = 1;
constexpr int BLOCK_STATUS_FAILED = 2;
constexpr int BLOCK_STATUS_FINISHED = 4;

// The rules that move tasks, elements and blocks from one status to the
// next. Block threads, the manager thread and the task store all decide
// through these, so that a status means the same wherever it is read; the
// threads and the store only carry the results.
//
// Block: 0 → 1 when its thread starts → 4 or 2 when the thread ends
// (BlockEndStatus, or BlockStatusFromElement when the element was settled
// before a byte moved). Element: 1 (reset for a run) → 8 or 2 when its
// blocks have all ended (EndedElement), or at once (Finish, Fail,
// FailStopped) → from 2 either 0 with one retry more (IsRetried,
// RetryStepFor) or given up into the failed list. Task: 1 while its
// manager runs → 8, 16 or 2 (TaskEndStatus, TaskFinishedStatus).
// An element's status is written here only; a style check holds the rest of
// the product to that.
class TransferLifecycle
{
public:
    static constexpr int kMaxRetries = 3;

    // The element status EndedElement gives while blocks still run.
    static constexpr int kNotEnded = -1;
    // What MergeCheckError gives when a quit cut the merge or check short.
    static constexpr int kCutShort = -1;

    struct Ending
    {
        int status = kNotEnded;
        int error = 0;
    };

    // Whether the pending element (its status, its error, its blocks) has
    // ended, and with which status and error.
    static Ending EndedElement(int status, int error, const QList<TransferBlockInfo> &blocks);
    // The error an ended element's merge and check leave: 0 when it is
    // finished; mergeError is the failed merge's own code.
    static int MergeCheckError(bool merged, bool verified, bool quit, int mergeError);

    // The block's status once its thread has prepared the element: failed or
    // finished when the element was settled already, else running on.
    static int BlockStatusFromElement(int elementStatus);
    // Whether the element has failed or finished for every block of it.
    static bool IsElementSettled(int elementStatus);
    // The status a block thread leaves at its end.
    static int BlockEndStatus(int error, bool elementFinished, bool quit);
    static void FailBlock(TransferBlockInfo *block, int error);
    // A block about to run again: one held whole from an earlier run stays finished.
    static void RestartBlock(TransferBlockInfo *block, bool whole);
    // The error of a failed request, from the network error code.
    static int RequestError(int networkError);

    // A failed element as its retry is decided. Named fields, built from the
    // element, so that two of the values cannot swap places unseen.
    struct Failure
    {
        int error = 0;
        int errorcode = 0;
        int retrycount = 0;
        int direction = 0;

        static Failure Of(const TransferElementInfo &element, int direction);
    };
    // Retry or give up a failed element.
    static bool IsRetried(const Failure &failure);
    // What moved an element's bytes on. Retries count only attempts without
    // progress: bytes written to a block file, or a part object storage
    // confirmed; a part's bytes sent without that confirmation are not kept.
    enum class Progress { BytesRead, PartSent, PartConfirmed };
    static int RetriesAfter(Progress progress, int retrycount);
    // The retries a completion refused for its digest counts: the refusals
    // so far, whatever the parts did between them.
    static int RetriesAfterRefusal(int retrycount, int refusedBefore);

    // How a retried element is started again.
    enum class Restart {
        Network,    // as it stands
        Address,    // a download asks its address again
        Review,     // after the service's review
        KeepBlocks, // a download merges again from its block files
        Afresh      // an upload asks the broker again, without blocks
    };
    struct RetryStep
    {
        Restart restart = Restart::Network;
        int pauseMs = 0;
        const char *line = "";
    };
    static RetryStep RetryStepFor(const Failure &failure);
    // The element as the retry queues it: unfinished and without its error.
    static void ClearForRetry(TransferElementInfo *element);
    // A finished element carries no error.
    static void Finish(TransferElementInfo *element);
    static void Fail(TransferElementInfo *element, int error);
    // Failed by a stop: the stop is not the file's fault, so the error it
    // had stays as it was.
    static void FailStopped(TransferElementInfo *element);

    // The task's status when its manager ends.
    static int
    TaskEndStatus(int type, bool queueEmpty, int finished, int failed, int pending, int subfiles);
    // The task's error then: a stopped task without its own shows its first
    // failed file's.
    static int TaskEndError(int status, int taskError, int firstFailedError);
    // The finished status of a task of this kind: a folder's (type 0) or a file's.
    static int TaskFinishedStatus(int type);
    static bool IsTaskFinished(int status);
    // Neither stopped nor finished.
    static bool IsTaskActive(int status);
    // The status a task takes when requested is set: a stop that read the
    // task before its manager finished it comes too late.
    static int TaskStatusAfter(int current, int requested);
    // A task that was waiting or running when the program ended comes back stopped.
    static int TaskStatusOnLoad(int stored);
    // Whether ▶ makes a task of that stored status waiting again; stopped:
    // the user's stop stands. A run that had not seen the stop yet may have
    // marked the task transferring after it, and ends as stopped later.
    static bool IsTaskReadied(int stored, bool stopped);
};
