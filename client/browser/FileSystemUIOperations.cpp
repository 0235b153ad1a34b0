// FileSystemUI: the operations the page carries out itself: copy, cut and
// paste with its own clipboard, copy and move to a chosen folder, the share
// check, shortcut folders, the directory-tree export and hidden mode.
#include "FileSystemUI.h"
#include "client/api/Requester.h"
#include "client/browser/CFileView.h"
#include "client/browser/CNetPathDlg.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/browser/FileOperator.h"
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
DataCenter *Center()
{
    return DataCenter::GetInstance();
}

// The service takes ids each followed by a comma.
QString JoinIds(const QStringList &ids)
{
    QString joined;
    for (const QString &id : ids)
        joined += id + QLatin1Char(',');
    return joined;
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
    if (idsOut->size() <= kMaxBatchItems)
        return true;
    const QString word = kind == 0   ? QStringLiteral("移动")
                         : kind == 1 ? QStringLiteral("复制")
                                     : QString();
    OnNotifyMessage(
        QStringLiteral("%1文件(夹)个数不能超过%2").arg(word, QString::number(kMaxBatchItems)), 1);
    return false;
}

bool FileSystemUI::CopyFiles(QString sourceId, QStringList ids, QStringList targetIds)
{
    const bool quiet = !m_subtitleVideoId.isEmpty();
    if (!targetIds.isEmpty() && ids.size() > kWaitTipItems && !quiet)
        ShowProgressTip(QStringLiteral("正在复制文件..."), 0, false);
    bool allCopied = !targetIds.isEmpty();
    for (const QString &target : qAsConst(targetIds)) {
        QString error;
        if (FileOperator::GetInstance()->Copy(JoinIds(ids), target, sourceId, &error)) {
            if (!quiet)
                OnNotifyMessage(QStringLiteral("文件复制成功"), 3);
            Center()->RemoveDirNode(target);
        } else {
            allCopied = false;
            if (!quiet)
                OnNotifyMessage(error.isEmpty() ? QStringLiteral("文件复制失败") : error, 2);
        }
    }
    if (m_progressTip->isVisible())
        m_progressTip->HideLater(false);
    return allCopied;
}

bool FileSystemUI::MoveFiles(QString sourceId, QStringList ids, QStringList targetIds)
{
    if (targetIds.isEmpty())
        return false;
    if (ids.size() > kWaitTipItems)
        ShowProgressTip(QStringLiteral("正在移动文件..."), 0, false);
    QString error;
    const bool moved
        = FileOperator::GetInstance()->Move(JoinIds(ids), targetIds.first(), sourceId, &error);
    if (moved) {
        if (m_subtitleVideoId.isEmpty())
            OnNotifyMessage(QStringLiteral("文件移动成功"), 3);
        Center()->RemoveDirNode(sourceId);
        Center()->RemoveDirNode(targetIds.first());
    } else {
        OnNotifyMessage(error.isEmpty() ? QStringLiteral("文件移动失败") : error, 2);
    }
    if (m_progressTip->isVisible())
        m_progressTip->HideLater(false);
    return moved;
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
    m_clipboardIds.clear();
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckSelection(1, &view, &ids))
        return;
    m_clipboardSource = view->GetDirId();
    m_clipboardIds = ids;
    m_clipboardKind = kind;
}

void FileSystemUI::PasteFiles()
{
    if (!isVisible() || m_clipboardIds.isEmpty())
        return;
    CFileView *view = GetCurrentView();
    if (!view || view->GetDirId().isEmpty())
        return;
    const QStringList target{view->GetDirId()};
    bool pasted = false;
    if (m_clipboardKind == 0) {
        pasted = MoveFiles(m_clipboardSource, m_clipboardIds, target);
        if (pasted)
            m_clipboardIds.clear();
    } else {
        pasted = CopyFiles(m_clipboardSource, m_clipboardIds, target);
    }
    if (pasted)
        ShowViewAgain(view);
}

void FileSystemUI::ShowViewAgain(CFileView *view)
{
    m_browser->GetCheckBox()->SetChecked(false);
    ClearCommandSelection();
    FileListRequest request = view->GetRequest();
    request.page = 0;
    request.viewMode = GetViewMode();
    m_source.SetPosition(request);
    view->SetNavPosition(request.cid, 0, true, request.scopeId, request.key, request.filterType);
}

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
    FileListRequest request = view->GetRequest();
    request.viewMode = GetViewMode();
    m_source.SetPosition(request);
}

void FileSystemUI::ShareSelected()
{
    CFileView *view = GetCurrentView();
    if (!view || view->GetSelectedIds().isEmpty())
        return;
    const QStringList ids = view->GetSelectedIds();
    QString warning;
    if (view->SendShare(&warning) == 1) {
        OnNotifyMessage(warning, 2);
        return;
    }
    if (!PassShareAgreement())
        return;
    QScopedPointer<MyMessageBox> box(BuildShareConfirm(warning));
    if (box->exec() != QDialog::Accepted)
        return;
    if (ShareDialogs *dialogs = ShareDialogs::Instance()) {
        LoginInfo login;
        Center()->GetLoginInfo(&login);
        QString error;
        // A warned pre-check left files out: the share's own size is the true one.
        dialogs->RunShare(
            this, JoinIds(ids), login.cookies, login.userId, &error, !warning.isEmpty());
        if (!error.isEmpty())
            OnNotifyMessage(error, 1);
    }
    Center()->RemoveDirNode(QString::fromLatin1(ShareFolderId));
}

bool FileSystemUI::PassShareAgreement()
{
    if (!ShareDialogs::AgreementNeeded())
        return true;
    ShareDialogs *dialogs = ShareDialogs::Instance();
    if (!dialogs || !dialogs->RunNotice(this))
        return false;
    QString error;
    const int agreed = dialogs->RunAgreement(this, &error);
    if (agreed < 0)
        OnNotifyMessage(error, 2);
    if (agreed <= 0)
        return false;
    if (Requester::GetInstance()->SetAllowShareProtocol() < 0) {
        OnNotifyMessage(QStringLiteral("网络异常，分享失败！"), 2);
        return false;
    }
    ShareDialogs::SetAgreementNeeded(false);
    return true;
}

MyMessageBox *FileSystemUI::BuildShareConfirm(const QString &warning)
{
    auto *box
        = new MyMessageBox(this, QStringLiteral("信息提示"), QStringLiteral("确定分享文件吗？"));
    if (!warning.isEmpty())
        box->SetTipText(warning);
    box->SetAgreement(
        QStringLiteral("《Vyn用户分享服务协议》"),
        ServiceHosts::Url(ServiceHosts::kWeb,
                          QStringLiteral("/static/plug/public_share/protocol_share.html")));
    return box;
}

void FileSystemUI::SetFolderShortcut(bool add)
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckFolderSelection(1, &view, &ids))
        return;
    QString error;
    Requester *requester = Requester::GetInstance();
    if (add ? requester->AddShortcut(ids, &error) : requester->DeleteShortcut(ids, &error)) {
        LoadShortcuts(true, false);
        OnNotifyMessage(QStringLiteral("设置成功"), 3);
        return;
    }
    OnNotifyMessage(error, 2);
    // The service took some of them before it hit its limit.
    if (add && error.contains(QString::number(CFileView::kMaxAddTasks)))
        LoadShortcuts(true, false);
}

void FileSystemUI::ExportDirTree()
{
    CFileView *view = nullptr;
    QStringList ids;
    if (!CheckSelection(1, &view, &ids))
        return;
    ShowProgressTip(QStringLiteral("正在生成中，请稍后..."), 0, true);
    QString error;
    int exportId = 0;
    if (!Requester::GetInstance()->ExportDir(ids, QStringLiteral("U_1_0"), &exportId, &error)) {
        HideTip();
        OnNotifyMessage(error, 2);
        return;
    }
    m_exportId = exportId;
    StopExportPoll();
    m_exportTimer = startTimer(kExportPollMs);
}

void FileSystemUI::StopExportPoll()
{
    if (m_exportTimer != 0)
        killTimer(m_exportTimer);
    m_exportTimer = 0;
    m_exportPolls = 0;
}

void FileSystemUI::PollExport()
{
    if (++m_exportPolls >= kExportPolls) {
        // Given up without a word: the tree may still appear in the drive.
        HideTip();
        StopExportPoll();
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
    HideTip();
    StopExportPoll();
    // The tree file went into the drive's top folder: shown there at once,
    // and loaded afresh when the user goes there.
    Center()->RemoveDirNode(QStringLiteral("0"));
    CFileView *view = GetCurrentView();
    if (view && view->GetDirId() == QLatin1String("0"))
        ReloadFolder(QString(), false);
}

void FileSystemUI::ToggleHiddenMode()
{
    QString keyFlag;
    int hidden = 0;
    Center()->GetHiddenState(&keyFlag, &hidden);
    if (hidden != 0) {
        QString error;
        if (FileOperator::GetInstance()->SwitchHidden(QString(), hidden, &error) <= 0)
            return;
        Center()->SetHiddenState(keyFlag, 0);
        m_browser->GetTitle(0)->SetHideMode(false);
        Center()->ClearDirNodes();
        ReloadFolder(QStringLiteral("0"), true);
        return;
    }
    if (keyFlag == QLatin1String("1")) {
        OnShowVerify();
        return;
    }
    QScopedPointer<MyMessageBox> box(BuildNoKeyNotice());
    if (box->exec() == QDialog::Accepted) {
        OpenUrl(ServiceHosts::Url(ServiceHosts::kWeb,
                                  QStringLiteral("/?nav=safe&open=superpwd&mode=my_set")),
                QString());
    }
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

void FileSystemUI::OnShowVerify()
{
    SafeVerifyWnd verify(this);
    if (verify.exec() != QDialog::Accepted)
        return;
    QString keyFlag;
    int hidden = 0;
    Center()->GetHiddenState(&keyFlag, &hidden);
    QString error;
    if (FileOperator::GetInstance()->SwitchHidden(verify.GetSafeKey(), hidden, &error) <= 0) {
        OnNotifyMessage(error, 1);
        return;
    }
    Center()->SetHiddenState(keyFlag, 1);
    m_browser->GetTitle(0)->SetHideMode(true);
    Center()->ClearDirNodes();
    ReloadFolder(QString(), true);
    ReloadLabels();
}
