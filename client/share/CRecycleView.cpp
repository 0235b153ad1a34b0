/*
 * Shows the recycle bin and deletes or restores its entries. The FolderPageWaiter loads the pages
 * and holds the node that the rows are filled from. A deletion passes through AskDeletion, which
 * gets the user's consent, and then DeleteFiles, which calls the service and updates the node.
 * After a change the folder cached in DataCenter is dropped and requested again, so that the view
 * and the service agree. Messages leave through notifyMessage.
 */
#include "CRecycleView.h"

#include "CRecycleItem.h"
#include "client/browser/FileOperator.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/core/PageRefresher.h"
#include "client/login/SafeVerifyWnd.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CustomListWidget.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/widgets/MyMessageBox.h"

#include <QScrollBar>
#include <QVariant>

namespace {
const QString kBin = QString::fromLatin1(RecycleFolderId);
// The main window's shortcut id that shows a folder in the file browser.
constexpr int kShowFolder = 1;
} // namespace

CRecycleView::CRecycleView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
    , m_waiter(new FolderPageWaiter(this, "check share data is ready..."))
{}

const CDirNode &CRecycleView::GetNode() const
{
    return m_waiter->Node();
}

void CRecycleView::LoadRecycleBin()
{
    m_waiter->RequestPage(kBin, 0, true, true);
}

void CRecycleView::RequestFolder(QString id)
{
    m_waiter->RequestPage(id, 0, false, false);
}

void CRecycleView::SetNavPosition(QString id, int page, bool reset)
{
    m_waiter->SetNavPosition(id, page, reset, reset);
}

bool CRecycleView::CheckData()
{
    return m_waiter->CheckData();
}

void CRecycleView::ShowChildren(bool reset)
{
    SetData(m_waiter->Node().GetChildren(), reset, true);
}

void CRecycleView::CreateItem()
{
    auto *item = new CRecycleItem(GetList(), GetItemWidth(), GetItemHeight());
    item->InitUi();
    AppendItem(item);
}

void CRecycleView::FillItems()
{
    BindRows(
        [](CListItem *row, CNode *entry) { static_cast<CRecycleItem *>(row)->SetData(entry); });
}

void CRecycleView::OnScrollTo(int value)
{
    m_waiter->OnScrollTo(value, GetScrollBar()->maximum());
}

void CRecycleView::OpenSelected() {}

void CRecycleView::OnViewModeChanged() {}

void CRecycleView::OnNotifyMessage(QString msg, int type)
{
    emit notifyMessage(msg, type);
}

void CRecycleView::OnPositionClick()
{
    if (const auto *label = qobject_cast<CTextLabel *>(sender()))
        OpenFormerFolder(label->GetData().toString());
}

// Opens the former folder of the first selected entry only, however many are selected. The entry
// may be absent from the loaded node, hence the null check.
void CRecycleView::OpenSelectedPosition()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    CNode *entry = nullptr;
    m_waiter->Node().GetChildById(ids.first(), &entry);
    if (entry)
        OpenFormerFolder(entry->GetParentId());
}

void CRecycleView::OpenFormerFolder(const QString &folderId)
{
    if (folderId.isEmpty())
        return;
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(kShowFolder, folderId);
}

// Has no effect while there is no PageRefresher.
void CRecycleView::ReloadShortcuts()
{
    if (PageRefresher *window = PageRefresher::Instance())
        window->ReloadShortcuts(true);
}

// The order matters: the cached copy is dropped first, then page 0 is requested, and only then
// does the view move to it with a reset.
void CRecycleView::ReloadFirstPage()
{
    DataCenter::GetInstance()->RemoveDirNode(m_waiter->Node().GetId());
    RequestFolder(m_waiter->Node().GetId());
    SetNavPosition(m_waiter->Node().GetId(), 0, true);
}

// Asks in one of two ways, depending on the hidden state. With type "1" the user must pass the
// safe key dialog, and its key is handed back; otherwise a plain confirmation is enough and key
// stays empty, which makes DeleteFiles skip the key check. False means that the user declined.
bool CRecycleView::AskDeletion(QString *key)
{
    key->clear();
    QString validType;
    int show = 0;
    DataCenter::GetInstance()->GetHiddenState(&validType, &show);
    if (validType == QLatin1String("1")) {
        SafeVerifyWnd verify(this);
        if (verify.exec() != QDialog::Accepted)
            return false;
        *key = verify.GetSafeKey();
        return true;
    }
    MyMessageBox box(this, QStringLiteral("信息提示"), QStringLiteral("确认要永久删除文件吗？"));
    box.SetTipText(QStringLiteral("如点确定，文件将被彻底删除，无法恢复！"));
    return box.exec() == QDialog::Accepted;
}

void CRecycleView::DeleteSelected()
{
    // Checked before asking, so that no dialog appears when nothing is selected.
    if (GetSelectedIds().isEmpty())
        return;
    QString key;
    // The ids are dropped only after a successful deletion; a declined prompt or a failed call
    // keeps them for another try.
    if (AskDeletion(&key) && DeleteFiles(key, false))
        ClearSelectedIds();
}

void CRecycleView::EmptyRecycleBin()
{
    QString key;
    if (AskDeletion(&key))
        DeleteFiles(key, true);
}

bool CRecycleView::DeleteFiles(QString key, bool all)
{
    QStringList ids = GetSelectedIds();
    // This guard is essential: an empty list tells the service to empty the whole bin, so a
    // deletion of selected entries must never go on without ids. The selection is read here, after
    // the prompt, and not passed in by the caller.
    if (ids.isEmpty() && !all)
        return false;
    // No ids: the service empties the whole bin.
    if (all)
        ids.clear();
    QString error;
    // An empty result means that the key was not accepted. Nothing has been deleted at this point,
    // and the default text is used when the service gave none.
    if (!key.isEmpty() && FileOperator::GetInstance()->CheckSecurityKey(key, &error).isEmpty()) {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("安全密钥验证失败") : error, 1);
        return false;
    }
    if (!FileOperator::GetInstance()->DeleteForever(ids, &error)) {
        emit notifyMessage(
            all ? QStringLiteral("清空回收站失败") : QStringLiteral("删除回收站文件失败"), 2);
        return false;
    }
    CDirNode &node = m_waiter->Node();
    // Copied before Clear and then put back, so the empty node remains the same folder for the
    // request below.
    const QString id = node.GetId();
    if (all) {
        node.Clear();
        node.SetId(id);
        ShowChildren(false);
        DataCenter::GetInstance()->RemoveDirNode(id);
        RequestFolder(id);
        emit notifyMessage(QStringLiteral("清空回收站成功"), 3);
    } else {
        // The entries leave the rows at once, and the reload then fetches the first page as the
        // service now has it.
        node.DeleteChilds(ids);
        ShowChildren(false);
        ReloadFirstPage();
        emit notifyMessage(QStringLiteral("删除回收站文件成功"), 3);
    }
    // Reached only after success; the early returns above leave the selection as it was.
    ClearSelection();
    return true;
}

void CRecycleView::RevertSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    QString error;
    const bool restored = FileOperator::GetInstance()->RevertFiles(ids, &error);
    CDirNode &node = m_waiter->Node();
    QStringList formerFolders;
    // The former folders must be collected before DeleteChilds, because afterwards the entries can
    // no longer be looked up in the node.
    node.GetChildsParentIds(ids, &formerFolders);
    node.DeleteChilds(ids);
    ShowChildren(false);
    ReloadFirstPage();
    if (restored) {
        emit notifyMessage(QStringLiteral("还原成功"), 3);
        // The shortcuts are reloaded only when the restore succeeded.
        ReloadShortcuts();
    } else {
        emit notifyMessage(error.isEmpty() ? QStringLiteral("网络异常，请刷新重试") : error, 1);
    }
    // Cached copies of the former folders do not contain the restored entries, so they are
    // dropped. qAsConst keeps the loop from detaching the list.
    for (const QString &folder : qAsConst(formerFolders))
        DataCenter::GetInstance()->RemoveDirNode(folder);
    ClearSelection();
}
