// CTransferListView: the entries, the rows and the one-second tick.
#include "CTransferListView.h"

#include "CTransferItem.h"
#include "FileTransferUI.h"
#include "client/api/CUtility.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/widgets/CustomListWidget.h"

#include <QAction>
#include <QScrollBar>
#include <QTimerEvent>

namespace {
int s_tickMs = CTransferListView::kTickMs;
} // namespace

CTransferListView::CTransferListView(QWidget *parent, int itemWidth, int itemHeight, int direction)
    : CListView(parent, itemWidth, itemHeight)
    , m_direction(direction)
{
    m_timerId = startTimer(s_tickMs, Qt::CoarseTimer);
}

CTransferListView::~CTransferListView()
{
    // The base's pool goes first: no row may outlive its entry.
    SetData({}, true, false);
    ClearEntries();
}

void CTransferListView::SetTickPeriodForTest(int ms)
{
    s_tickMs = ms > 0 ? ms : kTickMs;
}

bool CTransferListView::IsHidden(const QString &taskId)
{
    return taskId.contains(QLatin1String(SPECIAL_TASK_MARK));
}

bool CTransferListView::IsFinished(int status)
{
    return status == TASK_STATUS_FILE_FINISHED || status == TASK_STATUS_FOLDER_FINISHED;
}

void CTransferListView::Refresh(bool reset)
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(m_direction == TRANSFER_UPLOAD, &tasks);
    if (reset)
        m_lastFinished = CountFinished();
    SetEntries(tasks, reset);
}

void CTransferListView::SetEntries(const QList<TransferFileInfo> &tasks, bool reset)
{
    QHash<QString, CFileNode *> previous;
    previous.swap(m_entries);
    m_entries.reserve(tasks.size());
    QList<CNode *> ordered;
    ordered.reserve(tasks.size());
    // Running tasks first, then the rest; each group newest first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = tasks.size() - 1; i >= 0; --i) {
            const TransferFileInfo &task = tasks.at(i);
            const bool running = task.status == TASK_STATUS_TRANSFERRING;
            if (running != (pass == 0) || IsHidden(task.taskid) || m_entries.contains(task.taskid))
                continue;
            CFileNode *node = previous.take(task.taskid);
            if (!node)
                node = new CFileNode;
            m_entries.insert(task.taskid, node);
            if (node->GetId() != task.taskid)
                node->SetId(task.taskid);
            if (node->GetName() != task.name) {
                node->SetName(task.name);
                node->SetFileExt(CUtility::GetFileSuffix(task.name));
            }
            node->SetType(task.type);
            if (node->GetSize() != task.filesize)
                node->SetSize(task.filesize);
            node->SetTotalSize(task.loaded);
            ordered.append(node);
        }
    }
    // The rows may still show the old entries: drop them after rebinding.
    SetData(ordered, reset, true);
    qDeleteAll(previous);
}

void CTransferListView::ClearEntries()
{
    qDeleteAll(m_entries);
    m_entries.clear();
}

int CTransferListView::CountFinished() const
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(m_direction == TRANSFER_UPLOAD, &tasks);
    int count = 0;
    for (const TransferFileInfo &task : qAsConst(tasks)) {
        if (IsFinished(task.status) && !IsHidden(task.taskid))
            ++count;
    }
    return count;
}

void CTransferListView::UpdateRows()
{
    DataCenter *center = DataCenter::GetInstance();
    const bool upload = m_direction == TRANSFER_UPLOAD;
    for (CListItem *row : GetItems()) {
        const QString id = row->GetId();
        TransferFileInfo task;
        center->GetTaskInfo(upload, id, &task);
        if (!id.isEmpty() && m_entries.contains(id))
            static_cast<CTransferItem *>(row)->Paint(task);
    }
    if (auto *page = qobject_cast<FileTransferUI *>(parentWidget()))
        page->SetTotalSpeed(center->GetTotalSpeed(upload));
}

void CTransferListView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != 0)
        OnTick();
    CListView::timerEvent(event);
}

void CTransferListView::OnTick()
{
    if (isVisible()) {
        Refresh(false);
        UpdateRows();
    }
    if (!DataCenter::GetInstance()->IsTransferLoaded(m_direction == TRANSFER_UPLOAD))
        return;
    const int count = CountFinished();
    // Deleted tasks lower the count: following it down lets the next
    // completions be announced.
    if (m_lastFinished >= 0 && count > m_lastFinished)
        emit transferSuccess(count - m_lastFinished);
    m_lastFinished = count;
    if (QWidget *main = FindMainWindow())
        QMetaObject::invokeMethod(main, "UpdateTransferCount");
}

void CTransferListView::CreateItem()
{
    AppendItem(new CTransferItem(GetList(), GetItemWidth(), GetItemHeight(), m_direction));
}

void CTransferListView::FillItems()
{
    const int direction = m_direction;
    BindRows([direction](CListItem *row, CNode *entry) {
        static_cast<CTransferItem *>(row)->SetItem(entry, direction);
    });
}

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

void CTransferListView::OpenItem(QString id)
{
    CListView::OpenItem(id);
    const CFileNode *entry = m_entries.value(id);
    if (!entry)
        return;
    if (entry->GetType() == 1)
        Trigger(kOpenFile, QStringLiteral("打开文件"));
    else
        Trigger(m_direction == TRANSFER_UPLOAD ? kOpenCloudFolder : kOpenLocalFolder,
                QStringLiteral("打开目录"));
}

void CTransferListView::Trigger(int data, const QString &text)
{
    QAction action(text, nullptr);
    action.setData(data);
    emit triggered(&action);
}
