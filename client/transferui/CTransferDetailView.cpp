// CTransferDetailView: the task's failed items as rows.
#include "CTransferDetailView.h"

#include "CTransferDetailItem.h"
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CustomListWidget.h"
#include "common/Logger.h"

CTransferDetailView::CTransferDetailView(QWidget *parent)
    : CListView(parent, 40, 40)
{}

// The direction is stored first because the load below it reads the record by direction. Forcing
// makes a task that is already shown be read again.
void CTransferDetailView::ShowTask(QString taskId, int direction)
{
    m_direction = direction;
    SetNavPosition(taskId, 0, true);
}

void CTransferDetailView::SetNavPosition(QString id, int page, bool force)
{
    // An unforced call for the position already shown does nothing, so it does not pick up changes
    // in the store.
    if (!force && id == m_taskId && page == m_page)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "SetNavPosition : %s %d", qPrintable(id), page);
    m_taskId = id;
    m_page = page;
    m_force = force;
    CheckData();
}

bool CTransferDetailView::CheckData()
{
    // Has to be worked out before the load, which gives the node the new task id and would make
    // the comparison equal.
    const bool reload = m_force || m_taskId != m_node.GetId();
    // Without a task the node is emptied and the view is given an empty list, so no rows of the
    // previous task remain.
    if (m_taskId.isEmpty()) {
        m_node.Clear();
        m_node.SetId(QString());
        SetData({}, true, false);
        m_force = false;
        return true;
    }
    LoadTaskElements(m_taskId);
    if (reload || !m_node.IsPageLoaded(m_page)) {
        Logger::GetInstance()->Write(
            LOG_INFO, "fill data : %s %d %d", qPrintable(m_taskId), m_page, int(m_force));
    }
    // The node was rebuilt: the view must not keep entries of the old one.
    SetData(m_node.GetChildren(), reload, false);
    m_force = false;
    return true;
}

// Rebuilds the node from the stored record. All failed elements form a single page: with 7 of
// them, page size and total count are both 7, and that page is marked as loaded at once.
void CTransferDetailView::LoadTaskElements(QString taskId)
{
    TransferFileInfo task;
    DataCenter::GetInstance()->GetTaskInfo(m_direction != TRANSFER_DOWNLOAD, taskId, &task);
    m_node.Clear();
    m_node.SetId(taskId);
    m_node.SetPageSize(task.failed.size());
    m_node.SetTotalCount(task.failed.size());
    m_node.SetPage(m_page);
    m_node.AddLoadedPage(m_page);
    for (const TransferElementInfo &element : qAsConst(task.failed))
        AddElement(taskId, element);
}

// Some node fields carry other values here: the parent id is the element's path and the total size
// is the sum of its loaded blocks. CTransferDetailItem and WriteErrorList read them in that sense,
// so change all three together.
void CTransferDetailView::AddElement(const QString &taskId, const TransferElementInfo &element)
{
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(
        m_direction != TRANSFER_DOWNLOAD, taskId, element, &blocks);
    CFileNode child;
    child.SetType(1);
    child.SetName(element.localname);
    child.SetId(element.fileid);
    child.SetParentId(element.path);
    child.SetSize(element.filesize);
    child.SetTotalSize(CUtility::GetBlocksLoaded(blocks));
    child.SetFileExt(CUtility::GetFileSuffix(element.localname));
    child.SetPage(m_page);
    // A message stored with the element wins; the text for the error code is used only when there
    // is none.
    child.SetFailInfo(element.message.isEmpty() ? CUtility::GetErrorText(element.error, m_direction)
                                                : element.message);
    m_node.AddChild(&child);
}

void CTransferDetailView::CreateItem()
{
    auto *item = new CTransferDetailItem(GetList(), GetItemWidth(), GetItemHeight());
    // The widgets must exist before the row joins the list, as filling it uses them at once.
    item->InitUi();
    AppendItem(item);
}

void CTransferDetailView::FillItems()
{
    BindRows([](CListItem *row, CNode *entry) {
        // The cast holds because CreateItem appends no other row type.
        static_cast<CTransferDetailItem *>(row)->SetData(entry);
    });
}

// Every failed item is listed from the start: there is nothing to page in.
void CTransferDetailView::OnScrollTo(int) {}

void CTransferDetailView::OpenSelected() {}

void CTransferDetailView::OnViewModeChanged() {}
