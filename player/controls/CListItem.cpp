/*
 * Joins a list item and its widget for one row's lifetime; the row's entry id lives in the item's
 * UserRole data.
 */
#include "CListItem.h"

#include <QListWidget>

namespace player {

CListItem::CListItem(QListWidget *list, int width, int height)
    : m_list(list)
    , m_width(width)
    , m_height(height)
{
    m_item = new QListWidgetItem(list);
    m_widget = new QWidget(list);
    m_item->setSizeHint(QSize(width, height));
    list->setItemWidget(m_item, m_widget);
}

CListItem::~CListItem()
{
    // If deleting the item takes the widget along, the QPointer turns null and the second delete
    // does nothing.
    delete m_item;
    delete m_widget;
}

void CListItem::SetSelected(bool selected)
{
    m_item->setSelected(selected);
}

QString CListItem::GetId() const
{
    return m_item->data(Qt::UserRole).toString();
}

} // namespace player
