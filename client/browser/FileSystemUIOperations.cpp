// FileSystemUI: the page's side of its operations: copy, cut and paste, copy
// and move to a chosen folder, the share check, shortcut folders, the
// directory-tree export and hidden mode, each checked against the selection
// and shown once FilesPageOperations has made its requests.
#include "FileSystemUI.h"
#include "client/api/ShareRequests.h"
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/browser/FilesPageOperations.h"
#include "client/browser/ShareDialogs.h"
#include "client/core/DataCenter.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/CToolBar.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CheckButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QTimerEvent>

namespace {
// Checks the selection, runs the dialogs, hands the ids to m_operations and shows what comes back.
// Copy, move, shortcut and export commands start in CheckIds, which fills the view and the id list
// and shows a warning when too many items are selected. Operations return an Outcome: ShowOutcome
// shows its toasts, and its done flag decides whether the page goes on to refresh. Copies, moves
// and pastes go through ShowTransfer, which also ends the wait tip. The clipboard is kept in
// m_operations, so a copy or cut has to come before a paste.
DataCenter *Center()
{
    return DataCenter::GetInstance();
}
} // namespace

bool FileSystemUI::CheckSelection(int kind, CFileView **viewOut, QStringList *idsOut)
{
    return CheckIds(kind, false, viewOut, idsOut);
}

bool FileSystemUI::CheckFolderSelection(int kind, CFileView **viewOut, QStringList *idsOut)
{
    return CheckIds(kind, true, viewOut, idsOut);
}

// The outputs are for use only after a true result: the view is stored even when null, and the ids
// are cleared only once there is a view. An empty selection or a view without a folder id fails
// silently; too many items fail with a toast.
bool FileSystemUI::CheckIds(int kind, bool folders, CFileView **viewOut, QStringList *idsOut)
{
    CFileView *view = GetCurrentView();
    *viewOut = view;
    if (!view)
        return false;
    idsOut->clear();
    if (folders)
        view->GetSelectedFolderIds(idsOut);
    else
        view->GetSelectedItems(idsOut);
    if (idsOut->isEmpty() || view->GetDirId().isEmpty())
        return false;
    // An empty warning means the count is allowed. The kind goes along with the count: MoveTo
    // passes 0, the other commands here pass 1.
    const QString warning = FilesPageOperations::LimitWarning(kind, idsOut->size());
    if (warning.isEmpty())
        return true;
    OnNotifyMessage(warning, 1);
    return false;
}

bool FileSystemUI::CopyFiles(QString sourceId, QStringList ids, QStringList targetIds)
{
    return ShowTransfer(m_operations->Copy(sourceId, ids, targetIds, IsQuiet()));
}

bool FileSystemUI::MoveFiles(QString sourceId, QStringList ids, QStringList targetIds)
{
    // Nothing to move leaves a tip of another command alone.
    if (targetIds.isEmpty())
        return false;
    return ShowTransfer(m_operations->Move(sourceId, ids, targetIds, IsQuiet()));
}

bool FileSystemUI::IsQuiet() const
{
    // The subtitle video id doubles as the flag: while one is held, copies, moves and pastes are
    // passed on as quiet.
    return !m_subtitleVideoId.isEmpty();
}

bool FileSystemUI::ShowOutcome(const FilesPageOperations::Outcome &outcome)
{
    for (const FilesPageOperations::Toast &toast : outcome.toasts)
        OnNotifyMessage(toast.text, toast.kind);
    return outcome.done;
}

// A copy or move ends the wait tip it may have shown.
bool FileSystemUI::ShowTransfer(const FilesPageOperations::Outcome &outcome)
{
    ShowOutcome(outcome);
    // The tip is hidden only if it is up, since a transfer need not have raised it.
    if (m_progressTip->isVisible())
        m_progressTip->HideLater(false);
    return outcome.done;
}

void FileSystemUI::CopySelected()
{
    TakeClipboard(1);
}

void FileSystemUI::CutSelected()
{
    TakeClipboard(0);
}

void FileSystemUI::TakeClipboard(int kind)
{
    if (!isVisible())
        return;
    // Emptied before the check, so a copy or cut that fails leaves nothing to paste instead of the
    // files of an earlier one. The kind is 1 for copy and 0 for cut.
    m_operations->ClearClipboard();
    CFileView *view = nullptr;
    QStringList ids;
    if (CheckSelection(1, &view, &ids))
        m_operations->TakeClipboard(kind, view->GetDirId(), ids);
}

void FileSystemUI::PasteFiles()
{
    if (!isVisible() || m_operations->GetClipboardIds().isEmpty())
        return;
    CFileView *view = GetCurrentView();
    if (!view || view->GetDirId().isEmpty())
        return;
    // The view was fetched before the paste, so the folder that received the files is the one
    // shown again, and only if the paste was done.
    if (ShowTransfer(m_operations->Paste(view->GetDirId(), IsQuiet())))
        ShowViewAgain(view);
}

void FileSystemUI::ShowViewAgain(CFileView *view)
{
    m_browser->GetCheckBox()->SetChecked(false);
    ClearCommandSelection();
    FileListRequest request = view->GetRequest();
    // The request goes back to page 0 and takes the current view mode before it is stored, so that
    // the source's position agrees with the page SetNavPosition opens.
    request.page = 0;
    request.viewMode = m_browser->GetViewMode();
    m_source.SetPosition(request);
    view->SetNavPosition(request.cid, 0, true, request.scopeId, request.key, request.filterType);
}

// An empty list stands for no choice, and both callers stop on it.
QStringList FileSystemUI::PickFolder(bool local)
{
    if (!local)
        return CloudFolderPicker::Pick(this);
    CNetPathDlg picker(this, local, QStringList());
    if (picker.exec() != QDialog::Accepted)
        return QStringList();
    return picker.GetSelectedPath();
}

void FileSystemUI::MoveTo()
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckSelection(0, &view, &ids))
        return;
    const QStringList targets = PickFolder(false);
    // Return accepts the picker even when nothing was chosen.
    if (targets.isEmpty() || !MoveFiles(view->GetDirId(), ids, targets))
        return;
    // Reached only after the move was done, so a failed or cancelled one leaves the items and
    // their selection in place.
    view->RemoveSelected();
    ShowViewAgain(view);
    m_browser->UpdatePathBar();
}

void FileSystemUI::CopyTo()
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckSelection(1, &view, &ids))
        return;
    const QStringList targets = PickFolder(false);
    if (targets.isEmpty() || !CopyFiles(view->GetDirId(), ids, targets))
        return;
    // A copy leaves the source folder's items where they are, so unlike MoveTo this only stores
    // the position and does not show the view again.
    FileListRequest request = view->GetRequest();
    request.viewMode = m_browser->GetViewMode();
    m_source.SetPosition(request);
}

void FileSystemUI::ShareSelected()
{
    CFileView *view = GetCurrentView();
    if (!view || view->GetSelectedIds().isEmpty())
        return;
    // Taken before any dialog opens, so a selection that changes meanwhile does not change which
    // ids are shared.
    const QStringList ids = view->GetSelectedIds();
    QString warning;
    // A result of 1 ends the share with the warning as a toast. Any other result goes on, and a
    // warning that came with it appears in the confirmation box.
    if (view->SendShare(&warning) == 1) {
        OnNotifyMessage(warning, 2);
        return;
    }
    if (!PassShareAgreement())
        return;
    // The box has the page as parent, which alone would keep one box per share until the page
    // goes. The scoped pointer deletes it on every way out.
    QScopedPointer<MyMessageBox> box(BuildShareConfirm(warning));
    if (box->exec() != QDialog::Accepted)
        return;
    if (ShareDialogs *dialogs = ShareDialogs::Instance()) {
        LoginInfo login;
        Center()->GetLoginInfo(&login);
        QString error;
        // A warned pre-check left files out: the share's own size is the true one.
        dialogs->RunShare(this,
                          FilesPageOperations::JoinIds(ids),
                          login.cookies,
                          login.userId,
                          &error,
                          !warning.isEmpty());
        if (!error.isEmpty())
            OnNotifyMessage(error, 1);
    }
    // Runs whether or not the share reported an error, but not when the user backed out before it.
    m_operations->ForgetShares();
}

bool FileSystemUI::PassShareAgreement()
{
    // Once the agreement has been accepted, later shares pass here without a dialog.
    if (!ShareDialogs::AgreementNeeded())
        return true;
    ShareDialogs *dialogs = ShareDialogs::Instance();
    if (!dialogs || !dialogs->RunNotice(this))
        return false;
    QString error;
    // A negative result is an error with a text to show, zero stops without a message, and only a
    // positive one goes on.
    const int agreed = dialogs->RunAgreement(this, &error);
    if (agreed < 0)
        OnNotifyMessage(error, 2);
    if (agreed <= 0)
        return false;
    // The flag is cleared only after the acceptance went through. If that request fails the flag
    // stays set, and the next share asks again.
    if (!ShowOutcome(m_operations->AcceptShareAgreement()))
        return false;
    ShareDialogs::SetAgreementNeeded(false);
    return true;
}

MyMessageBox *FileSystemUI::BuildShareConfirm(const QString &warning)
{
    auto *box
        = new MyMessageBox(this, QStringLiteral("信息提示"), QStringLiteral("确定分享文件吗？"));
    if (!warning.isEmpty())
        box->SetTipText(warning);
    box->SetAgreement(QStringLiteral("《Vyn用户分享服务协议》"), ShareRequests::AgreementUrl());
    return box;
}

void FileSystemUI::SetFolderShortcut(bool add)
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckFolderSelection(1, &view, &ids))
        return;
    ShowOutcome(m_operations->SetShortcut(add, ids));
}

void FileSystemUI::ExportDirTree()
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckSelection(1, &view, &ids))
        return;
    // The tip goes up before the request and can be closed, which stops the export. After a
    // successful start it stays until exportEnded arrives; a failed start hides it here.
    ShowProgressTip(QStringLiteral("正在生成中，请稍后..."), 0, true);
    if (!ShowOutcome(m_operations->StartExport(ids)))
        HideTip();
}

void FileSystemUI::OnExportEnded(bool opened)
{
    HideTip();
    // The tree file shows in the top folder at once.
    CFileView *view = GetCurrentView();
    // Any other folder is left as it is, and so is the list when the export ended without opening.
    if (opened && view && view->GetDirId() == QLatin1String("0"))
        ReloadFolder(QString(), false);
}

void FileSystemUI::ToggleHiddenMode()
{
    QString keyFlag;
    int hidden = 0;
    Center()->GetHiddenState(&keyFlag, &hidden);
    // Leaving hidden mode asks for no key. The title and the list change only after the request
    // succeeded, so a failure leaves both showing the mode still in force.
    if (hidden != 0) {
        if (!ShowOutcome(m_operations->LeaveHidden()))
            return;
        m_browser->GetTitle(0)->SetHideMode(false);
        ReloadFolder(QStringLiteral("0"), true);
        return;
    }
    // A flag of 1 leads to the key dialog. Otherwise the notice is shown, and accepting it opens
    // the page for setting a key.
    if (keyFlag == QLatin1String("1")) {
        OnShowVerify();
        return;
    }
    QScopedPointer<MyMessageBox> box(BuildNoKeyNotice());
    if (box->exec() == QDialog::Accepted)
        OpenUrl(SecurityKeyPage(), QString());
}

QString FileSystemUI::SecurityKeyPage()
{
    return ServiceHosts::Url(ServiceHosts::kWeb,
                             QStringLiteral("/?nav=safe&open=superpwd&mode=my_set"));
}

MyMessageBox *FileSystemUI::BuildNoKeyNotice()
{
    auto *box = new MyMessageBox(
        window(), QStringLiteral("信息提示"), QStringLiteral("您还没有设置安全密钥"));
    box->SetTipText(
        QStringLiteral("安全密钥是账号Ombril支出、回收站、空间卡等关键操作的重要操作凭证。"));
    box->SetConfirmText(QStringLiteral("立即设置"));
    return box;
}

// Entering takes two steps that can each end it: the dialog must be accepted, and EnterHidden must
// then succeed with the key read from it. Only after both do the title, the folder and the labels
// change.
void FileSystemUI::OnShowVerify()
{
    SafeVerifyWnd verify(this);
    if (verify.exec() != QDialog::Accepted)
        return;
    if (!ShowOutcome(m_operations->EnterHidden(verify.GetSafeKey())))
        return;
    m_browser->GetTitle(0)->SetHideMode(true);
    ReloadFolder(QString(), true);
    ReloadLabels();
}
