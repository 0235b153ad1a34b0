// CShareView: the commands that change shares on the service.
#include "CShareView.h"
#include "CVisitCodeWnd.h"
#include "ShareStateText.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/MyMessageBox.h"

namespace {
const QString kShares = QString::fromLatin1(ShareFolderId);
// Asks the service for a new system code when a share without one gets a code.
const QString kNewSystemCode = QStringLiteral("1");
} // namespace

// The first selected share decides the path: without a code, one is requested at once and no
// editor opens; with a code, the editor asks for the new one. The current code is shown for a
// single share and left blank for several.
bool CShareView::ChangeSelectedCode()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return false;
    const CNode *first = Entry(ids.first());
    if (!first)
        return false;
    if (first->GetPickCode().isEmpty())
        return ChangeCode(QString());
    CVisitCodeWnd editor(this, ids.size() == 1 ? first->GetPickCode() : QString());
    if (ids.size() > 1)
        editor.SetBatchMode();
    if (editor.exec() != QDialog::Accepted)
        return false;
    // The editor accepts four characters and nothing shorter, so this code can't be empty and be
    // taken by ChangeCode as a request to add one.
    return ChangeCode(editor.GetNewCode());
}

// An empty code means "add": the service is sent kNewSystemCode in its place. A result below 1
// counts as failure and leaves the cached entries and the list as they were.
bool CShareView::ChangeCode(QString code)
{
    const QStringList ids = GetSelectedIds();
    const bool adding = code.isEmpty();
    const int result
        = Requester::GetInstance()->SetShareReceiveCode(ids, adding ? kNewSystemCode : code);
    if (result < 1) {
        emit notifyMessage(
            adding ? QStringLiteral("添加访问码失败") : QStringLiteral("变更访问码失败"), 2);
        return false;
    }
    // The cached entries are updated and shown at once; Reload then drops that cache and asks for
    // the first page again.
    m_waiter->Node().SetChildsPickCode(ids, code);
    ShowChildren(false);
    Reload();
    emit notifyMessage(adding ? QStringLiteral("添加访问码成功") : QStringLiteral("变更访问码成功"),
                       3);
    return adding;
}

int CShareView::SetAutoRenewal(int mode)
{
    QStringList ids;
    for (const CNode *entry : SelectedEntries()) {
        const int state = entry->GetShareState();
        // Shares with expire time -1 and states that can't be renewed are left out in each mode.
        if (entry->GetShareExpireTime() == -1 || !IsRenewableState(state))
            continue;
        const bool expired = state == 7;
        // kRenew takes the expired shares (state 7). The other modes take unexpired ones whose
        // setting would change: for kRenewalOn the right side is false, so shares with automatic
        // renewal off match.
        if (mode == kRenew ? expired
                           : !expired && entry->IsAutoRenewal() == (mode == kRenewalOff)) {
            ids.append(entry->GetId());
        }
    }
    if (ids.isEmpty())
        return 0;
    if (mode == kRenew) {
        if (!RenewShares(ids))
            return 0;
        DataCenter::GetInstance()->RemoveDirNode(kShares);
        RequestFolder(m_waiter->FolderId());
        SetNavPosition(m_waiter->FolderId(), 0, true);
        return 1;
    }
    const bool on = mode == kRenewalOn;
    if (Requester::GetInstance()->SetShareAutoRenewal(ids, on ? 1 : 0) >= 1) {
        for (const QString &id : qAsConst(ids))
            m_waiter->Node().SetChildAutoRenewal(id, on);
        emit notifyMessage(
            on ? QStringLiteral("设置自动续期成功") : QStringLiteral("取消自动续期成功"), 3);
    } else {
        emit notifyMessage(
            on ? QStringLiteral("设置自动续期失败") : QStringLiteral("取消自动续期失败"), 2);
    }
    // Runs after a failure too, so the list is fetched again whatever the service answered.
    ShowChildren(false);
    Reload();
    return 2;
}

void CShareView::CancelSelectedShares()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty()) {
        ClearSelection();
        return;
    }
    MyMessageBox box(this,
                     QStringLiteral("信息提示"),
                     QStringLiteral("确定取消分享吗？取消后将删除此分享记录！"));
    if (box.exec() == QDialog::Accepted) {
        if (Requester::GetInstance()->CancelShare(ids) < 1) {
            emit notifyMessage(QStringLiteral("取消失败"), 2);
        } else {
            m_waiter->Node().DeleteChilds(ids);
            ClearSelectedIds();
            ShowChildren(false);
            Reload();
            SetNavPosition(m_waiter->FolderId(), 0, true);
            emit notifyMessage(QStringLiteral("取消成功"), 3);
        }
    }
    // Also reached when the user declines or the service refuses, so the selection is cleared in
    // those cases as well.
    ClearSelectedIds();
    ClearSelection();
}
