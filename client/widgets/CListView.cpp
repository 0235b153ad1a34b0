// CListView: construction, layout, the row pool, scrolling and pointer input.
#include "CListView.h"

#include "CListItem.h"
#include "CustomListWidget.h"
#include "client/core/DataCenter.h"
#include "client/records/CNode.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {
const int kScrollBarWidth = 8;
// A tick moves the scroll bar by one step, so this gives five steps a second.
const int kAutoScrollMs = 200;
// One wheel notch; touchpads report much finer steps.
const int kWheelNotch = 120;
const int kFineWheelStep = 16;

const char *const kListStyle
    = "QListWidget::Item{border-bottom:1px solid #f3f4f5;}QListWidget::Item:hover{}"
      "QListWidget::Item:selected{background-color:#e8f0fc;}QListWidget{outline:0px; border:none}";
const char *const kGridStyle
    = "QListWidget::Item{border-radius:4px; background-color:#ffffff; border:none;}"
      "QListWidget::Item:hover{}QListWidget::Item:selected{background-color:#e8f0fc;}"
      "QListWidget{outline:0px;}";
const char *const kFramedListStyle
    = "QListWidget::Item{border-bottom:1px solid #f3f4f5;}QListWidget::Item:hover{}"
      "QListWidget::Item:selected{background-color:#e8f0fc;}QListWidget{outline:0px;}";
} // namespace

CListView::CListView(QWidget *parent, int itemWidth, int itemHeight)
    : QWidget(parent)
    , m_list(new CustomListWidget(this))
    , m_countLabel(new QLabel(this))
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The separate m_scrollBar counts entries or grid rows, not pixels, so the list's own bars
    // stay off.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows never scroll inside the list: the view rebinds them instead.
    m_list->setAutoScroll(false);
    m_scrollBar->hide();
    // Comes before the connections, so the scroll bar reaches no slot yet, and the empty entry
    // list means that no row is created.
    SetViewMode(0, itemWidth, itemHeight);

    connect(m_list, &QListWidget::itemPressed, this, &CListView::OnItemPressed);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CListView::OnItemDoubleClicked);
    connect(m_list, &CustomListWidget::dragMove, this, &CListView::OnDragMove);
    connect(m_list, &CustomListWidget::dragLeave, this, &CListView::OnDragLeave);
    connect(m_list, &CustomListWidget::beginScroll, this, &CListView::OnBeginScroll);
    connect(m_list, &CustomListWidget::endScroll, this, &CListView::OnEndScroll);
    connect(m_list, &CustomListWidget::cleanSelection, this, &CListView::OnClearSelection);
    connect(m_list, &CustomListWidget::shortcutActived, this, &CListView::OnShortcutActived);
    connect(m_scrollBar,
            &QScrollBar::valueChanged,
            this,
            &CListView::OnValueChanged,
            Qt::UniqueConnection);
    // A parent opts in by having this slot. It is looked up first because connecting by name to a
    // missing slot would log a warning.
    if (parent && parent->metaObject()->indexOfSlot("OnEmpty(int,bool)") >= 0)
        connect(this, SIGNAL(empty(int, bool)), parent, SLOT(OnEmpty(int, bool)));
}

CListView::~CListView()
{
    // Rows must go while the inner list still exists, since they delete entries that belong to it.
    // The list is a child widget and is only destroyed after this body.
    RemoveItems(m_items.size());
}

// Only the pointers are copied, so the nodes must stay alive for as long as they are listed here.
void CListView::SetData(const QList<CNode *> &entries, bool reset, bool notifyEmpty)
{
    // Replaced before the scroll bar moves: setValue can run OnValueChanged at once, and that
    // binds rows from m_entries.
    m_entries = entries;
    if (reset) {
        m_scrollBar->setValue(0);
        SetSelectedIds({});
        m_list->ForgetPress();
    }
    const bool dropped = DropUnlistedSelection();
    // The order matters: Relayout sizes the pool and the scroll range, FillItems gives the rows
    // their entries, and the selection is synced once the rows carry their new ids.
    Relayout();
    FillItems();
    SyncSelection();
    // The page's commands and counts follow what is left selected.
    if (dropped)
        OnItemSelectionChanged();
    if (notifyEmpty)
        emit empty(m_viewMode, m_entries.isEmpty());
}

void CListView::SetViewMode(int mode, int itemWidth, int itemHeight)
{
    if (mode != m_viewMode) {
        m_viewMode = mode;
        m_countLabel->clear();
    }
    ApplyModeSettings(mode);
    QString style;
    DataCenter::GetInstance()->GetVScrollBarStyle(&style);
    m_scrollBar->setStyleSheet(style);
    // The pooled rows were built for the previous mode and size; UpdateLayout below has the pool
    // filled again.
    RemoveItems(m_items.size());
    // A zero for either size keeps both earlier ones.
    if (itemWidth != 0 && itemHeight != 0) {
        m_itemWidth = itemWidth;
        m_itemHeight = itemHeight;
    }
    UpdateLayout();
    m_scrollBar->setValue(0);
    OnViewModeChanged();
}

// Modes 0 and 2 are lists that differ only in their style sheet, and 1 is the grid. Another value
// leaves the list as it was.
void CListView::ApplyModeSettings(int mode)
{
    if (mode == 0 || mode == 2) {
        m_list->setStyleSheet(QString::fromLatin1(mode == 0 ? kListStyle : kFramedListStyle));
        m_list->setSpacing(0);
        m_list->setResizeMode(QListView::Adjust);
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(QListView::TopToBottom);
    } else if (mode == 1) {
        m_list->setStyleSheet(QString::fromLatin1(kGridStyle));
        m_list->setSpacing(10);
        m_list->setResizeMode(QListView::Adjust);
        m_list->setViewMode(QListView::IconMode);
        // Icon mode lets items be moved freely by default; Static pins them to the grid.
        m_list->setMovement(QListView::Static);
        m_list->setFlow(QListView::LeftToRight);
    }
}

void CListView::SetRightMargin(int margin)
{
    // Takes effect at the next UpdateLayout.
    m_rightMargin = margin;
}

bool CListView::IsIconMode() const
{
    return m_list->viewMode() == QListView::IconMode;
}

bool CListView::IsSingleSelection() const
{
    return m_list->selectionMode() == QAbstractItemView::SingleSelection;
}

// At 400 by 600 without margin or inset, the list gets x 1 to 388 and y 1 to 578, the count label
// starts at y 579 and the scroll bar at x 392. An inset moves the top of the list down and
// shortens it by the same amount, so its bottom edge stays.
void CListView::UpdateLayout()
{
    const int w = width() - 12 - m_rightMargin;
    m_countLabel->setGeometry(1, height() - 21, w, 20);
    m_list->setGeometry(1, 1 + m_topInset, w, height() - 22 - m_topInset);
    m_scrollBar->setGeometry(
        width() - kScrollBarWidth - m_rightMargin, 1, kScrollBarWidth, height() - 2);
    Relayout();
    FillItems();
    SyncSelection();
}

// Keeps just enough rows for what fits: 100 entries with room for 14 need 14 rows, 5 entries need
// 5. Rows are added or removed at the end, and the entries are bound afterwards by FillItems.
void CListView::Relayout()
{
    const int capacity = RelayoutCapacity();
    m_visibleCount = qMin(m_entries.size(), capacity);
    while (m_items.size() < m_visibleCount) {
        const int before = m_items.size();
        CreateItem();
        // A CreateItem that adds nothing would otherwise keep this loop running forever.
        if (m_items.size() == before)
            break;
    }
    if (m_items.size() > m_visibleCount)
        RemoveItems(m_items.size() - m_visibleCount);
    if (IsIconMode())
        UpdateGridRange();
    else
        UpdateListRange(capacity);
    if (m_entries.size() > capacity && capacity != 0) {
        m_scrollBar->show();
    } else {
        m_scrollBar->hide();
        // May re-enter this method through OnValueChanged; the nested run finds the value already
        // 0, so it goes no deeper.
        m_scrollBar->setValue(0);
    }
}

int CListView::RelayoutCapacity()
{
    if (m_itemWidth <= 0 || m_itemHeight <= 0)
        return 0;
    // Only fully visible rows count.
    const int rows = m_list->height() / m_itemHeight;
    if (!IsIconMode())
        return qMax(rows, 0);
    m_columns = qMax(m_list->width() / m_itemWidth, 0);
    m_rows = qMax(rows, 0);
    return m_columns * m_rows;
}

void CListView::UpdateListRange(int capacity)
{
    if (m_entries.size() > capacity) {
        // With 100 entries and room for 14 the range is 0 to 86, and at 86 the last row shows
        // entry 99.
        m_scrollBar->setRange(0, m_entries.size() - capacity);
        if (capacity != 0)
            m_scrollBar->setPageStep(capacity);
    }
    m_list->setSpacing(0);
}

void CListView::UpdateGridRange()
{
    int rowsNeeded = 0;
    if (m_columns != 0) {
        rowsNeeded = m_entries.size() / m_columns;
        // Rounds up for a partly filled last row: 10 entries in 3 columns give 3, then 4. Fewer
        // entries than one row stay at 0, which needs no scrolling.
        if (rowsNeeded != 0 && rowsNeeded * m_columns < m_entries.size())
            ++rowsNeeded;
    }
    if (m_viewMode == 1 && m_columns != 0) {
        // Spreads the leftover width over both sides of the columns: 388 wide with 3 columns of
        // 120 leaves 28, divided by 6 gives 4. An unchanged value is not set again, as that would
        // make the list repeat its layout.
        const int spacing = (m_list->width() - m_itemWidth * m_columns) / (2 * m_columns);
        if (spacing != m_list->spacing())
            m_list->setSpacing(spacing);
    }
    if (rowsNeeded > m_rows) {
        m_scrollBar->setRange(0, rowsNeeded - m_rows);
        if (m_rows != 0)
            m_scrollBar->setPageStep(m_rows);
    }
}

// Takes rows from the end, so the ones before keep their place and binding. A count above the pool
// size just empties it.
void CListView::RemoveItems(int count)
{
    for (int i = 0; i < count && !m_items.isEmpty(); ++i)
        delete m_items.takeLast();
}

void CListView::AppendItem(CListItem *item)
{
    // The pool owns the row from here on, and RemoveItems deletes it.
    m_items.append(item);
}

void CListView::BindRows(const std::function<void(CListItem *, CNode *)> &bind)
{
    const int value = m_scrollBar->value();
    // The scroll value counts rows in a grid: value 2 with 3 columns starts at entry 6.
    const int first = IsIconMode() ? value * m_columns : value;
    if (value < 0 || first >= m_entries.size())
        return;
    // The last page can be short. With 10 entries in a 3 by 3 grid at value 1, the first entry is
    // 3 and 7 are left, so 7 rows are bound and the other 2 are removed below.
    const int bound = qMin(qMin(m_visibleCount, m_items.size()), m_entries.size() - first);
    for (int i = 0; i < bound; ++i) {
        CNode *entry = m_entries.at(first + i);
        // Set before the callback, which can therefore rely on the row's id.
        m_items.at(i)->SetId(entry->GetId());
        bind(m_items.at(i), entry);
    }
    RemoveItems(m_items.size() - bound);
}

// Adds no row here, so the pool stays empty and the loop in Relayout stops after one try.
void CListView::CreateItem() {}

void CListView::FillItems() {}

void CListView::OnScrollTo(int) {}

void CListView::OpenSelected() {}

void CListView::OnViewModeChanged() {}

void CListView::OnValueChanged(int value)
{
    OnScrollTo(value);
    // Has to precede FillItems: it restores rows that a short last page removed.
    Relayout();
    FillItems();
    SyncSelection();
}

void CListView::ScrollToId(const QString &id)
{
    // An entry that already has a row is in view, so the position is left alone.
    if (id.isEmpty() || GetItemById(id))
        return;
    // An unknown id gives -1, which leads to the top in both modes, as the scroll bar limits its
    // value to the range.
    const int index = IndexOf(id);
    if (!IsIconMode()) {
        m_scrollBar->setValue(index);
        return;
    }
    if (m_columns == 0)
        return;
    // The number of grid rows up to and including the entry. Index 10 with 3 columns needs 4; with
    // 3 rows in view the value becomes 1 and the entry appears in the bottom row.
    const int needed = (index + m_columns) / m_columns;
    m_scrollBar->setValue(needed > m_rows ? needed - m_rows : 0);
}

void CListView::OnItemDoubleClicked(QListWidgetItem *)
{
    OpenSelected();
}

void CListView::OnDragMove(QString id)
{
    if (IsSingleSelection())
        return;
    SelectRange(FirstSelectedId(), id);
    OnItemSelectionChanged();
}

void CListView::OnDragLeave()
{
    if (IsIconMode()) {
        update();
        m_list->viewport()->update();
    }
}

void CListView::OnClearSelection()
{
    ClearSelection();
}

void CListView::OnBeginScroll(bool down)
{
    // Repeated signals keep the running timer and only change the direction; an id of 0 means that
    // no timer runs.
    if (m_timerId == 0)
        m_timerId = startTimer(kAutoScrollMs, Qt::CoarseTimer);
    m_scrollDown = down;
}

void CListView::OnEndScroll()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void CListView::OnShortcutActived(QKeyEvent *event, int id)
{
    emit shortcutActived(event, id);
}

void CListView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != 0)
        OnAutoScrollTick();
    QWidget::timerEvent(event);
}

void CListView::OnAutoScrollTick()
{
    // Rebinds the rows before it returns, so the ids read below belong to the rows just scrolled
    // into view.
    m_scrollBar->setValue(m_scrollBar->value() + (m_scrollDown ? 1 : -1));
    m_list->setFocus();
    if (IsSingleSelection() || QApplication::mouseButtons() != Qt::LeftButton
        || m_items.isEmpty()) {
        return;
    }
    // The selection grows towards the edge being scrolled to: the last row when going down, the
    // first when going up.
    const QString id = m_scrollDown ? m_items.last()->GetId() : m_items.first()->GetId();
    if (!id.isEmpty())
        SelectRange(FirstSelectedId(), id);
}

void CListView::wheelEvent(QWheelEvent *event)
{
    // Accepted even when everything fits, so that a widget around the view does not scroll
    // instead.
    event->accept();
    if (m_scrollBar->isHidden())
        return;
    const QPoint delta = event->angleDelta();
    const bool fine = event->source() != Qt::MouseEventNotSynthesized;
    if (delta.y() != 0) {
        // One notch of 120 moves one step, while a fine delta of 48 moves 3. The division drops
        // the remainder, and a positive delta lowers the value, which scrolls up.
        const int step = delta.y() / (fine ? kFineWheelStep : kWheelNotch);
        m_scrollBar->setValue(m_scrollBar->value() - step);
    }
    m_list->setFocus();
    if (!IsSingleSelection() && QApplication::mouseButtons() == Qt::LeftButton) {
        // With the left button held, the wheel extends the selection. The rows are already rebound
        // here, so the id is that of the entry now under the pointer.
        SelectRange(FirstSelectedId(), RowIdAt(event->position().toPoint()));
        UpdateSelectionText();
    }
}

QString CListView::RowIdAt(const QPoint &pos) const
{
    // itemAt expects viewport coordinates, while pos is relative to this view. The user role holds
    // the id that CListItem::SetId stored.
    const QListWidgetItem *item = m_list->itemAt(m_list->viewport()->mapFrom(this, pos));
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool CListView::HasFocus() const
{
    return m_list->hasFocus();
}

// Searches only the pooled rows, so an entry scrolled out of view gives null; GetDataById searches
// the whole entry list instead.
CListItem *CListView::GetItemById(const QString &id) const
{
    for (CListItem *item : m_items) {
        if (item->GetId() == id)
            return item;
    }
    return nullptr;
}

CNode *CListView::GetDataById(const QString &id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_entries.at(index);
}

// Appends the ids of the pooled rows in display order without clearing the list first; rows not
// yet bound have no id and are skipped.
void CListView::GetItemIds(QStringList *ids) const
{
    for (const CListItem *item : m_items) {
        const QString id = item->GetId();
        if (!id.isEmpty())
            ids->append(id);
    }
}

// A linear search in which the first match wins; -1 means that the id is not listed, and callers
// have to handle it.
int CListView::IndexOf(const QString &id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i)->GetId() == id)
            return i;
    }
    return -1;
}
