/*
 * Sends the files page's requests to the service and turns the results into Outcome values, whose
 * toasts the page shows itself. Copy and Move share the FolderSource with the page and make it
 * forget the folders they changed; Paste picks one of the two from what TakeClipboard stored. An
 * export outlives its call: StartExport sets a timer, timerEvent leads each tick to PollExport,
 * and StopExport clears the poll before exportEnded goes out. A hidden-mode switch updates the
 * state in DataCenter and empties its folder cache once the service has agreed.
 */
#include "FilesPageOperations.h"

#include "client/api/Requester.h"
#include "client/browser/AddLimits.h"
#include "client/browser/FileOperator.h"
#include "client/browser/FolderSource.h"
#include "client/core/DataCenter.h"
#include "client/records/FileListRequest.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/TaskDirector.h"

#include <QTimerEvent>

namespace {
DataCenter *Center()
{
    return DataCenter::GetInstance();
}
} // namespace

FilesPageOperations::FilesPageOperations(FolderSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{}

// The limit itself still fits: 1000 items give an empty string, 1001 give the warning. A kind
// other than 0 or 1 leaves the verb blank.
QString FilesPageOperations::LimitWarning(int kind, int count)
{
    if (count <= kMaxBatchItems)
        return QString();
    const QString word = kind == 0   ? QStringLiteral("移动")
                         : kind == 1 ? QStringLiteral("复制")
                                     : QString();
    return QStringLiteral("%1文件(夹)个数不能超过%2").arg(word, QString::number(kMaxBatchItems));
}

QString FilesPageOperations::JoinIds(const QStringList &ids)
{
    // The last id gets its comma too: "12" and "34" become "12,34,", and an empty list stays an
    // empty string.
    QString joined;
    for (const QString &id : ids)
        joined += id + QLatin1Char(',');
    return joined;
}

FilesPageOperations::Outcome FilesPageOperations::Copy(const QString &sourceId,
                                                       const QStringList &ids,
                                                       const QStringList &targetIds,
                                                       bool quiet)
{
    // The tip starts at 501 items. It goes out before the loop because the copies run one after
    // another inside this call.
    if (!targetIds.isEmpty() && ids.size() > kWaitTipItems && !quiet)
        emit waiting(QStringLiteral("正在复制文件..."));
    Outcome outcome;
    // Starts true if there is a target, and one failed copy turns it false for good. With two
    // targets where just the first fails, done is false, yet the second folder is forgotten and
    // has its success toast.
    outcome.done = !targetIds.isEmpty();
    for (const QString &target : targetIds) {
        // Declared inside the loop so that one target's error text can't turn up in the toast of
        // the next.
        QString error;
        if (FileOperator::GetInstance()->Copy(JoinIds(ids), target, sourceId, &error)) {
            if (!quiet)
                outcome.toasts.append({QStringLiteral("文件复制成功"), 3});
            m_source->Forget(target, false);
        } else {
            outcome.done = false;
            if (!quiet)
                outcome.toasts.append(
                    {error.isEmpty() ? QStringLiteral("文件复制失败") : error, 2});
        }
    }
    return outcome;
}

FilesPageOperations::Outcome FilesPageOperations::Move(const QString &sourceId,
                                                       const QStringList &ids,
                                                       const QStringList &targetIds,
                                                       bool quiet)
{
    Outcome outcome;
    // Without a target nothing is sent, and the caller gets done as false with no toast. Further
    // targets after the first are ignored, as items can move to one place.
    if (targetIds.isEmpty())
        return outcome;
    if (ids.size() > kWaitTipItems)
        emit waiting(QStringLiteral("正在移动文件..."));
    QString error;
    outcome.done
        = FileOperator::GetInstance()->Move(JoinIds(ids), targetIds.first(), sourceId, &error);
    if (!outcome.done) {
        outcome.toasts.append({error.isEmpty() ? QStringLiteral("文件移动失败") : error, 2});
        return outcome;
    }
    // quiet drops just the success toast here; the wait tip and a failure toast still come.
    if (!quiet)
        outcome.toasts.append({QStringLiteral("文件移动成功"), 3});
    // A move changes two folders, so both the one that lost the items and the one that gained them
    // are dropped. After a failure neither is.
    m_source->Forget(sourceId, false);
    m_source->Forget(targetIds.first(), false);
    return outcome;
}

void FilesPageOperations::TakeClipboard(int kind, const QString &sourceId, const QStringList &ids)
{
    // Nothing reaches the service yet. The source folder is kept with the ids because Paste may
    // run after the page has moved elsewhere.
    m_clipboardSource = sourceId;
    m_clipboardIds = ids;
    m_clipboardKind = kind;
}

FilesPageOperations::Outcome FilesPageOperations::Paste(const QString &folderId, bool quiet)
{
    if (m_clipboardIds.isEmpty())
        return Outcome();
    const QStringList target{folderId};
    if (m_clipboardKind != 0)
        return Copy(m_clipboardSource, m_clipboardIds, target, quiet);
    const Outcome outcome = Move(m_clipboardSource, m_clipboardIds, target, quiet);
    // Emptied after a successful move, since the ids have left m_clipboardSource and a second
    // paste would name the wrong source. A failed move keeps them for another try.
    if (outcome.done)
        m_clipboardIds.clear();
    return outcome;
}

FilesPageOperations::Outcome FilesPageOperations::AcceptShareAgreement()
{
    Outcome outcome;
    outcome.done = Requester::GetInstance()->SetAllowShareProtocol() >= 0;
    if (!outcome.done)
        outcome.toasts.append({QStringLiteral("网络异常，分享失败！"), 2});
    return outcome;
}

void FilesPageOperations::ForgetShares()
{
    m_source->Forget(QString::fromLatin1(ShareFolderId), false);
}

FilesPageOperations::Outcome FilesPageOperations::SetShortcut(bool add,
                                                              const QStringList &folderIds)
{
    Outcome outcome;
    QString error;
    Requester *requester = Requester::GetInstance();
    // A failed add whose error text contains the kMaxAddTasks number counts as partly done:
    // shortcutsChanged goes out, while done stays false and the toast carries the error.
    outcome.done = add ? requester->AddShortcut(folderIds, &error)
                       : requester->DeleteShortcut(folderIds, &error);
    // The service took some of them before it hit its per-add limit.
    if (outcome.done || (add && error.contains(QString::number(AddLimits::kMaxAddTasks))))
        emit shortcutsChanged();
    outcome.toasts.append(outcome.done ? Toast{QStringLiteral("设置成功"), 3} : Toast{error, 2});
    return outcome;
}

FilesPageOperations::Outcome FilesPageOperations::StartExport(const QStringList &ids)
{
    Outcome outcome;
    QString error;
    int exportId = 0;
    outcome.done
        = Requester::GetInstance()->ExportDir(ids, QStringLiteral("U_1_0"), &exportId, &error);
    if (!outcome.done) {
        outcome.toasts.append({error, 2});
        return outcome;
    }
    m_exportId = exportId;
    // Ends an earlier poll and zeroes its count before the new timer starts. Otherwise the old
    // timer would run on with its id overwritten, and the new export would begin with used-up
    // polls.
    StopExport();
    m_exportTimer = startTimer(kExportPollMs);
    return outcome;
}

void FilesPageOperations::StopExport()
{
    if (m_exportTimer != 0)
        killTimer(m_exportTimer);
    m_exportTimer = 0;
    m_exportPolls = 0;
}

void FilesPageOperations::PollExport()
{
    // Counted before asking, so with kExportPolls at 5 the service is asked on ticks one to four,
    // and the fifth, after about five seconds, gives up.
    if (++m_exportPolls >= kExportPolls) {
        // Given up without a word: the tree may still appear in the drive.
        StopExport();
        emit exportEnded(false);
        return;
    }
    QString error;
    QString fileId;
    QString fileName;
    QString pickCode;
    if (!Requester::GetInstance()->GetExportDirResult(
            m_exportId, &error, &fileId, &fileName, &pickCode))
        return;
    Requester::GetInstance()->StartDocViewer(fileId, fileName, pickCode, QString(), QString());
    // Stopped before exportEnded is emitted, so a slot that checks IsExportPolling sees false and
    // may start another export.
    StopExport();
    // The tree file went into the drive's top folder: loaded afresh there.
    m_source->Forget(m_source->Root(), false);
    emit exportEnded(true);
}

void FilesPageOperations::timerEvent(QTimerEvent *event)
{
    // Zero means no export is being polled. Ticks of other timers go on to QObject.
    if (event->timerId() == m_exportTimer && m_exportTimer != 0) {
        PollExport();
        return;
    }
    QObject::timerEvent(event);
}

FilesPageOperations::Outcome FilesPageOperations::LeaveHidden()
{
    return SwitchHidden(QString(), 0);
}

FilesPageOperations::Outcome FilesPageOperations::EnterHidden(const QString &securityKey)
{
    return SwitchHidden(securityKey, 1);
}

FilesPageOperations::Outcome FilesPageOperations::SwitchHidden(const QString &securityKey,
                                                               int hiddenAfter)
{
    QString keyFlag;
    int hidden = 0;
    // keyFlag is read so that it can be written back unchanged below; the mode is the part that
    // changes. The service is sent the mode in force now, not hiddenAfter.
    Center()->GetHiddenState(&keyFlag, &hidden);
    Outcome outcome;
    QString error;
    outcome.done = FileOperator::GetInstance()->SwitchHidden(securityKey, hidden, &error) > 0;
    if (!outcome.done) {
        // Leaving fails silently; a refused key says why.
        if (hiddenAfter != 0)
            outcome.toasts.append({error, 1});
        return outcome;
    }
    // Reached on success alone, so a refused switch leaves both the stored mode and the cached
    // folders as they were.
    Center()->SetHiddenState(keyFlag, hiddenAfter);
    // Every cached folder was listed in the other mode.
    Center()->ClearDirNodes();
    return outcome;
}

void FilesPageOperations::HandOver(const UploadIntake::Plan &plan)
{
    // Each record's node is dereferenced, so a plan must not hold a null one. A plan without
    // records starts nothing.
    for (const UploadIntake::Record &record : plan.records) {
        TaskDirector::GetInstance()->NewTransfer(
            TRANSFER_UPLOAD, record.parent, *record.node, record.parent, plan.special, QString());
    }
}
