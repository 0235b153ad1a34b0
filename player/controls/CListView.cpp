/*
 * Shows a long list of entries through a few reusable rows. Refresh and OnValueChanged run the
 * same sequence: Relayout fits the pool and the scroll range, CollectSelectedIds saves the list's
 * marks as ids, FillItems lets the subclass bind entries to rows, and SyncSelection puts the marks
 * back. The scroll value is the index of the first entry shown. The order of m_selectedIds
 * matters, since its last id is the anchor for keyboard steps and Shift presses.
 */
#include "CListView.h"

#include "CListItem.h"
#include "player/CNode.h"
#include "player/DataCenter.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>

namespace player {

CListView::CListView(QWidget *parent, int itemWidth, int itemHeight)
    : QWidget(parent)
{
    m_list = new QListWidget(this);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar = new QScrollBar(this);
    m_scrollBar->hide();
    m_list->setStyleSheet(
        QStringLiteral("QListWidget::Item{border-radius:2px;border:none;}"
                       "QListWidget::Item:hover{background-color:#333333;}"
                       "QListWidget::Item:selected{background-color:#2777f8;}"
                       "QListWidget{outline:0px; background-color:#18181a;border:none;}"));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_scrollBar->setOrientation(Qt::Vertical);
    m_scrollBar->setStyleSheet(DataCenter::GetInstance()->GetVScrollBarQss());
    if (itemWidth > 0 && itemHeight > 0) {
        m_itemWidth = itemWidth;
        m_itemHeight = itemHeight;
    }
    // A virtual call in a constructor cannot reach a subclass, and the qualified name makes that
    // plain. The signals are connected afterwards, so this first layout triggers no slot.
    CListView::UpdateLayout();
    m_scrollBar->setValue(0);
    connect(m_list, &QListWidget::itemPressed, this, &CListView::OnItemPressed);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CListView::OnItemSelectionChanged);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CListView::OnValueChanged);
}

CListView::~CListView()
{
    // The rows have no QObject parent, so they are deleted here, while the list that holds their
    // items still exists.
    RemoveItems(m_rows.size());
}

void CListView::UpdateLayout()
{
    m_list->setGeometry(1, 1, width() - m_rightMargin - 12, height() - 2);
    m_scrollBar->setGeometry(width() - m_rightMargin - 4, 1, 4, height() - 2);
    Refresh();
}

void CListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void CListView::SetData(const QList<CNode *> &entries, bool reset)
{
    // Only the pointers are kept and the nodes are not deleted here, so they must outlive their
    // use by the view. The entries are replaced first because setValue, if it changes the value,
    // runs OnValueChanged at once.
    m_entries = entries;
    if (reset) {
        m_scrollBar->setValue(0);
        m_selectedIds.clear();
    }
    Refresh();
}

void CListView::Refresh()
{
    Relayout();
    // Must precede FillItems: the rows still carry the ids they were selected under, and rebinding
    // overwrites them.
    CollectSelectedIds();
    FillItems();
    SyncSelection();
}

int CListView::VisibleRows() const
{
    // Counts whole rows only: a height of 95 with rows of 30 gives 3. The constructor accepts only
    // a positive item height over the default 1, which keeps the divisor above zero.
    return qMax(0, m_list->height()) / m_itemHeight;
}

void CListView::Relayout()
{
    const int visible = VisibleRows();
    m_shownRows = qMin(m_entries.size(), visible);
    while (m_rows.size() < m_shownRows) {
        const int before = m_rows.size();
        CreateItem();
        // The base CreateItem adds nothing, so without this check the loop would never end.
        if (m_rows.size() == before)
            break;
    }
    if (m_rows.size() > m_shownRows)
        RemoveItems(m_rows.size() - m_shownRows);
    const bool scrolls = m_entries.size() > visible && visible > 0;
    if (scrolls) {
        // With 10 entries and 4 visible rows the range is 0 to 6, and value 6 shows entries 6 to
        // 9. A smaller range can clamp the value, which runs OnValueChanged inside this call.
        m_scrollBar->setRange(0, m_entries.size() - visible);
        m_scrollBar->setPageStep(visible);
        m_list->setSpacing(0);
        m_scrollBar->show();
    } else {
        m_scrollBar->hide();
        m_scrollBar->setValue(0);
    }
}

void CListView::RemoveItems(int count)
{
    // Rows go from the end, so row i keeps standing for the entry at the scroll value plus i. A
    // count above the pool size just empties it.
    for (int i = 0; i < count && !m_rows.isEmpty(); ++i)
        delete m_rows.takeLast();
}

int CListView::FirstShown() const
{
    const int first = m_scrollBar->value();
    // Without entries even value 0 fails the test and gives -1, on which BindRows leaves the pool
    // as it is.
    return first < 0 || first >= m_entries.size() ? -1 : first;
}

void CListView::CollectSelectedIds()
{
    // Only adds ids, because a selected entry scrolled out of view has no row to speak for it.
    // Rows not yet bound have an empty id and are skipped.
    for (QListWidgetItem *item : m_list->selectedItems()) {
        const QString id = item->data(Qt::UserRole).toString();
        if (!id.isEmpty() && !m_selectedIds.contains(id))
            m_selectedIds.append(id);
    }
}

void CListView::SyncSelection()
{
    for (CListItem *row : qAsConst(m_rows))
        row->SetSelected(m_selectedIds.contains(row->GetId()));
}

void CListView::ClearSelection()
{
    // Blocking the list keeps selectChange from being emitted. Rows and ids are both cleared,
    // since a row left marked would be collected again at the next refresh.
    const QSignalBlocker blocker(m_list);
    for (CListItem *row : qAsConst(m_rows))
        row->SetSelected(false);
    m_selectedIds.clear();
}

void CListView::SetItemSelected(const QString &id, bool select)
{
    if (id.isEmpty())
        return;
    if (select && !m_selectedIds.contains(id))
        m_selectedIds.append(id);
    else if (!select)
        m_selectedIds.removeAll(id);
    SyncSelection();
    // Called directly because the list stays silent when the entry has no row or its mark does not
    // change.
    OnItemSelectionChanged();
}

int CListView::IndexOf(const QString &id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->GetId() == id)
            return i;
    }
    return -1;
}

void CListView::SelectRange(const QString &fromId, const QString &toId)
{
    if (fromId.isEmpty() || toId.isEmpty())
        return;
    const int from = IndexOf(fromId);
    const int to = IndexOf(toId);
    if (from < 0 || to < 0)
        return;
    // Both ends are included and ids are added in entry order, whichever end comes first: from 5
    // to 2 adds 2, 3, 4, 5. Ids already selected keep their place.
    for (int i = qMin(from, to); i <= qMax(from, to); ++i) {
        const QString id = m_entries[i]->GetId();
        if (!m_selectedIds.contains(id))
            m_selectedIds.append(id);
    }
    SyncSelection();
}

CListItem *CListView::GetItemById(const QString &id) const
{
    // Searches the pool only, so null can also mean that the entry is out of view; ScrollToId
    // relies on this.
    for (CListItem *row : m_rows) {
        if (row->GetId() == id)
            return row;
    }
    return nullptr;
}

CNode *CListView::GetDataById(const QString &id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_entries[index];
}

QList<CListItem *> CListView::GetSelectedItems(QStringList &ids)
{
    CollectSelectedIds();
    // The ids cover the whole selection, while the returned rows cover only entries in the pool,
    // so the two can differ in length.
    ids = m_selectedIds;
    QList<CListItem *> rows;
    for (const QString &id : qAsConst(m_selectedIds)) {
        if (CListItem *row = GetItemById(id))
            rows.append(row);
    }
    return rows;
}

void CListView::ScrollToId(const QString &id)
{
    if (id.isEmpty() || GetItemById(id))
        return;
    // Aims to put the entry in the top row, but the bar clamps the value: with 10 entries and 4
    // rows, index 8 gives value 6 and lands in the third row. An unknown id scrolls to the start.
    m_scrollBar->setValue(qMax(0, IndexOf(id)));
}

void CListView::SelectNext(bool extend)
{
    Step(true, extend);
}

void CListView::SelectPrevious(bool extend)
{
    Step(false, extend);
}

void CListView::Step(bool forward, bool extend)
{
    if (m_selectedIds.isEmpty()) {
        if (m_entries.isEmpty())
            return;
        const QString id = (forward ? m_entries.first() : m_entries.last())->GetId();
        m_selectedIds.append(id);
        SetItemSelected(id, true);
        ScrollToId(id);
        return;
    }
    const QString anchor = m_selectedIds.last();
    if (!extend)
        m_selectedIds.clear();
    const int index = IndexOf(anchor);
    if (index < 0)
        return;
    const int count = m_entries.size();
    // Wraps at both ends. With 5 entries, forward from 4 gives 5 % 5 = 0 and back from 0 gives 4 %
    // 5 = 4; adding count - 1 instead of subtracting 1 avoids a negative remainder.
    const QString target = m_entries[(index + (forward ? 1 : count - 1)) % count]->GetId();
    if (!m_selectedIds.contains(target)) {
        m_selectedIds.append(target);
        SetItemSelected(target, true);
    } else {
        // Stepping back over an extended range gives up its far end.
        while (m_selectedIds.last() != target)
            SetItemSelected(m_selectedIds.last(), false);
    }
    ScrollToId(target);
}

void CListView::OnValueChanged(int value)
{
    OnScrollTo(value);
    Relayout();
    CollectSelectedIds();
    FillItems();
    SyncSelection();
}

void CListView::OnItemSelectionChanged()
{
    if (!isVisible())
        return;
    int selected = 0;
    for (CListItem *row : qAsConst(m_rows)) {
        const bool on = row->Item()->isSelected();
        // Repeats the state through the virtual SetSelected, so a subclass override also learns of
        // changes the list made itself.
        row->SetSelected(on);
        selected += on ? 1 : 0;
    }
    // Judged over all entries by id, whereas the number counts pooled rows only. It stays true
    // when there are no entries.
    bool all = true;
    for (const CNode *entry : qAsConst(m_entries))
        all = all && m_selectedIds.contains(entry->GetId());
    emit selectChange(all, selected);
}

void CListView::OnItemPressed(QListWidgetItem *item)
{
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // The modifiers are compared exactly, so Ctrl+Shift acts like a plain press and drops the old
    // ids. Shift with nothing selected passes an empty start, and SelectRange then adds nothing.
    if (modifiers == Qt::ShiftModifier) {
        const QString start = m_selectedIds.isEmpty() ? QString() : m_selectedIds.last();
        m_selectedIds.clear();
        SelectRange(start, item->data(Qt::UserRole).toString());
    } else if (modifiers != Qt::ControlModifier) {
        m_selectedIds.clear();
    }
    emit itemSelected(item->data(Qt::UserRole).toString());
}

void CListView::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing scrolls, so the wheel does not move a parent widget.
    event->accept();
    if (m_scrollBar->isHidden())
        return;
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // A delta of 240 from a real wheel moves back two rows; a synthesised event is divided by 16,
    // so 48 moves back three.
    const int unit = event->source() == Qt::MouseEventNotSynthesized ? 120 : 16;
    m_scrollBar->setValue(m_scrollBar->value() - delta / unit);
    m_list->setFocus();
}

} // namespace player
