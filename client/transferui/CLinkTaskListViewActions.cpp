// CLinkTaskListView: the requests to the offline-task host, the row buttons
// and the receiving folders they leave stale.
#include "CLinkTaskListView.h"
#include "client/api/OfflineRequests.h"
#include "client/core/DataCenter.h"
#include "client/core/PageRefresher.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FolderPageWaiter.h"
#include "client/widgets/QStatusLabel.h"
#include "common/AppealLink.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QUrl>

namespace {
const QString kDeleteSource = QStringLiteral("删除源文件");
constexpr int kFinished = 2;

// GetLinkTaskInfo hands back the whole record through its out parameters, so the other values are
// collected here only to be dropped. All of them start at zero.
int StatusOf(const CNode &node)
{
    QString url;
    int rate = 0, percent = 0, move = 0, status = 0, err = 0;
    bool canAppeal = false;
    node.GetLinkTaskInfo(&url, &rate, &percent, &move, &status, &err, &canAppeal);
    return status;
}

// The task_clear flag of a kind: the option adds the tasks' files in the drive.
int ClearFlag(int kind, bool deleteSource)
{
    // Only kinds 0 and 3 look at deleteSource: kind 0 gives 4 when ticked and 0 when not, kind 3
    // gives 5 or 1. Kinds 1 and 2 map to 2 and 3 whatever the tick says. Kind 3 is reached through
    // the default branch, so an unknown kind has to be stopped before this call, as ClearTasks
    // does.
    switch (kind) {
    case 0:
        return deleteSource ? 4 : 0;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return deleteSource ? 5 : 1;
    }
}
} // namespace

// The empty text for an unknown kind is the signal on which ClearTasks gives up. The offer is true
// for exactly the kinds whose flag depends on the tick in ClearFlag; change both together, or the
// dialog shows a tick without effect.
QString CLinkTaskListView::GetClearKindText(int kind, bool *offerDeleteSource)
{
    const bool offer = kind == 0 || kind == 3;
    // The out parameter is optional: a caller that wants only the text may pass null.
    if (offerDeleteSource)
        *offerDeleteSource = offer;
    switch (kind) {
    case 0:
        return QStringLiteral("清空已完成");
    case 1:
        return QStringLiteral("清空已失败");
    case 2:
        return QStringLiteral("清空进行中");
    case 3:
        return QStringLiteral("清空全部");
    default:
        return QString();
    }
}

int CLinkTaskListView::PostToTaskHost(const QString &action, const QString &body, QByteArray *reply)
{
    return OfflineRequests::PostToTaskHost(action, body, reply);
}

int CLinkTaskListView::GetUnfinishedCount()
{
    return OfflineRequests::FetchUnfinishedCount();
}

bool CLinkTaskListView::ParseStateReply(QByteArray reply, QString *error)
{
    return OfflineRequests::ParseStateReply(reply, error);
}

// Blocks until the user answers. The result says whether to go on; deleteSource is written on a
// refusal too, so it means something only together with a true result. deleteSource must not be
// null, and without the offer it comes back false.
bool CLinkTaskListView::Confirm(const QString &title,
                                const QString &text,
                                bool offerDeleteSource,
                                bool *deleteSource)
{
    MyMessageBox box(this, title, text);
    if (offerDeleteSource)
        box.SetCheckText(kDeleteSource);
    const bool confirmed = box.exec() == QDialog::Accepted;
    *deleteSource = offerDeleteSource && box.IsChecked();
    return confirmed;
}

void CLinkTaskListView::DeleteSelected()
{
    const QStringList ids = GetSelectedIds();
    for (const QString &id : ids) {
        if (const CNode *entry = Entry(id))
            RefreshTargetFolder(entry->GetParentId());
    }
    DeleteTasks(ids);
}

void CLinkTaskListView::OnDelete()
{
    const CNode *entry = Entry(SenderId());
    if (!entry)
        return;
    // Taken first: a successful delete refills the list and drops the entry.
    const QString parentId = entry->GetParentId();
    if (!entry->GetId().isEmpty())
        DeleteTasks({entry->GetId()});
    RefreshTargetFolder(parentId);
}

// Tells three outcomes apart: below zero the request failed, above zero it succeeded, and zero
// means that nothing was sent, so neither a message nor a reload follows.
void CLinkTaskListView::DeleteTasks(QStringList ids)
{
    QString error;
    const int result = RequestDelete(ids, &error);
    if (result < 0) {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("删除失败") : error, 2);
    } else if (result > 0) {
        Reload(true, false);
        // The ids just deleted may have been the selection, so listeners are told that nothing is
        // selected any more.
        emit selectChange(false, 0);
        emit notifyMessage(QStringLiteral("删除成功"), 3);
    }
}

// Returns 1 when the tasks were deleted, -1 when the request failed and 0 when the list was empty
// or the user refused. DeleteTasks relies on the sign.
int CLinkTaskListView::RequestDelete(QStringList ids, QString *error)
{
    if (ids.isEmpty())
        return 0;
    bool finished = false;
    // One finished task among the ids is enough to offer deleting the source files, hence the stop
    // at the first hit. Statuses 1, 2, 1 end the search at the second id. Ids without an entry in
    // the list are passed over.
    for (const QString &id : qAsConst(ids)) {
        const CNode *entry = Entry(id);
        if (entry && StatusOf(*entry) == kFinished) {
            finished = true;
            break;
        }
    }
    bool deleteSource = false;
    if (!Confirm(QStringLiteral("删除提示"),
                 QStringLiteral("确定删除所选任务？"),
                 finished,
                 &deleteSource)) {
        return 0;
    }
    return OfflineRequests::DeleteTasks(ids, deleteSource, error) ? 1 : -1;
}

void CLinkTaskListView::ClearTasks(int kind)
{
    bool offer = false;
    const QString kindText = GetClearKindText(kind, &offer);
    if (kindText.isEmpty())
        return;
    bool deleteSource = false;
    // The kind's text is set into the question, so kind 3 asks "确定清空全部任务？".
    if (!Confirm(QStringLiteral("清空提示"),
                 QStringLiteral("确定%1任务？").arg(kindText),
                 offer,
                 &deleteSource)) {
        return;
    }
    QString error;
    if (!RequestClear(&error, ClearFlag(kind, deleteSource))) {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("清空失败") : error, 2);
        return;
    }
    // Runs before Reload, which refills the list: the parent ids are read from the entries that
    // were there when the clear was asked for.
    for (const CNode *entry : GetNode().GetChildren())
        RefreshTargetFolder(entry->GetParentId());
    Reload(true, false);
    emit selectChange(false, 0);
    emit notifyMessage(QStringLiteral("清空成功"), 3);
}

bool CLinkTaskListView::RequestClear(QString *error, int flag)
{
    return OfflineRequests::ClearTasks(flag, error);
}

// Taken by value because an empty id is replaced in place by the special folder's id. If that is
// empty as well, there is no folder to refresh.
void CLinkTaskListView::RefreshTargetFolder(QString parentId)
{
    if (parentId.isEmpty())
        DataCenter::GetInstance()->GetSpecialDirId(&parentId);
    if (parentId.isEmpty())
        return;
    // The cached folder is dropped even when there is no window to repaint, so a later visit does
    // not find the stale node.
    DataCenter::GetInstance()->RemoveDirNode(parentId);
    PageRefresher *window = PageRefresher::Instance();
    if (!window)
        return;
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    // The page is reloaded only if it shows the changed folder, or if its cid contains an
    // underscore; such a cid is never compared with the folder further.
    if (request.cid == parentId || request.cid.contains(QLatin1Char('_')))
        window->RefreshFilePage();
}

// Works only while a slot runs for a signal, since sender() is null otherwise. Both casts then
// fail and the id comes back empty, as it does for a sender of another widget type.
QString CLinkTaskListView::SenderId() const
{
    if (const auto *button = qobject_cast<CLabelButton *>(sender()))
        return button->GetData().toString();
    if (const auto *label = qobject_cast<QStatusLabel *>(sender()))
        return label->GetData().toString();
    return QString();
}

void CLinkTaskListView::OnOpen()
{
    const QString id = SenderId();
    if (!id.isEmpty())
        OpenItem(id);
}

void CLinkTaskListView::OnCopyUrl()
{
    CopyLink(SenderId());
}

void CLinkTaskListView::OnViewDetail()
{
    // The status label can carry other links, so its text decides: only "申诉" leads to the appeal
    // page.
    const auto *label = qobject_cast<QStatusLabel *>(sender());
    if (!label || label->GetLinkText() != QStringLiteral("申诉"))
        return;
    OpenUrl(AppealUrl(label->GetData().toString()), QString());
}

// Encoding keeps characters of the hash from being read as query syntax: "a&b" becomes "a%26b".
// The encoded form is pure ASCII, so Latin-1 loses nothing.
QString CLinkTaskListView::AppealUrl(const QString &infoHash)
{
    return AppealPageUrl(QStringLiteral("showType=offlineDownload&info_hash=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(infoHash)));
}
