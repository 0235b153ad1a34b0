// CTransferListView: the entries, the rows and the one-second tick.
#include "CTransferListView.h"

#include "CTransferItem.h"
#include "client/core/DataCenter.h"
#include "client/core/WindowNotices.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferTaskEntry.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CustomListWidget.h"
#include "client/widgets/RowOrderHold.h"

#include <QAction>
#include <QScrollBar>
#include <QTimerEvent>

namespace {
// Read when a view is constructed, so a changed period reaches views built afterwards and leaves
// running timers alone.
int s_tickMs = CTransferListView::kTickMs;
} // namespace

CTransferListView::CTransferListView(QWidget *parent, int itemWidth, int itemHeight, int direction)
    : CListView(parent, itemWidth, itemHeight)
    , m_direction(direction)
    , m_hold(new RowOrderHold(this))
{
    // Runs whether or not the list is visible, because finished tasks are counted for a hidden
    // list too. A coarse timer may drift by a few percent, which a tick of one second can bear.
    m_timerId = startTimer(s_tickMs, Qt::CoarseTimer);
    // Once the hold lets go, a reload puts the rows into the order it held back. It passes false
    // so that the scroll position and the selection survive.
    connect(m_hold, &RowOrderHold::released, this, [this] { Refresh(false); });
}

CTransferListView::~CTransferListView()
{
    // The base's pool goes first: no row may outlive its entry.
    SetData({}, true, false);
    ClearEntries();
}

// Zero or a negative value restores kTickMs.
void CTransferListView::SetTickPeriodForTest(int ms)
{
    s_tickMs = ms > 0 ? ms : kTickMs;
}

// The mark is looked for anywhere in the id and with its exact case, so the id of an ordinary task
// must not contain it.
bool CTransferListView::IsHidden(const QString &taskId)
{
    return taskId.contains(QLatin1String(SPECIAL_TASK_MARK));
}

bool CTransferListView::IsFinished(int status)
{
    return TransferLifecycle::IsTaskFinished(status);
}

QList<TransferTaskEntry> CTransferListView::ReadTasks() const
{
    QList<TransferTaskEntry> tasks;
    DataCenter::GetInstance()->GetTaskEntries(m_direction == TRANSFER_UPLOAD, &tasks);
    return tasks;
}

// A reset takes the current count as the new baseline: with 5 tasks finished by now, the next tick
// announces the sixth and not the five before it.
void CTransferListView::Refresh(bool reset)
{
    const QList<TransferTaskEntry> tasks = ReadTasks();
    if (reset)
        m_lastFinished = CountFinished(tasks);
    SetEntries(tasks, reset);
}

// Turns one store read into the ordered nodes the base list shows. Nodes are looked up by task id
// and updated in place, so rows keep their entries across reloads; nodes for unlisted tasks are
// deleted last, after SetData has replaced the list that pointed at them.
void CTransferListView::SetEntries(const QList<TransferTaskEntry> &tasks, bool reset)
{
    // The stamp marks what this reload has met. It is at least 1 on the first reload, so a fresh
    // Entry with stamp 0 does not pass for one already listed.
    const int stamp = ++m_stamp;
    bool added = false;
    QList<CNode *> ordered;
    ordered.reserve(tasks.size());
    // Running tasks first, then the rest; each group newest first.
    for (int pass = 0; pass < 2; ++pass) {
        // Walking backwards puts the store's last task first. For A running, B finished, C
        // running, pass 0 gives C, A and pass 1 adds B.
        for (int i = tasks.size() - 1; i >= 0; --i) {
            const TransferTaskEntry &task = tasks.at(i);
            const bool running = task.status == TASK_STATUS_TRANSFERRING;
            if (running != (pass == 0) || IsHidden(task.taskid))
                continue;
            // Creates an empty entry for an unknown id. The reference is used within this round
            // only, before the next insertion into the hash.
            Entry &entry = m_entries[task.taskid];
            // An id that occurs twice is listed once, under its first match, so a running record
            // wins over one that is not. Otherwise the same node would stand in the list twice.
            if (entry.stamp == stamp)
                continue;
            entry.stamp = stamp;
            if (!entry.node) {
                entry.node = new CFileNode;
                entry.node->SetId(task.taskid);
                added = true;
            }
            CFileNode *node = entry.node;
            // The extension is derived from the name, so both change together and are left alone
            // while the name is the same.
            if (node->GetName() != task.name) {
                node->SetName(task.name);
                node->SetFileExt(CUtility::GetFileSuffix(task.name));
            }
            node->SetType(task.type);
            if (node->GetSize() != task.filesize)
                node->SetSize(task.filesize);
            // The node's total size carries the loaded amount here; the file's full size is in
            // SetSize.
            node->SetTotalSize(task.loaded);
            ordered.append(node);
        }
    }
    // A started task would move up under the pointer, and the next click
    // land on another task's button.
    SetData(reset ? ordered : m_hold->Arrange(GetEntries(), ordered), reset, true);
    // The rows show the new entries now: the ones no longer listed can go.
    if (added || m_entries.size() != ordered.size()) {
        // Each listed id is in the hash, so equal counts mean nothing is stale. With 10 entries
        // and 9 listed, the walk finds the one whose stamp is old and drops it.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->stamp == stamp) {
                ++it;
                continue;
            }
            delete it->node;
            it = m_entries.erase(it);
        }
    }
}

// The rows must have let go of the nodes before this call, as the destructor ensures by setting
// empty data first.
void CTransferListView::ClearEntries()
{
    for (const Entry &entry : qAsConst(m_entries))
        delete entry.node;
    m_entries.clear();
}

// Reads the store afresh and leaves m_lastFinished alone, so calling it does not affect what the
// next tick announces.
int CTransferListView::CountFinished() const
{
    return CountFinished(ReadTasks());
}

int CTransferListView::CountFinished(const QList<TransferTaskEntry> &tasks)
{
    int count = 0;
    for (const TransferTaskEntry &task : tasks) {
        if (IsFinished(task.status) && !IsHidden(task.taskid))
            ++count;
    }
    return count;
}

// Takes the total from the store, whereas OnTick adds it up from the tasks it has already read.
void CTransferListView::UpdateRows()
{
    RepaintRows();
    emit totalSpeedChanged(
        DataCenter::GetInstance()->GetTotalSpeed(m_direction == TRANSFER_UPLOAD));
}

void CTransferListView::RepaintRows()
{
    DataCenter *center = DataCenter::GetInstance();
    const bool upload = m_direction == TRANSFER_UPLOAD;
    for (CListItem *row : GetItems()) {
        const QString id = row->GetId();
        TransferFileInfo task;
        center->GetTaskInfo(upload, id, &task);
        // A row with an empty id, or an id without an entry, is left as it is; value() looks up
        // without inserting. The cast holds because CreateItem fills the pool with CTransferItem
        // rows.
        if (!id.isEmpty() && m_entries.value(id).node)
            static_cast<CTransferItem *>(row)->Paint(task);
    }
}

// The test against 0 matters because startTimer returns 0 when it fails. Events of other timers go
// on to the base.
void CTransferListView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != 0)
        OnTick();
    CListView::timerEvent(event);
}

// A hidden list skips the reload, the painting and the speed, but still counts, so completions are
// announced while the user looks elsewhere.
void CTransferListView::OnTick()
{
    // One read serves the reload and the count.
    const QList<TransferTaskEntry> tasks = ReadTasks();
    if (isVisible()) {
        SetEntries(tasks, false);
        // Follows SetEntries so that the rows are painted for the tasks they have just been bound
        // to.
        RepaintRows();
        // The store's total, taken from the same read.
        float speed = 0;
        for (const TransferTaskEntry &task : tasks) {
            if (task.status == TASK_STATUS_TRANSFERRING)
                speed += task.speed;
        }
        emit totalSpeedChanged(speed);
    }
    // Before the load is done the count means nothing yet. While m_lastFinished is still -1, the
    // first count after the load becomes the baseline and old completions are not announced.
    if (!DataCenter::GetInstance()->IsTransferLoaded(m_direction == TRANSFER_UPLOAD))
        return;
    // From 5 to 7 finished, 2 are announced. If one is then deleted, the baseline drops to 6 and
    // the next completion announces 1.
    const int count = CountFinished(tasks);
    // Deleted tasks lower the count: following it down lets the next
    // completions be announced.
    if (m_lastFinished >= 0 && count > m_lastFinished)
        emit transferSuccess(count - m_lastFinished);
    m_lastFinished = count;
    if (WindowNotices *window = WindowNotices::Instance())
        window->UpdateTransferCount();
}

void CTransferListView::CreateItem()
{
    AppendItem(new CTransferItem(GetList(), GetItemWidth(), GetItemHeight(), m_direction));
}

// The direction is copied into the lambda, and each bound row paints itself from the store through
// SetItem.
void CTransferListView::FillItems()
{
    const int direction = m_direction;
    BindRows([direction](CListItem *row, CNode *entry) {
        static_cast<CTransferItem *>(row)->SetItem(entry, direction);
    });
}

// Reloads in the lower half of the range: with a maximum of 400, the value 200 does nothing and
// 201 reloads. A maximum of 0 means nothing to scroll and would divide by zero.
void CTransferListView::OnScrollTo(int value)
{
    const int maximum = GetScrollBar()->maximum();
    if (maximum > 0 && double(value) / maximum > 0.5)
        Refresh(false);
}

void CTransferListView::OpenSelected()
{
    const QStringList ids = GetSelectedIds();
    if (!ids.isEmpty())
        OpenItem(ids.first());
}

// The task may have left the list, in which case nothing is triggered. Type 1 opens the file
// itself; any other type opens its folder, in the cloud for an upload and on disk for a download.
void CTransferListView::OpenItem(QString id)
{
    CListView::OpenItem(id);
    const CFileNode *entry = m_entries.value(id).node;
    if (!entry)
        return;
    if (entry->GetType() == 1)
        Trigger(kOpenFile, QStringLiteral("打开文件"));
    else
        Trigger(m_direction == TRANSFER_UPLOAD ? kOpenCloudFolder : kOpenLocalFolder,
                QStringLiteral("打开目录"));
}

// The action lives on the stack and ends with this call. Receivers must be connected directly and
// must not keep the pointer.
void CTransferListView::Trigger(int data, const QString &text)
{
    QAction action(text, nullptr);
    action.setData(data);
    emit triggered(&action);
}
