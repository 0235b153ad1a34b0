// CListView: the selection kept as entry ids, keyboard steps, type-to-find and
// the slots shared by the rows of every list.
#include "CLabelThumb.h"
#include "CListItem.h"
#include "CListView.h"
#include "CTextLabel.h"
#include "CustomListWidget.h"
#include "client/records/CNode.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

namespace {
// The entry id that a row's tick box, name or icon carries.
QString SenderId(QObject *sender)
{
    if (const auto *box = qobject_cast<CheckButton *>(sender))
        return box->GetData().toString();
    if (const auto *name = qobject_cast<CTextLabel *>(sender))
        return name->GetData().toString();
    if (const auto *thumb = qobject_cast<CLabelThumb *>(sender))
        return thumb->GetData().toString();
    // Another kind of sender gives an empty id, on which the name slots do nothing.
    return QString();
}
} // namespace

// Replaces the list and the set together so that they cannot disagree. Rows and listeners are not
// told: callers follow with SyncSelection and OnItemSelectionChanged where these are due.
void CListView::SetSelectedIds(const QStringList &ids)
{
    m_selectedIds = ids;
    m_selectedSet = QSet<QString>(ids.begin(), ids.end());
}

void CListView::AddSelectedId(const QString &id)
{
    // Selecting an id again must not move it: the first id in the list is the anchor of Shift
    // ranges and the last is the cursor that Step moves from.
    if (m_selectedSet.contains(id))
        return;
    m_selectedIds.append(id);
    m_selectedSet.insert(id);
}

void CListView::RemoveSelectedId(const QString &id)
{
    if (!m_selectedSet.contains(id))
        return;
    m_selectedIds.removeOne(id);
    // removeOne takes out one copy. SetSelectedIds may have stored an id twice when two entries
    // share it, so the set forgets the id once no copy is left.
    if (!m_selectedIds.contains(id))
        m_selectedSet.remove(id);
}

bool CListView::DropUnlistedSelection()
{
    if (m_selectedIds.isEmpty())
        return false;
    QSet<QString> listed;
    listed.reserve(m_entries.size());
    for (const CNode *entry : qAsConst(m_entries))
        listed.insert(entry->GetId());
    QStringList kept;
    for (const QString &id : qAsConst(m_selectedIds)) {
        if (listed.contains(id))
            kept.append(id);
    }
    // The kept ids are a subset of the selection, so equal sizes mean that nothing left. A true
    // result leaves updating the rows and notifying to the caller.
    if (kept.size() == m_selectedIds.size())
        return false;
    SetSelectedIds(kept);
    return true;
}

QString CListView::FirstSelectedId() const
{
    return m_selectedIds.isEmpty() ? QString() : m_selectedIds.first();
}

// ids must not be null and receives the whole selection. The returned rows can be fewer, because a
// selected entry without a row in the pool is skipped.
QList<CListItem *> CListView::GetSelectedItems(QStringList *ids) const
{
    *ids = m_selectedIds;
    QList<CListItem *> items;
    for (const QString &id : m_selectedIds) {
        if (CListItem *item = GetItemById(id))
            items.append(item);
    }
    return items;
}

void CListView::SelectAll(bool select, bool notify)
{
    if (IsSingleSelection())
        return;
    // Ids are taken from the entries, not the rows, so entries scrolled out of view are selected
    // too. With select false the list stays empty, which clears the selection.
    QStringList ids;
    if (select) {
        ids.reserve(m_entries.size());
        for (const CNode *entry : qAsConst(m_entries))
            ids.append(entry->GetId());
    }
    SetSelectedIds(ids);
    SyncSelection();
    if (notify)
        OnItemSelectionChanged();
}

void CListView::SelectFirst()
{
    // The old selection goes even when there is no first entry to select. Otherwise a visible view
    // notifies twice, once for the clearing and once for the new id.
    ClearSelection();
    if (m_entries.isEmpty() || m_entries.first()->GetId().isEmpty())
        return;
    SetSelectedIds({m_entries.first()->GetId()});
    SyncSelection();
    OnItemSelectionChanged();
}

// Takes the highlight off the rows directly and leaves their find marks alone, which SyncSelection
// would remove.
void CListView::ClearSelection()
{
    for (CListItem *item : qAsConst(m_items))
        item->SetSelected(false);
    SetSelectedIds({});
    OnItemSelectionChanged();
}

// Empties the ids and notifies, but leaves the rows drawn as they were until the next
// SyncSelection or binding.
void CListView::ClearSelectedIds()
{
    SetSelectedIds({});
    OnItemSelectionChanged();
}

void CListView::SetItemSelected(const QString &id, bool select)
{
    if (id.isEmpty())
        return;
    if (select)
        AddSelectedId(id);
    else
        RemoveSelectedId(id);
    SyncSelection();
    OnItemSelectionChanged();
}

// Makes the listed part of the selection equal to the span between two entries, in either
// direction. Ids already inside keep their place, so the anchor stays first: with entries A to E
// and B, C, D selected, a range from B to A drops C and D and appends A, giving B, A. If either
// end is not listed, the ids stay unchanged. Listeners are not notified here.
void CListView::SelectRange(const QString &fromId, const QString &toId)
{
    if (fromId.isEmpty() || toId.isEmpty())
        return;
    const int from = IndexOf(fromId);
    const int to = IndexOf(toId);
    if (from >= 0 && to >= 0) {
        const int low = qMin(from, to);
        const int high = qMax(from, to);
        // One pass instead of a removal per entry: lists may hold 100,000 entries.
        QSet<QString> outside;
        for (int i = 0; i < m_entries.size(); ++i) {
            if (i < low || i > high)
                outside.insert(m_entries.at(i)->GetId());
        }
        QStringList kept;
        for (const QString &id : qAsConst(m_selectedIds)) {
            if (!outside.contains(id))
                kept.append(id);
        }
        SetSelectedIds(kept);
        for (int i = low; i <= high; ++i) {
            const QString id = m_entries.at(i)->GetId();
            if (!id.isEmpty())
                AddSelectedId(id);
        }
    }
    SyncSelection();
}

void CListView::ShiftSelect(const QString &id)
{
    // An exact comparison: Shift held together with Ctrl does not extend the range.
    if (QApplication::keyboardModifiers() != Qt::ShiftModifier)
        return;
    SelectRange(FirstSelectedId(), id);
    SyncSelection();
    OnItemSelectionChanged();
}

// Brings the pooled rows in line with the ids and wipes the find mark, so after it MarkedMatchId
// returns nothing until another find.
void CListView::SyncSelection()
{
    for (CListItem *item : qAsConst(m_items)) {
        item->SetSelected(IsIdSelected(item->GetId()));
        item->SetMatched(false);
    }
}

void CListView::OpenItem(QString id)
{
    SetSelectedIds({});
    if (id.isEmpty())
        return;
    SetSelectedIds({id});
    SyncSelection();
    OnItemSelectionChanged();
}

void CListView::OnItemPressed(QListWidgetItem *item)
{
    const QString id = item->data(Qt::UserRole).toString();
    // A single-selection view ignores the modifiers and treats such a press as a plain one. So
    // does a multiple-selection view when Ctrl and Shift are held together, since neither
    // comparison matches.
    if (!IsSingleSelection()) {
        const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
        if (modifiers == Qt::ShiftModifier) {
            SelectRange(FirstSelectedId(), id);
            SyncSelection();
            OnItemSelectionChanged();
            return;
        }
        if (modifiers == Qt::ControlModifier) {
            if (id.isEmpty())
                return;
            // The list has already toggled the row.
            if (item->isSelected())
                AddSelectedId(id);
            else
                RemoveSelectedId(id);
            SyncSelection();
            OnItemSelectionChanged();
            return;
        }
    }
    const Qt::MouseButtons buttons = QApplication::mouseButtons();
    if (buttons == Qt::LeftButton && !id.isEmpty()) {
        SetSelectedIds({id});
        SyncSelection();
        OnItemSelectionChanged();
    }
    // A right press inside the selection keeps it for the context menu.
    if (buttons == Qt::RightButton && !id.isEmpty() && !IsIdSelected(id)) {
        SetSelectedIds({id});
        SyncSelection();
        OnItemSelectionChanged();
    }
}

void CListView::OnItemSelectionChanged()
{
    // A hidden view neither emits nor refreshes its counter, though its ids have changed.
    if (!isVisible())
        return;
    // An empty selection never counts as all selected, even in an empty list. The loop stops at
    // the first unselected entry.
    bool all = !m_selectedIds.isEmpty();
    for (int i = 0; all && i < m_entries.size(); ++i)
        all = IsIdSelected(m_entries.at(i)->GetId());
    emit selectChange(all, m_selectedIds.size());
    UpdateSelectionText();
}

void CListView::UpdateSelectionText()
{
    if (!m_countLabel)
        return;
    const int count = m_selectedIds.size();
    m_countLabel->setText(count > 0 ? QStringLiteral("  选中项目%1个").arg(count) : QString());
}

void CListView::SetCountText(const QString &text)
{
    m_countLabel->setText(text);
}

void CListView::SelectPrevious(bool extend, int step)
{
    Step(false, extend, step);
}

void CListView::SelectNext(bool extend, int step)
{
    Step(true, extend, step);
}

// Moves from the id selected last. With ten entries, the cursor at 8 and a step of 3, the target
// 11 lies past the last index 9: a plain step goes to 0, an extending one to 9.
void CListView::Step(bool forward, bool extend, int step)
{
    if (m_selectedIds.isEmpty()) {
        if (m_entries.isEmpty())
            return;
        const QString id = (forward ? m_entries.first() : m_entries.last())->GetId();
        SetItemSelected(id, true);
        ScrollToId(id);
        return;
    }
    extend = extend && !IsSingleSelection();
    // Read before the ids are cleared below, since the cursor is known only from them. The
    // clearing then makes StepTo see its target as unselected and select it alone.
    const int cursor = IndexOf(m_selectedIds.last());
    if (!extend)
        SetSelectedIds({});
    if (cursor < 0) {
        // The cursor's entry is gone: show the rows as the ids now are.
        SyncSelection();
        OnItemSelectionChanged();
        return;
    }
    const int last = m_entries.size() - 1;
    int target = forward ? cursor + step : cursor - step;
    // Past an end: extending stops there, a plain step wraps round.
    if (target < 0)
        target = extend ? 0 : last;
    else if (target > last)
        target = extend ? last : 0;
    StepTo(target);
}

void CListView::StepTo(int target)
{
    const QString id = m_entries.at(target)->GetId();
    if (!IsIdSelected(id)) {
        // Appending makes the target the last id, and so the cursor of the next step.
        SetItemSelected(id, true);
    } else {
        // Stepping back toward the anchor shrinks the range.
        const int position = m_selectedIds.indexOf(id);
        while (m_selectedIds.size() > position + 1)
            SetItemSelected(m_selectedIds.last(), false);
    }
    ScrollToId(id);
}

// Walks the matches in a ring. With matches at entries 2, 5 and 9, forward finds give 1/3, 2/3,
// 3/3 and then 1/3 again; a first backward find starts at the end and gives 3/3. With no match it
// returns 0 and leaves the counter and the selection untouched.
int CListView::SerialFind(const QString &key, int direction, QString *counter)
{
    if (key != m_findKey) {
        m_findKey = key;
        m_findPos = 0;
        m_serialFound = 0;
    }
    // Counted afresh on every call, because the entries may have changed since the last find with
    // the same key.
    m_findTotal = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (FindMatches(i))
            ++m_findTotal;
    }
    if (m_findTotal == 0)
        return 0;
    // MarkedMatchId reports a match only while nothing is selected, so the selection has to go
    // before the new mark is set.
    ClearSelection();
    int found = -1;
    if (direction == 1) {
        const bool restart = m_serialFound == 0 || m_serialFound == m_findTotal;
        found = FindForward(restart ? 0 : m_findPos + 1);
        if (found >= 0 && ++m_serialFound > m_findTotal)
            m_serialFound = 1;
    } else {
        const bool restart = m_serialFound <= 1;
        found = FindBackward(restart ? m_entries.size() - 1 : m_findPos - 1);
        // From 0, before any find, or from 1, at the first match, this reaches 0 or less and
        // becomes the total, matching the restart from the last entry.
        if (found >= 0 && --m_serialFound <= 0)
            m_serialFound = m_findTotal;
    }
    if (found < 0)
        return m_serialFound;
    m_findPos = found;
    Logger::GetInstance()->Write(LOG_DEBUG, "m_serialFound = %d", m_serialFound);
    if (counter)
        *counter = QStringLiteral("%1/%2").arg(m_serialFound).arg(m_findTotal);
    MarkMatch(found);
    return m_serialFound;
}

QString CListView::MarkedMatchId() const
{
    // The entries may have shrunk since the find, so the stored position is checked before it is
    // used.
    if (m_findKey.isEmpty() || m_serialFound == 0 || !m_selectedIds.isEmpty()
        || m_findPos >= m_entries.size())
        return QString();
    const QString id = m_entries.at(m_findPos)->GetId();
    const CListItem *row = GetItemById(id);
    // The row itself is asked, because SyncSelection removes marks without touching the find
    // state.
    return row && row->IsMatched() ? id : QString();
}

bool CListView::FindMatches(int index) const
{
    return m_entries.at(index)->GetName().contains(m_findKey, Qt::CaseInsensitive);
}

int CListView::FindForward(int from) const
{
    for (int i = qMax(from, 0); i < m_entries.size(); ++i) {
        if (FindMatches(i))
            return i;
    }
    return -1;
}

int CListView::FindBackward(int from) const
{
    for (int i = qMin(from, m_entries.size() - 1); i >= 0; --i) {
        if (FindMatches(i))
            return i;
    }
    return -1;
}

void CListView::MarkMatch(int index)
{
    // Marked on its row only, neither selected nor ticked: the next
    // SyncSelection removes the mark.
    const QString id = m_entries.at(index)->GetId();
    // Scrolling comes first, so that the match can get a row before one is looked up to carry the
    // mark.
    ScrollToId(id);
    for (CListItem *item : qAsConst(m_items))
        item->SetMatched(false);
    if (CListItem *item = GetItemById(id)) {
        item->SetMatched(true);
        return;
    }
    // No row carries the id even after scrolling: the bar is set to the entry's index and the
    // first row is taken for the match.
    m_scrollBar->setValue(index);
    if (!m_items.isEmpty())
        m_items.first()->SetMatched(true);
}

void CListView::OnCheckClick()
{
    const auto *box = qobject_cast<CheckButton *>(sender());
    if (!box)
        return;
    const QString id = box->GetData().toString();
    // The tick is applied before the Shift range, so with nothing selected earlier the ticked
    // entry becomes the anchor itself and the range is that one entry.
    SetItemSelected(id, box->IsChecked());
    ShiftSelect(id);
}

void CListView::OnNameClick()
{
    const QString id = SenderId(sender());
    // OpenItem is virtual: the base only selects the entry, and a subclass decides what opening
    // means.
    if (!id.isEmpty())
        OpenItem(id);
}

void CListView::OnDetailNameClick()
{
    // In Qt sender() still gives the clicked control inside this direct call, so the id is found
    // as usual.
    OnNameClick();
}

void CListView::OnNamePressed()
{
    // The name takes a plain press for itself, so the list never sees it:
    // select the row here as a press on the row would.
    const QString id = SenderId(sender());
    if (id.isEmpty())
        return;
    SetSelectedIds({id});
    SyncSelection();
    OnItemSelectionChanged();
}
