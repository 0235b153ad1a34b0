// CLinkTaskListView: the rows, the page waiting and the refresh timer.
#include "CLinkTaskListView.h"

#include "CLinkTaskItem.h"
#include "client/core/DataCenter.h"
#include "client/core/WindowNotices.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/widgets/CustomListWidget.h"
#include "client/widgets/FolderPageWaiter.h"
#include "common/Logger.h"

#include <QAction>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>

namespace {
// Shared by all views and read when a timer starts, so a new value does not alter a timer already
// running.
int s_refreshMs = CLinkTaskListView::kRefreshMs;
constexpr int kFirstCountDelayMs = 1000;
} // namespace

CLinkTaskListView::CLinkTaskListView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
    , m_waiter(new FolderPageWaiter(this, "check offline data is ready..."))
{
    connect(m_waiter, &FolderPageWaiter::filled, this, &CLinkTaskListView::OnFilled);
    // With this view as context, the delayed call is dropped if the view is destroyed first.
    QTimer::singleShot(kFirstCountDelayMs, this, &CLinkTaskListView::onGetTranferingCnt);
}

void CLinkTaskListView::SetRefreshPeriodForTest(int ms)
{
    s_refreshMs = ms;
}

const CDirNode &CLinkTaskListView::GetNode() const
{
    return m_waiter->Node();
}

void CLinkTaskListView::Reload(bool force, bool reset)
{
    // The cached folder goes first, so that the request for page 0 is not met with the old rows.
    DataCenter::GetInstance()->RemoveDirNode(QString::fromLatin1(LinkTaskFolderId));
    m_waiter->RequestPage(QString::fromLatin1(LinkTaskFolderId), 0, force, reset);
}

void CLinkTaskListView::SetNavPosition(QString id, int page, bool force, bool reset)
{
    m_waiter->SetNavPosition(id, page, force, reset);
}

bool CLinkTaskListView::CheckData()
{
    return m_waiter->CheckData();
}

// Each fill reads the count afresh: the badges follow the list.
void CLinkTaskListView::OnFilled()
{
    // Only starts the timer; stopping it at a count of 0 is left to OnRefreshTimer.
    if (RefreshTaskCount(true) != 0)
        StartRefreshTimer();
}

int CLinkTaskListView::RefreshTaskCount(bool updateMainWindow)
{
    const int count = GetUnfinishedCount();
    // Stored before the window is told, so the new count is already in place if the window reads
    // it from there.
    DataCenter::GetInstance()->SetLinkTaskCount(count);
    if (updateMainWindow)
        UpdateMainWindowCount();
    return count;
}

void CLinkTaskListView::StartRefreshTimer()
{
    // Ends the earlier timer so that one at most runs; each fill with unfinished tasks thus begins
    // a full new period.
    if (m_refreshTimerId != 0)
        killTimer(m_refreshTimerId);
    m_refreshTimerId = startTimer(s_refreshMs, Qt::CoarseTimer);
}

void CLinkTaskListView::onGetTranferingCnt()
{
    // Stores the count only: no window is told and no timer starts.
    DataCenter::GetInstance()->SetLinkTaskCount(GetUnfinishedCount());
}

void CLinkTaskListView::timerEvent(QTimerEvent *event)
{
    // An id of 0 means no timer. The event goes on to the base class in either case, which may
    // have timers of its own.
    if (event->timerId() == m_refreshTimerId && m_refreshTimerId != 0)
        OnRefreshTimer();
    CListView::timerEvent(event);
}

void CLinkTaskListView::OnRefreshTimer()
{
    // A hidden list skips the reload but is still counted below, so the badges stay current. The
    // selection is cleared before the rows are replaced, and the signal tells listeners that
    // nothing is selected.
    if (isVisible()) {
        Logger::GetInstance()->Write(LOG_DEBUG, "check the number of unfinished tasks .");
        ClearSelection();
        Reload(true, true);
        emit selectChange(false, 0);
    }
    if (RefreshTaskCount(true) == 0 && m_refreshTimerId != 0) {
        killTimer(m_refreshTimerId);
        m_refreshTimerId = 0;
    }
}

void CLinkTaskListView::UpdateMainWindowCount()
{
    if (WindowNotices *window = WindowNotices::Instance())
        window->UpdateTransferCount();
}

void CLinkTaskListView::CreateItem()
{
    auto *item = new CLinkTaskItem(GetList(), GetItemWidth(), GetItemHeight());
    // The controls must exist before the row joins the list, where FillItems may bind it to a
    // node.
    item->InitUi();
    AppendItem(item);
}

void CLinkTaskListView::FillItems()
{
    // The cast holds because CreateItem appends nothing but CLinkTaskItem rows.
    BindRows(
        [](CListItem *row, CNode *entry) { static_cast<CLinkTaskItem *>(row)->SetData(entry); });
}

void CLinkTaskListView::OnScrollTo(int value)
{
    m_waiter->OnScrollTo(value, GetScrollBar()->maximum());
}

void CLinkTaskListView::OnViewModeChanged() {}

void CLinkTaskListView::OpenSelected()
{
    OpenFirstSelected();
}

void CLinkTaskListView::OpenFirstSelected()
{
    const QStringList ids = GetSelectedIds();
    if (!ids.isEmpty() && !ids.first().isEmpty())
        OpenItem(ids.first());
}

void CLinkTaskListView::OpenItem(QString id)
{
    CListView::OpenItem(id);
    const CNode *entry = Entry(id);
    // The signal carries the entry's real file id, not the task id. A task without one, or no
    // longer in the node, sends nothing.
    if (entry && !entry->GetRealFileId().isEmpty())
        Trigger(kOpenFolder, QStringLiteral("打开目录"), entry->GetRealFileId());
}

void CLinkTaskListView::CopySelectedLink()
{
    const QStringList ids = GetSelectedIds();
    if (!ids.isEmpty())
        CopyLink(ids.first());
}

void CLinkTaskListView::CopyLink(QString id)
{
    const CNode *entry = Entry(id);
    if (!entry)
        return;
    QString url;
    int rate = 0, percent = 0, move = 0, status = 0, err = 0;
    bool canAppeal = false;
    // Only the address is used; the other variables are there because the call fills them all.
    entry->GetLinkTaskInfo(&url, &rate, &percent, &move, &status, &err, &canAppeal);
    if (!url.isEmpty())
        Trigger(kCopyLink, QStringLiteral("复制链接"), url);
}

void CLinkTaskListView::Trigger(int data, const QString &text, const QString &param)
{
    // The action lives on the stack and is gone when this returns. Receivers must use it during
    // the emit, through a direct connection, and must not keep the pointer.
    QAction action(text, nullptr);
    action.setData(data);
    emit triggered(&action, param);
}

CNode *CLinkTaskListView::Entry(const QString &id) const
{
    // Starts as null, so an id the lookup does not resolve comes back as null; callers test for
    // that.
    CNode *entry = nullptr;
    m_waiter->Node().GetChildById(id, &entry);
    return entry;
}
