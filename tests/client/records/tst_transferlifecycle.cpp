/*
 * Checks the decisions that TransferLifecycle takes about a transfer: when the blocks end their
 * element, whether and how a failed element is tried again, how a task ends, and which task status
 * survives a stop or a reload. The calls are static and work on plain values, so no thread, socket
 * or file takes part. Rules build on each other: request errors become block errors, block errors
 * end an element, the element's failure picks the retry, and the files' results end the task. Each
 * table-driven test reads named rows from the slot with the same name ending in _data.
 */
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "testing/support/TestMain.h"

#include <QNetworkReply>

// "(issue N mend)" in a row's name marks a design decision of the engine made
// in issue N, for the reason given there; "(open point)" marks a decision the
// engine's design takes for a case nothing else settles.
namespace {
using Lifecycle = TransferLifecycle;

// Qt Test checks that a value streamed into a row has exactly the type of its column, and these
// int constants meet that for the direction columns.
constexpr int kDownload = TRANSFER_DOWNLOAD;
constexpr int kUpload = TRANSFER_UPLOAD;
// A service code that makes an otherwise retried failure final, as the retry rows show.
constexpr int kServiceCode = 403;

// Blocks by status, each failed one with its error from errors (in order).
QList<TransferBlockInfo> Blocks(const QList<int> &statuses, const QList<int> &errors = {})
{
    QList<TransferBlockInfo> blocks;
    // Counts failed blocks only, not all blocks. Statuses finished, failed with one error
    // therefore give that error to block 1.
    int failed = 0;
    for (int status : statuses) {
        TransferBlockInfo block;
        // The size before the append is the index of this block, so numbers run from 0 without
        // gaps.
        block.blockno = blocks.size();
        block.status = status;
        // Once the errors run out, further failed blocks keep the default error of a new block.
        if (status == BLOCK_STATUS_FAILED && failed < errors.size())
            block.error = errors.at(failed++);
        blocks.append(block);
    }
    return blocks;
}

// The failure read from an element, as the manager reads it.
Lifecycle::Failure FailureOf(int error, int errorcode, int retries, int direction)
{
    // Sets only the fields that vary between rows; the direction is passed beside the element.
    TransferElementInfo element;
    element.error = error;
    element.errorcode = errorcode;
    element.retrycount = retries;
    return Lifecycle::Failure::Of(element, direction);
}
} // namespace

class TestTransferLifecycle : public QObject
{
    Q_OBJECT

private slots:
    // The element's own finished or failed status decides first. Otherwise its blocks decide, and
    // only once none of them is idle or running.
    void endedElement_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<int>>("blocks");
        QTest::addColumn<QList<int>>("blockErrors");
        QTest::addColumn<int>("endStatus");
        QTest::addColumn<int>("endError");
        // Short int names keep the rows readable and fit the int columns and lists.
        const int done = BLOCK_STATUS_FINISHED;
        const int failed = BLOCK_STATUS_FAILED;
        const int running = BLOCK_STATUS_RUNNING;
        const int idle = BLOCK_STATUS_NOT_STARTED;
        const int ended = Lifecycle::kNotEnded;
        // The running block would mean "not ended", but the element's own finished status is
        // looked at first.
        QTest::newRow("finished by its block thread, blocks aside")
            << ELEMENT_STATUS_FINISHED << 0 << QList<int>{running} << QList<int>{}
            << ELEMENT_STATUS_FINISHED << 0;
        // No block ran, so the idle blocks must not keep the element open or hide its error.
        QTest::newRow("failed before a block ran keeps its error")
            << ELEMENT_STATUS_FAILED << TRANSFER_ERROR_NO_PARAMETERS << QList<int>{idle, idle}
            << QList<int>{} << ELEMENT_STATUS_FAILED << TRANSFER_ERROR_NO_PARAMETERS;
        // An empty list must not pass for "all blocks finished", or an element would end before
        // its blocks were planned.
        QTest::newRow("no blocks yet")
            << ELEMENT_STATUS_RESET << 0 << QList<int>{} << QList<int>{} << ended << 0;
        QTest::newRow("its one block finished") << ELEMENT_STATUS_RESET << 0 << QList<int>{done}
                                                << QList<int>{} << ELEMENT_STATUS_FINISHED << 0;
        QTest::newRow("both blocks finished after a retry")
            << ELEMENT_STATUS_RETRY_SCHEDULED << 0 << QList<int>{done, done} << QList<int>{}
            << ELEMENT_STATUS_FINISHED << 0;
        // Errors are bit flags joined with OR, so the result names both causes. A joined value is
        // no longer equal to either single error, which matters for the retry rule.
        QTest::newRow("both blocks failed: their errors joined")
            << ELEMENT_STATUS_RESET << 0 << QList<int>{failed, failed}
            << QList<int>{TRANSFER_ERROR_NETWORK, TRANSFER_ERROR_TRANSFER} << ELEMENT_STATUS_FAILED
            << (TRANSFER_ERROR_NETWORK | TRANSFER_ERROR_TRANSFER);
        // An error already set on the element replaces the joined block errors instead of being
        // added to them.
        QTest::newRow("blocks failed, the element's own error wins")
            << ELEMENT_STATUS_RESET << TRANSFER_ERROR_FILE_OPEN << QList<int>{failed, failed}
            << QList<int>{TRANSFER_ERROR_NETWORK, TRANSFER_ERROR_NETWORK} << ELEMENT_STATUS_FAILED
            << TRANSFER_ERROR_FILE_OPEN;
        QTest::newRow("one block finished, one still running")
            << ELEMENT_STATUS_RESET << 0 << QList<int>{done, running} << QList<int>{} << ended << 0;
        // A failure alone does not end the element: the idle block may still run, and ending now
        // would leave it working for an element already given up.
        QTest::newRow("one block failed, one not started yet")
            << ELEMENT_STATUS_RESET << 0 << QList<int>{failed, idle}
            << QList<int>{TRANSFER_ERROR_NETWORK} << ended << 0;
        // Once all blocks have settled, one failure is enough; the finished block does not
        // outweigh it.
        QTest::newRow("one block finished, one failed: failed (issue 66 mend)")
            << ELEMENT_STATUS_RESET << 0 << QList<int>{done, failed}
            << QList<int>{TRANSFER_ERROR_SEGMENT_TRANSFER} << ELEMENT_STATUS_FAILED
            << TRANSFER_ERROR_SEGMENT_TRANSFER;
    }

    void endedElement()
    {
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QList<int>, blocks);
        QFETCH(QList<int>, blockErrors);
        QFETCH(int, endStatus);
        QFETCH(int, endError);
        const Lifecycle::Ending ending
            = Lifecycle::EndedElement(status, error, Blocks(blocks, blockErrors));
        QCOMPARE(ending.status, endStatus);
        // The error has meaning for a failed ending only, so the 0 in the other rows is a filler
        // that is not compared.
        if (endStatus == ELEMENT_STATUS_FAILED)
            QCOMPARE(ending.error, endError);
    }

    // Success is looked at first, then a quit, and only then a failure of the merge or the check.
    void mergeCheck_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<int>("mergeError");
        QTest::addColumn<int>("error");
        QTest::newRow("merged and verified") << true << true << false << TRANSFER_ERROR_MERGE << 0;
        QTest::newRow("merge failed")
            << false << false << false << TRANSFER_ERROR_MERGE << TRANSFER_ERROR_MERGE;
        // The caller passes in the error for a failed merge, so causes other than the merge itself
        // keep their own code.
        QTest::newRow("completion without the broker's parameters (issue 80 mend)")
            << false << false << false << TRANSFER_ERROR_NO_PARAMETERS
            << TRANSFER_ERROR_NO_PARAMETERS;
        // Once merged, the passed merge error no longer counts; a failed check has its own error.
        QTest::newRow("check failed")
            << true << false << false << TRANSFER_ERROR_MERGE << TRANSFER_ERROR_INTEGRITY;
        // A quit makes the result neither success nor failure. Reporting the merge error here
        // would record a failure that never happened.
        QTest::newRow("merge cut short by a quit stays pending (issue 66 mend)")
            << false << false << true << TRANSFER_ERROR_MERGE << Lifecycle::kCutShort;
        QTest::newRow("check cut short by a quit stays pending (issue 66 mend)")
            << true << false << true << TRANSFER_ERROR_MERGE << Lifecycle::kCutShort;
        // Both steps had already passed, so the quit comes too late to change the result.
        QTest::newRow("a quit after both passed")
            << true << true << true << TRANSFER_ERROR_MERGE << 0;
    }

    void mergeCheck()
    {
        QFETCH(bool, merged);
        QFETCH(bool, verified);
        QFETCH(bool, quit);
        QFETCH(int, mergeError);
        QFETCH(int, error);
        QCOMPARE(Lifecycle::MergeCheckError(merged, verified, quit, mergeError), error);
    }

    // Covers what a block takes over from its element: a settled element gives the block its own
    // end status, any other lets the block run.
    void blockFromElement_data()
    {
        QTest::addColumn<int>("elementStatus");
        QTest::addColumn<int>("blockStatus");
        QTest::addColumn<bool>("settled");
        QTest::newRow("block 0 failed the element")
            << ELEMENT_STATUS_FAILED << BLOCK_STATUS_FAILED << true;
        QTest::newRow("quick upload finished the element")
            << ELEMENT_STATUS_FINISHED << BLOCK_STATUS_FINISHED << true;
        QTest::newRow("reset for this run: the block runs")
            << ELEMENT_STATUS_RESET << BLOCK_STATUS_RUNNING << false;
        // A scheduled retry counts as unsettled just like a reset; if it did not, the new run
        // would stop at its first block.
        QTest::newRow("queued again by a retry: the block runs")
            << ELEMENT_STATUS_RETRY_SCHEDULED << BLOCK_STATUS_RUNNING << false;
    }

    void blockFromElement()
    {
        QFETCH(int, elementStatus);
        QFETCH(int, blockStatus);
        QFETCH(bool, settled);
        QCOMPARE(Lifecycle::BlockStatusFromElement(elementStatus), blockStatus);
        // Both functions are checked on the same row because they have to agree: an element is
        // settled exactly when its block is not to run.
        QCOMPARE(Lifecycle::IsElementSettled(elementStatus), settled);
    }

    void blockEnd_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("elementFinished");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<int>("status");
        QTest::newRow("every segment moved") << 0 << false << false << BLOCK_STATUS_FINISHED;
        QTest::newRow("a segment failed")
            << TRANSFER_ERROR_NETWORK << false << false << BLOCK_STATUS_FAILED;
        QTest::newRow("single block merged and checked")
            << 0 << true << false << BLOCK_STATUS_FINISHED;
        // There is no error, yet the block counts as failed, since a quit may have left segments
        // unmoved and "finished" would claim they are there.
        QTest::newRow("quit before the element was whole")
            << 0 << false << true << BLOCK_STATUS_FAILED;
        // When this thread has already finished the element, the quit no longer matters. Marking
        // the block failed would contradict a finished element.
        QTest::newRow("quit after this thread finished the element")
            << 0 << true << true << BLOCK_STATUS_FINISHED;
    }

    void blockEnd()
    {
        QFETCH(int, error);
        QFETCH(bool, elementFinished);
        QFETCH(bool, quit);
        QFETCH(int, status);
        QCOMPARE(Lifecycle::BlockEndStatus(error, elementFinished, quit), status);
    }

    void blockRestart()
    {
        TransferBlockInfo block = Blocks({BLOCK_STATUS_FAILED}, {TRANSFER_ERROR_NETWORK}).first();
        // With false the block goes back to the start; with true, further down, it goes straight
        // to finished. Both clear the old error, which would otherwise be joined into the
        // element's next failure.
        Lifecycle::RestartBlock(&block, false);
        QCOMPARE(block.status, BLOCK_STATUS_NOT_STARTED);
        QCOMPARE(block.error, TRANSFER_ERROR_NONE);
        // Fails the block again so that the second restart also has a status and an error to
        // replace.
        Lifecycle::FailBlock(&block, TRANSFER_ERROR_TRANSFER);
        QCOMPARE(block.status, BLOCK_STATUS_FAILED);
        Lifecycle::RestartBlock(&block, true);
        QCOMPARE(block.status, BLOCK_STATUS_FINISHED);
        QCOMPARE(block.error, TRANSFER_ERROR_NONE);
    }

    // Sorts Qt's reply codes into two groups: connection, time-out and proxy trouble is a network
    // error, while an answer that reports failure is a transfer error. The split decides about
    // retries, since a plain transfer error is not retried for uploads.
    void requestError_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("error");
        // The enum values are cast because the column holds int.
        QTest::newRow("connection refused")
            << int(QNetworkReply::ConnectionRefusedError) << TRANSFER_ERROR_NETWORK;
        QTest::newRow("time-out") << int(QNetworkReply::TimeoutError) << TRANSFER_ERROR_NETWORK;
        QTest::newRow("proxy failure")
            << int(QNetworkReply::ProxyConnectionRefusedError) << TRANSFER_ERROR_NETWORK;
        QTest::newRow("content not found")
            << int(QNetworkReply::ContentNotFoundError) << TRANSFER_ERROR_TRANSFER;
        QTest::newRow("server error")
            << int(QNetworkReply::InternalServerError) << TRANSFER_ERROR_TRANSFER;
        QTest::newRow("protocol failure")
            << int(QNetworkReply::ProtocolFailure) << TRANSFER_ERROR_TRANSFER;
    }

    void requestError()
    {
        QFETCH(int, code);
        QFETCH(int, error);
        QCOMPARE(Lifecycle::RequestError(code), error);
    }

    // A failure is retried depending on its error, the service code, the direction and the retries
    // already made, with three as the limit.
    void retry_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("errorcode");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("retried");
        QTest::newRow("network, first failure")
            << TRANSFER_ERROR_NETWORK << 0 << 0 << kDownload << true;
        // The count is of retries already made, so 2 still allows the third one and 3, in the next
        // row, allows none.
        QTest::newRow("network, third retry")
            << TRANSFER_ERROR_NETWORK << 0 << 2 << kUpload << true;
        QTest::newRow("network, after three retries")
            << TRANSFER_ERROR_NETWORK << 0 << 3 << kDownload << false;
        QTest::newRow("no parameters, no service code")
            << TRANSFER_ERROR_NO_PARAMETERS << 0 << 0 << kDownload << true;
        // Same error as the row before, but a code from the service means that it has refused, and
        // asking again would not help.
        QTest::newRow("no parameters, refused by the service")
            << TRANSFER_ERROR_NO_PARAMETERS << kServiceCode << 0 << kDownload << false;
        QTest::newRow("in review") << TRANSFER_ERROR_IN_REVIEW << 0 << 1 << kUpload << true;
        QTest::newRow("in review, refused by the service")
            << TRANSFER_ERROR_IN_REVIEW << 414 << 0 << kUpload << false;
        QTest::newRow("download server failure")
            << TRANSFER_ERROR_TRANSFER << 0 << 0 << kDownload << true;
        QTest::newRow("download server failure, after three retries")
            << TRANSFER_ERROR_TRANSFER << 0 << 3 << kDownload << false;
        // Direction alone makes the difference to the download rows above: the same error is
        // retried there and final here.
        QTest::newRow("upload server failure")
            << TRANSFER_ERROR_TRANSFER << 0 << 0 << kUpload << false;
        // This one code lifts the rule that an upload's transfer error is final, because the
        // upload can be started anew.
        QTest::newRow("upload object storage forgot (issue 66 mend)")
            << TRANSFER_ERROR_TRANSFER << UPLOAD_ERRORCODE_GONE << 0 << kUpload << true;
        QTest::newRow("download merge failure (open point)")
            << TRANSFER_ERROR_MERGE << 0 << 0 << kDownload << true;
        QTest::newRow("upload completion refused for its digest (open point)")
            << TRANSFER_ERROR_MERGE << UPLOAD_ERRORCODE_DIGEST << 2 << kUpload << true;
        QTest::newRow("digest refused after three retries")
            << TRANSFER_ERROR_MERGE << UPLOAD_ERRORCODE_DIGEST << 3 << kUpload << false;
        QTest::newRow("upload file resized while it uploads")
            << TRANSFER_ERROR_MERGE << UPLOAD_ERRORCODE_RESIZED << 2 << kUpload << true;
        QTest::newRow("block fell short (issue 32 mend)")
            << TRANSFER_ERROR_SEGMENT_TRANSFER << 0 << 0 << kDownload << true;
        // This error and the ones up to the failed file write are final from the start: no retry
        // has been used yet, and still none is allowed.
        QTest::newRow("check failed") << TRANSFER_ERROR_INTEGRITY << 0 << 0 << kDownload << false;
        QTest::newRow("over 5 GiB without membership")
            << TRANSFER_ERROR_OVER_5G << 0 << 0 << kUpload << false;
        QTest::newRow("no space") << TRANSFER_ERROR_NO_SPACE << 0 << 0 << kDownload << false;
        QTest::newRow("over the size limit")
            << TRANSFER_ERROR_SIZE_LIMIT << 0 << 0 << kUpload << false;
        QTest::newRow("file write failed")
            << TRANSFER_ERROR_FILE_WRITE << 0 << 0 << kDownload << false;
        // The error is compared as a whole, not bit by bit. Either error alone would be retried
        // for a download, but the joined value matches no retried error.
        QTest::newRow("network and server joined by two blocks")
            << (TRANSFER_ERROR_NETWORK | TRANSFER_ERROR_TRANSFER) << 0 << 0 << kDownload << false;
    }

    void retry()
    {
        QFETCH(int, error);
        QFETCH(int, errorcode);
        QFETCH(int, retries);
        QFETCH(int, direction);
        QFETCH(bool, retried);
        QCOMPARE(Lifecycle::IsRetried(FailureOf(error, errorcode, retries, direction)), retried);
    }

    // Real progress sets the retry count back to 0, so the limit of three applies to failures in a
    // row and a long transfer can survive many separate ones.
    void progress_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("after");
        QTest::newRow("bytes written to a block file")
            << int(Lifecycle::Progress::BytesRead) << 2 << 0;
        QTest::newRow("a part confirmed by its ETag")
            << int(Lifecycle::Progress::PartConfirmed) << 3 << 0;
        // Sending proves nothing until the part is confirmed, so the count stays at 2. Resetting
        // here would let a part that is refused each time be sent without end.
        QTest::newRow("a part sent, not confirmed (issue 80 mend)")
            << int(Lifecycle::Progress::PartSent) << 2 << 2;
        QTest::newRow("nothing to restart") << int(Lifecycle::Progress::BytesRead) << 0 << 0;
    }

    void progress()
    {
        QFETCH(int, progress);
        QFETCH(int, retries);
        QFETCH(int, after);
        QCOMPARE(Lifecycle::RetriesAfter(Lifecycle::Progress(progress), retries), after);
    }

    // The count that decides is the larger of the retries and the earlier refusals.
    void refusal_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("refusedBefore");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("retried");
        QTest::newRow("first refusal") << 0 << 0 << 0 << true;
        // Confirmed parts have set the retries back to 0, but two refusals are remembered: max(0,
        // 2) = 2, which leaves one more try.
        QTest::newRow("parts confirmed since the last refusal (issue 88 mend)")
            << 0 << 2 << 2 << true;
        // max(0, 3) = 3 reaches the limit. Judged by retries alone, an upload that confirms its
        // parts and is then refused would start over for ever.
        QTest::newRow("fourth refusal despite progress (issue 88 mend)") << 0 << 3 << 3 << false;
        // The larger number is taken, not the sum: 3 and 1 give 3.
        QTest::newRow("more retries than refusals") << 3 << 1 << 3 << false;
    }

    void refusal()
    {
        QFETCH(int, retries);
        QFETCH(int, refusedBefore);
        QFETCH(int, counted);
        QFETCH(bool, retried);
        const int seen = Lifecycle::RetriesAfterRefusal(retries, refusedBefore);
        QCOMPARE(seen, counted);
        // Feeds the count into the real retry rule, so the test also covers how the two functions
        // work together.
        QCOMPARE(Lifecycle::IsRetried(
                     FailureOf(TRANSFER_ERROR_MERGE, UPLOAD_ERRORCODE_DIGEST, seen, kUpload)),
                 retried);
    }

    void retryStep_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("errorcode");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("restart");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QString>("line");
        // The "%d" stays in the expected text because the step carries the unfilled format string;
        // the retry number is not part of it.
        const QString net = QStringLiteral("because of net failed, retry:%d");
        const QString merging = QStringLiteral("because of merging failed, retry:%d");
        QTest::newRow("network, first retry") << TRANSFER_ERROR_NETWORK << 0 << 0 << kDownload
                                              << int(Lifecycle::Restart::Network) << 5000 << net;
        // The pause grows by 5000 ms with each retry made: 5000 x (2 + 1) = 15000, against 5000
        // for the first.
        QTest::newRow("network, third retry") << TRANSFER_ERROR_NETWORK << 0 << 2 << kUpload
                                              << int(Lifecycle::Restart::Network) << 15000 << net;
        QTest::newRow("no parameters") << TRANSFER_ERROR_NO_PARAMETERS << 0 << 1 << kDownload
                                       << int(Lifecycle::Restart::Network) << 10000 << net;
        // The wait equals that of a first network retry, but the restart differs: the download
        // address has to be asked for again.
        QTest::newRow("download server failure asks the address again")
            << TRANSFER_ERROR_TRANSFER << 0 << 0 << kDownload << int(Lifecycle::Restart::Address)
            << 5000 << QStringLiteral("download because of server failed, retry:%d");
        // At one retry made this waits 20000 ms, twice as long as the network kind of failure in
        // the "no parameters" row.
        QTest::newRow("in review")
            << TRANSFER_ERROR_IN_REVIEW << 0 << 1 << kUpload << int(Lifecycle::Restart::Review)
            << 20000 << QStringLiteral("because of file review, retry:%d");
        // Merging again needs only the block files already on disk, so they are kept and the pause
        // is short.
        QTest::newRow("download merge keeps its block files (open point)")
            << TRANSFER_ERROR_MERGE << 0 << 0 << kDownload << int(Lifecycle::Restart::KeepBlocks)
            << 500 << merging;
        // The same error in the other direction starts afresh instead of keeping blocks. The pause
        // grows here too: 500 x (1 + 1) = 1000.
        QTest::newRow("upload merge asks the broker again (open point)")
            << TRANSFER_ERROR_MERGE << UPLOAD_ERRORCODE_DIGEST << 1 << kUpload
            << int(Lifecycle::Restart::Afresh) << 1000 << merging;
        QTest::newRow("upload object storage forgot starts afresh (issue 66 mend)")
            << TRANSFER_ERROR_TRANSFER << UPLOAD_ERRORCODE_GONE << 0 << kUpload
            << int(Lifecycle::Restart::Afresh) << 500
            << QStringLiteral("because of a forgotten upload, retry:%d");
        // Shares its error with the refused digest; the error code is what selects the different
        // log line.
        QTest::newRow("upload file resized is planned again")
            << TRANSFER_ERROR_MERGE << UPLOAD_ERRORCODE_RESIZED << 0 << kUpload
            << int(Lifecycle::Restart::Afresh) << 500
            << QStringLiteral("because of a resized file, retry:%d");
        // A block that fell short is handled like a network failure, with the same restart, pause
        // and line.
        QTest::newRow("block fell short (issue 32 mend)")
            << TRANSFER_ERROR_SEGMENT_TRANSFER << 0 << 0 << kDownload
            << int(Lifecycle::Restart::Network) << 5000 << net;
    }

    void retryStep()
    {
        QFETCH(int, error);
        QFETCH(int, errorcode);
        QFETCH(int, retries);
        QFETCH(int, direction);
        QFETCH(int, restart);
        QFETCH(int, pauseMs);
        QFETCH(QString, line);
        const Lifecycle::RetryStep step
            = Lifecycle::RetryStepFor(FailureOf(error, errorcode, retries, direction));
        // The restart kind travels through the table as an int, so the enum is cast back for the
        // comparison.
        QCOMPARE(int(step.restart), restart);
        QCOMPARE(step.pauseMs, pauseMs);
        QCOMPARE(QString::fromLatin1(step.line), line);
    }

    void retryClearsTheFailure()
    {
        TransferElementInfo element;
        // Set beforehand to show that clearing the failure does not give the element a fresh set
        // of retries.
        element.retrycount = 2;
        element.downloadurl = QStringLiteral("http://127.0.0.1/file");
        Lifecycle::Fail(&element, TRANSFER_ERROR_IN_REVIEW);
        // Set after Fail, so that the 0 checked below can only come from ClearForRetry.
        element.errorcode = kServiceCode;
        QCOMPARE(element.status, ELEMENT_STATUS_FAILED);
        QCOMPARE(element.error, TRANSFER_ERROR_IN_REVIEW);
        // The error has to go as well as the status: EndedElement prefers the element's own error,
        // so an old one would hide the cause of the next failure.
        Lifecycle::ClearForRetry(&element);
        QCOMPARE(element.status, ELEMENT_STATUS_RETRY_SCHEDULED);
        QCOMPARE(element.error, TRANSFER_ERROR_NONE);
        QCOMPARE(element.errorcode, 0);
        // The count and the address are the retry's own business.
        QCOMPARE(element.retrycount, 2);
        QCOMPARE(element.downloadurl, QStringLiteral("http://127.0.0.1/file"));
    }

    // A task is finished only if the queue is empty, nothing failed or is pending, and as many
    // files finished as were found. The type then picks the status: 1 for a file task, 0 for a
    // folder task.
    void taskEnd_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("queueEmpty");
        QTest::addColumn<int>("finished");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("subfiles");
        QTest::addColumn<int>("status");
        QTest::newRow("file task done")
            << 1 << true << 1 << 0 << 0 << 1 << TASK_STATUS_FILE_FINISHED;
        QTest::newRow("folder task done")
            << 0 << true << 3 << 0 << 0 << 3 << TASK_STATUS_FOLDER_FINISHED;
        // 0 of 0 files counts as complete, so an empty folder does not stay stopped for ever.
        QTest::newRow("empty folder")
            << 0 << true << 0 << 0 << 0 << 0 << TASK_STATUS_FOLDER_FINISHED;
        // All three files are accounted for, 2 + 1, yet one failure is enough to leave the task
        // stopped.
        QTest::newRow("a file given up") << 0 << true << 2 << 1 << 0 << 3 << TASK_STATUS_STOPPED;
        QTest::newRow("files still queued after a quit")
            << 0 << false << 1 << 0 << 0 << 3 << TASK_STATUS_STOPPED;
        // The queue is empty because the file was already taken from it, so the pending count is
        // needed to see that work is left.
        QTest::newRow("a file still pending after a quit")
            << 1 << true << 0 << 0 << 1 << 1 << TASK_STATUS_STOPPED;
        // Nothing failed, is pending or is queued, and only the comparison of 2 with 3 reveals the
        // missing file.
        QTest::newRow("fewer files finished than the walk found")
            << 0 << true << 2 << 0 << 0 << 3 << TASK_STATUS_STOPPED;
    }

    void taskEnd()
    {
        QFETCH(int, type);
        QFETCH(bool, queueEmpty);
        QFETCH(int, finished);
        QFETCH(int, failed);
        QFETCH(int, pending);
        QFETCH(int, subfiles);
        QFETCH(int, status);
        QCOMPARE(Lifecycle::TaskEndStatus(type, queueEmpty, finished, failed, pending, subfiles),
                 status);
    }

    void taskEndError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("taskError");
        QTest::addColumn<int>("firstFailed");
        QTest::addColumn<int>("error");
        QTest::newRow("stopped by a file's failure shows it (issues 66, 80 mend)")
            << TASK_STATUS_STOPPED << 0 << TRANSFER_ERROR_NETWORK << TRANSFER_ERROR_NETWORK;
        // The task's own error comes first; the first failed file's error is used only when the
        // task has none.
        QTest::newRow("stopped with its own error keeps it")
            << TASK_STATUS_STOPPED << TRANSFER_ERROR_NO_SPACE << TRANSFER_ERROR_NETWORK
            << TRANSFER_ERROR_NO_SPACE;
        // A stop without any failure must not show an error.
        QTest::newRow("stopped by a quit, nothing failed") << TASK_STATUS_STOPPED << 0 << 0 << 0;
        QTest::newRow("finished") << TASK_STATUS_FOLDER_FINISHED << 0 << 0 << 0;
    }

    void taskEndError()
    {
        QFETCH(int, status);
        QFETCH(int, taskError);
        QFETCH(int, firstFailed);
        QFETCH(int, error);
        QCOMPARE(Lifecycle::TaskEndError(status, taskError, firstFailed), error);
    }

    // The requested status is taken over with one exception: a stop does not overwrite a finished
    // status.
    void taskStatus_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("after");
        QTest::newRow("stop a running task")
            << TASK_STATUS_TRANSFERRING << TASK_STATUS_STOPPED << TASK_STATUS_STOPPED;
        QTest::newRow("make a stopped task ready")
            << TASK_STATUS_STOPPED << TASK_STATUS_WAITING << TASK_STATUS_WAITING;
        QTest::newRow("a manager finishes its task")
            << TASK_STATUS_TRANSFERRING << TASK_STATUS_FILE_FINISHED << TASK_STATUS_FILE_FINISHED;
        // The stop can arrive just after the last file is done; accepting it would make a complete
        // task look unfinished.
        QTest::newRow("a late stop leaves a file task finished (issue 88 mend)")
            << TASK_STATUS_FILE_FINISHED << TASK_STATUS_STOPPED << TASK_STATUS_FILE_FINISHED;
        QTest::newRow("a late stop leaves a folder task finished (issue 88 mend)")
            << TASK_STATUS_FOLDER_FINISHED << TASK_STATUS_STOPPED << TASK_STATUS_FOLDER_FINISHED;
        // Finished is not locked for good: only a stop is turned away, so the task can be queued
        // again.
        QTest::newRow("a finished task queued again waits")
            << TASK_STATUS_FILE_FINISHED << TASK_STATUS_WAITING << TASK_STATUS_WAITING;
    }

    void taskStatus()
    {
        QFETCH(int, current);
        QFETCH(int, requested);
        QFETCH(int, after);
        QCOMPARE(Lifecycle::TaskStatusAfter(current, requested), after);
    }

    // A stored status of waiting or transferring belongs to a run that is over, so it loads as
    // stopped, while finished ones load unchanged. The active flag describes the stored status,
    // not the loaded one.
    void taskLoad_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("active");
        QTest::newRow("waiting") << TASK_STATUS_WAITING << TASK_STATUS_STOPPED << true;
        QTest::newRow("transferring") << TASK_STATUS_TRANSFERRING << TASK_STATUS_STOPPED << true;
        QTest::newRow("stopped") << TASK_STATUS_STOPPED << TASK_STATUS_STOPPED << false;
        QTest::newRow("file finished")
            << TASK_STATUS_FILE_FINISHED << TASK_STATUS_FILE_FINISHED << false;
        QTest::newRow("folder finished")
            << TASK_STATUS_FOLDER_FINISHED << TASK_STATUS_FOLDER_FINISHED << false;
    }

    void taskLoad()
    {
        QFETCH(int, stored);
        QFETCH(int, loaded);
        QFETCH(bool, active);
        QCOMPARE(Lifecycle::TaskStatusOnLoad(stored), loaded);
        QCOMPARE(Lifecycle::IsTaskActive(stored), active);
        // Spares a column: only the two finished statuses load as something other than stopped.
        // Waiting, for example, loads as stopped, so the expected value is false.
        QCOMPARE(Lifecycle::IsTaskFinished(stored), loaded != TASK_STATUS_STOPPED);
    }
};

VYN_TEST_MAIN(TestTransferLifecycle)
#include "tst_transferlifecycle.moc"
