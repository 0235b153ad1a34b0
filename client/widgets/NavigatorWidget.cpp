/*
 * Holds the entries in the order they were added and switches the current one through MakeCurrent,
 * which unmarks the old entry before it marks the new. An entry's selected signal arrives at
 * onChildItemSelected, which takes the same route as SelectIndex. In both, curitemselected goes
 * out before the switch, while CurrentItem() still gives the old entry, and curitemchanged after
 * it.
 */
#include "NavigatorWidget.h"

#include "NaviatorItem.h"

NavigatorWidget::NavigatorWidget(QWidget *parent)
    : QWidget(parent)
{}

void NavigatorWidget::AddItem(NaviatorItem *item)
{
    if (item->parent() != this)
        item->setParent(this);
    m_items.append(item);
    connect(item, &NaviatorItem::selected, this, &NavigatorWidget::onChildItemSelected);
    // Tested after the append, so a size of 1 means the column was empty before.
    if (m_items.size() == 1)
        MakeCurrent(item);
}

void NavigatorWidget::Relayout()
{
    int y = 0;
    for (NaviatorItem *item : m_items) {
        item->move(0, y);
        item->setFixedWidth(width());
        y += item->LayoutChildren();
    }
}

int NavigatorWidget::IndexOf(NaviatorItem *item) const
{
    return m_items.indexOf(item);
}

void NavigatorWidget::MakeCurrent(NaviatorItem *item)
{
    if (m_current)
        m_current->SetSelected(false);
    m_current = item;
    m_current->SetSelected(true);
}

void NavigatorWidget::SelectIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    NaviatorItem *item = m_items[index];
    emit curitemselected(item);
    MakeCurrent(item);
    emit curitemchanged(item);
}

void NavigatorWidget::SetCurrentIndex(int index)
{
    if (index >= 0 && index < m_items.size())
        MakeCurrent(m_items[index]);
}

void NavigatorWidget::UpdateSelection()
{
    for (NaviatorItem *item : m_items)
        item->SetSelected(item == m_current);
}

void NavigatorWidget::onChildItemSelected(NaviatorItem *item, bool isclicked)
{
    emit curitemselected(item);
    MakeCurrent(item);
    if (isclicked)
        emit curitemchanged(item);
}
