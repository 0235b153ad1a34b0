/*
 * Shows the history of received items and acts on it. Loading, paging and the node being shown
 * belong to the FolderPageWaiter, to which the navigation methods pass their calls. Deleting and
 * clearing first ask the service, then change the node so that the rows follow at once, and at
 * last drop the folder cached in DataCenter and request it again. Results go out through
 * notifyMessage, with type 3 for success and 2 for failure.
 */
#include "CReceiveView.h"

#include "CReceiveItem.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/PageNavigator.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/CustomListWidget.h"
#include "client/widgets/FolderPageWaiter.h"

#include <QScrollBar>
#include <QVariant>

namespace {
const QString kReceived = QString::fromLatin1(ReceiveFolderId);
// The main window's shortcut id that shows a folder in the file browser.
constexpr int kShowFolder = 1;
} // namespace

CReceiveView::CReceiveView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
    , m_waiter(new FolderPageWaiter(this, "check share data is ready..."))
{}

const CDirNode &CReceiveView::GetNode() const
{
    return m_waiter->Node();
}

void CReceiveView::ShowReceived()
{
    DataCenter::GetInstance()->SetFileListRequest(kReceived, 0, QString(), QString(), 0, 0);
    SetNavPosition(kReceived, 0, true);
}

void CReceiveView::RequestFolder(QString id)
{
    m_waiter->RequestPage(id, 0, false, false);
}

void CReceiveView::SetNavPosition(QString id, int page, bool reset)
{
    m_waiter->SetNavPosition(id, page, reset, reset);
}

bool CReceiveView::CheckData()
{
    return m_waiter->CheckData();
}

void CReceiveView::Reload()
{
    // Before any folder was shown the waiter has no id, so the history folder itself is loaded.
    const QString id = m_waiter->FolderId().isEmpty() ? kReceived : m_waiter->FolderId();
    // The cached folder has to go before the request, so that the old records are not taken for
    // the fresh ones.
    DataCenter::GetInstance()->RemoveDirNode(id);
    RequestFolder(id);
    SetNavPosition(id, 0, true);
}

void CReceiveView::ShowChildren()
{
    SetData(m_waiter->Node().GetChildren(), false, true);
}

void CReceiveView::DeleteSelected()
{
    const QStringList ids = GetSelectedIds();
    if (ids.isEmpty())
        return;
    // The call returns a number, and anything below 1 counts as failure. The node is then left as
    // it is, but the selection is cleared in both cases.
    if (Requester::GetInstance()->DeleteReceiveHistory(ids) < 1) {
        emit notifyMessage(QStringLiteral("删除失败"), 2);
    } else {
        CDirNode &node = m_waiter->Node();
        // Removing the records locally updates the rows without waiting for the reload that
        // follows.
        node.DeleteChilds(ids);
        ShowChildren();
        const QString id = node.GetId();
        DataCenter::GetInstance()->RemoveDirNode(id);
        RequestFolder(id);
        SetNavPosition(id, 0, true);
        emit notifyMessage(QStringLiteral("删除成功"), 3);
    }
    ClearSelectedIds();
    ClearSelection();
}

void CReceiveView::ClearAll()
{
    if (Requester::GetInstance()->ClearReceiveHistory() < 1) {
        emit notifyMessage(QStringLiteral("清空失败"), 2);
    } else {
        CDirNode &node = m_waiter->Node();
        // The id is copied before Clear and put back after it, so the emptied node still stands
        // for the same folder, and the cache removal and the request use the right id.
        const QString id = node.GetId();
        node.Clear();
        node.SetId(id);
        ShowChildren();
        DataCenter::GetInstance()->RemoveDirNode(id);
        RequestFolder(id);
        emit notifyMessage(QStringLiteral("清空成功"), 3);
    }
    ClearSelection();
}

// Chooses by type: 0 is a folder and opens by its real file id, 2 opens the folder that the item
// was saved into, and the rest is opened as a file through Requester. An id that is not among the
// loaded children is ignored.
void CReceiveView::OpenReceived(QString id)
{
    CNode *entry = nullptr;
    m_waiter->Node().GetChildById(id, &entry);
    if (!entry)
        return;
    if (entry->GetType() == 0) {
        ShowFolder(entry->GetRealFileId());
        return;
    }
    if (entry->GetType() == 2) {
        ShowFolder(entry->GetParentId());
        return;
    }
    auto *file = dynamic_cast<CFileNode *>(entry);
    if (!file)
        return;
    QString message;
    int code = 0;
    QString text1;
    QString text2;
    bool reload = false;
    const bool opened = Requester::GetInstance()->OpenNode(
        this, file, kReceived, &message, &code, &text1, &text2, &reload, true);
    // The entry must keep the id that its row carries, because later clicks look it up by that id.
    file->SetId(id);
    // A nonzero code turns the message into six fields joined by "@@@": message, code, real file
    // id, SHA-1 and the two texts. Empty fields keep their separators, so the positions stay
    // fixed, and the result is never empty, so it is always reported.
    if (code != 0) {
        message = QStringList{message,
                              QString::number(code),
                              file->GetRealFileId(),
                              file->GetSha1(),
                              text1,
                              text2}
                      .join(QStringLiteral("@@@"));
    }
    if (!message.isEmpty())
        emit notifyMessage(message, opened ? 3 : 2);
}

void CReceiveView::ShowFolder(const QString &folderId)
{
    // Does nothing for an entry without a folder id, or while no PageNavigator exists.
    if (folderId.isEmpty())
        return;
    if (PageNavigator *window = PageNavigator::Instance())
        window->ActivateShortcut(kShowFolder, folderId);
}

void CReceiveView::OnNameClick()
{
    // Works only when called through a signal of a CTextLabel; on a direct call sender() is null
    // and nothing opens.
    if (const auto *label = qobject_cast<CTextLabel *>(sender())) {
        const QString id = label->GetData().toString();
        if (!id.isEmpty())
            OpenReceived(id);
    }
}

void CReceiveView::OnPositionClick()
{
    if (const auto *label = qobject_cast<CTextLabel *>(sender()))
        ShowFolder(label->GetData().toString());
}

void CReceiveView::CreateItem()
{
    auto *item = new CReceiveItem(GetList(), GetItemWidth(), GetItemHeight());
    item->InitUi();
    AppendItem(item);
}

void CReceiveView::FillItems()
{
    BindRows(
        [](CListItem *row, CNode *entry) { static_cast<CReceiveItem *>(row)->SetData(entry); });
}

void CReceiveView::OnScrollTo(int value)
{
    m_waiter->OnScrollTo(value, GetScrollBar()->maximum());
}
