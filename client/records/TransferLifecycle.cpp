/*
 * Decides how blocks, elements and tasks of a transfer end and which failures are tried again,
 * keeping no state of its own. EndedElement folds the results of the blocks into one ending for
 * their element. A failed element is condensed into a Failure, which IsRetried accepts or refuses
 * and RetryStepFor turns into a kind of restart, a delay and a log line. The Failure must be taken
 * before ClearForRetry, which wipes the error fields it copies.
 */
#include "TransferLifecycle.h"

#include "TransferBlockInfo.h"
#include "TransferCodes.h"
#include "TransferElementInfo.h"

#include <QtGlobal>

namespace {
constexpr int kRetryStepMs = 5000;
constexpr int kReviewStepMs = 10000;
constexpr int kMergeStepMs = 500;
} // namespace

TransferLifecycle::Ending
TransferLifecycle::EndedElement(int status, int error, const QList<TransferBlockInfo> &blocks)
{
    // An element that is already settled keeps its status and error, whatever its blocks say.
    if (status == ELEMENT_STATUS_FINISHED || status == ELEMENT_STATUS_FAILED)
        return {status, error};
    int finished = 0;
    int failed = 0;
    int combined = TRANSFER_ERROR_NONE;
    for (const TransferBlockInfo &block : blocks) {
        finished += block.status == BLOCK_STATUS_FINISHED ? 1 : 0;
        if (block.status == BLOCK_STATUS_FAILED) {
            ++failed;
            // Errors are merged as bits: blocks failing with 0x8 and 0x1000 give 0x1008, a value
            // for which IsRetried has no case.
            combined |= block.error;
        }
    }
    // Blocks that all ended, some failed, fail the element: nothing would
    // ever hand it back otherwise.
    if (blocks.isEmpty() || finished + failed != blocks.size())
        return {kNotEnded, TRANSFER_ERROR_NONE};
    if (failed == 0)
        return {ELEMENT_STATUS_FINISHED, error};
    // An error set on the element itself takes precedence over those of its blocks.
    return {ELEMENT_STATUS_FAILED, error != TRANSFER_ERROR_NONE ? error : combined};
}

int TransferLifecycle::MergeCheckError(bool merged, bool verified, bool quit, int mergeError)
{
    // Success is tested before quit, so a merge that was completed and verified counts even when a
    // stop arrives meanwhile.
    if (merged && verified)
        return TRANSFER_ERROR_NONE;
    // Cut short, not failed: the block files (or the merged file) stay for the next run.
    if (quit)
        return kCutShort;
    // A merged file that fails verification is an integrity error; mergeError is used only when
    // the merge itself did not succeed.
    return merged ? TRANSFER_ERROR_INTEGRITY : mergeError;
}

int TransferLifecycle::BlockStatusFromElement(int elementStatus)
{
    if (elementStatus == ELEMENT_STATUS_FAILED)
        return BLOCK_STATUS_FAILED;
    if (elementStatus == ELEMENT_STATUS_FINISHED)
        return BLOCK_STATUS_FINISHED;
    return BLOCK_STATUS_RUNNING;
}

bool TransferLifecycle::IsElementSettled(int elementStatus)
{
    return elementStatus == ELEMENT_STATUS_FAILED || elementStatus == ELEMENT_STATUS_FINISHED;
}

int TransferLifecycle::BlockEndStatus(int error, bool elementFinished, bool quit)
{
    // On quit the error passed in is ignored, and the state of the element alone decides.
    if (quit)
        return elementFinished ? BLOCK_STATUS_FINISHED : BLOCK_STATUS_FAILED;
    return error != TRANSFER_ERROR_NONE ? BLOCK_STATUS_FAILED : BLOCK_STATUS_FINISHED;
}

void TransferLifecycle::FailBlock(TransferBlockInfo *block, int error)
{
    block->status = BLOCK_STATUS_FAILED;
    block->error = error;
}

void TransferLifecycle::RestartBlock(TransferBlockInfo *block, bool whole)
{
    block->status = whole ? BLOCK_STATUS_FINISHED : BLOCK_STATUS_NOT_STARTED;
    block->error = TRANSFER_ERROR_NONE;
}

// Expects the code of a failed request: 0, Qt's NoError, would also come out as a network error.
// 203, content not found, gives TRANSFER_ERROR_TRANSFER.
int TransferLifecycle::RequestError(int networkError)
{
    // Below 200: connection, name lookup, time-out, TLS and proxy failures.
    return networkError < 200 ? TRANSFER_ERROR_NETWORK : TRANSFER_ERROR_TRANSFER;
}

TransferLifecycle::Failure TransferLifecycle::Failure::Of(const TransferElementInfo &element,
                                                          int direction)
{
    Failure failure;
    failure.error = element.error;
    failure.errorcode = element.errorcode;
    failure.retrycount = element.retrycount;
    failure.direction = direction;
    return failure;
}

bool TransferLifecycle::IsRetried(const Failure &failure)
{
    // The limit comes first, so it holds for every kind of error below.
    if (failure.retrycount >= kMaxRetries)
        return false;
    switch (failure.error) {
    case TRANSFER_ERROR_NETWORK:
    case TRANSFER_ERROR_SEGMENT_TRANSFER: // a block that fell short
    case TRANSFER_ERROR_MERGE:
        return true;
    case TRANSFER_ERROR_NO_PARAMETERS:
    case TRANSFER_ERROR_IN_REVIEW:
        // With an errorcode the service has refused the request outright, and it is not repeated.
        return failure.errorcode == 0;
    case TRANSFER_ERROR_TRANSFER:
        // An upload object storage forgot is started anew, not given up.
        return failure.direction == TRANSFER_DOWNLOAD || failure.errorcode == UPLOAD_ERRORCODE_GONE;
    default:
        return false;
    }
}

int TransferLifecycle::RetriesAfter(Progress progress, int retrycount)
{
    // Only PartSent keeps the count; any other progress starts it again at 0.
    return progress == Progress::PartSent ? retrycount : 0;
}

int TransferLifecycle::RetriesAfterRefusal(int retrycount, int refusedBefore)
{
    // The larger count wins, so a refusal cannot lower it: 0 now and 2 before give 2.
    return qMax(retrycount, refusedBefore);
}

TransferLifecycle::RetryStep TransferLifecycle::RetryStepFor(const Failure &failure)
{
    const int error = failure.error;
    // Delays grow with each turn: for a network failure, retrycount 0 waits 5000 ms and retrycount
    // 1 waits 10000 ms.
    const int turn = failure.retrycount + 1;
    const bool gone
        = error == TRANSFER_ERROR_TRANSFER && failure.errorcode == UPLOAD_ERRORCODE_GONE;
    // Taking download merges out here leaves only uploads for the merge error in the next branch,
    // which starts afresh instead of keeping blocks.
    if (error == TRANSFER_ERROR_MERGE && failure.direction == TRANSFER_DOWNLOAD)
        return {Restart::KeepBlocks, turn * kMergeStepMs, "because of merging failed, retry:%d"};
    if (error == TRANSFER_ERROR_MERGE || gone) {
        const char *line = "because of merging failed, retry:%d";
        if (gone)
            line = "because of a forgotten upload, retry:%d";
        else if (failure.errorcode == UPLOAD_ERRORCODE_RESIZED)
            line = "because of a resized file, retry:%d";
        return {Restart::Afresh, turn * kMergeStepMs, line};
    }
    if (error == TRANSFER_ERROR_TRANSFER) {
        return {
            Restart::Address, turn * kRetryStepMs, "download because of server failed, retry:%d"};
    }
    if (error == TRANSFER_ERROR_IN_REVIEW)
        return {Restart::Review, turn * kReviewStepMs, "because of file review, retry:%d"};
    // This also catches errors that IsRetried refuses, so a step means something only after
    // IsRetried has said yes.
    return {Restart::Network, turn * kRetryStepMs, "because of net failed, retry:%d"};
}

void TransferLifecycle::ClearForRetry(TransferElementInfo *element)
{
    element->status = ELEMENT_STATUS_RETRY_SCHEDULED;
    element->error = TRANSFER_ERROR_NONE;
    // IsRetried and RetryStepFor read errorcode together with error, so a stale code must not
    // carry over into the next failure.
    element->errorcode = 0;
}

void TransferLifecycle::Finish(TransferElementInfo *element)
{
    element->status = ELEMENT_STATUS_FINISHED;
    element->error = TRANSFER_ERROR_NONE;
}

void TransferLifecycle::Fail(TransferElementInfo *element, int error)
{
    element->status = ELEMENT_STATUS_FAILED;
    element->error = error;
}

void TransferLifecycle::FailStopped(TransferElementInfo *element)
{
    // Unlike Fail, this leaves the error as it was, so a cause recorded earlier is kept.
    element->status = ELEMENT_STATUS_FAILED;
}

int TransferLifecycle::TaskEndStatus(
    int type, bool queueEmpty, int finished, int failed, int pending, int subfiles)
{
    // All four conditions must hold: with 3 subfiles, 3 finished and an empty queue the task is
    // finished, but one failed or pending element makes it stopped.
    if (queueEmpty && failed == 0 && pending == 0 && finished >= subfiles)
        return TaskFinishedStatus(type);
    return TASK_STATUS_STOPPED;
}

int TransferLifecycle::TaskEndError(int status, int taskError, int firstFailedError)
{
    // An element's error is borrowed only for a stopped task that has none itself; a finished task
    // never takes one.
    if (status == TASK_STATUS_STOPPED && taskError == TRANSFER_ERROR_NONE)
        return firstFailedError;
    return taskError;
}

int TransferLifecycle::TaskFinishedStatus(int type)
{
    return type == 0 ? TASK_STATUS_FOLDER_FINISHED : TASK_STATUS_FILE_FINISHED;
}

bool TransferLifecycle::IsTaskFinished(int status)
{
    return status == TASK_STATUS_FILE_FINISHED || status == TASK_STATUS_FOLDER_FINISHED;
}

bool TransferLifecycle::IsTaskActive(int status)
{
    // Activity is defined by exclusion, so a newly added status counts as active unless it is
    // handled here.
    return status != TASK_STATUS_STOPPED && !IsTaskFinished(status);
}

int TransferLifecycle::TaskStatusAfter(int current, int requested)
{
    // A stop that arrives late cannot undo a finished task, while any other request replaces the
    // finished status.
    return IsTaskFinished(current) && requested == TASK_STATUS_STOPPED ? current : requested;
}

int TransferLifecycle::TaskStatusOnLoad(int stored)
{
    // Whatever was under way when the status was stored comes back as stopped; only finished tasks
    // keep theirs.
    return IsTaskFinished(stored) ? stored : TASK_STATUS_STOPPED;
}

bool TransferLifecycle::IsTaskReadied(int stored, bool stopped)
{
    // A stored transferring status counts only together with the stopped flag; without it, the
    // task must be stored as stopped.
    return stored == TASK_STATUS_STOPPED || (stopped && stored == TASK_STATUS_TRANSFERRING);
}
