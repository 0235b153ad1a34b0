/*
 * Ties one list entry to the container widget shown in it. The id lives in the entry's user role,
 * so a hit test that yields only the QListWidgetItem can still read it. Selection is kept by the
 * entry, the match mark by the widget.
 */
#include "CListItem.h"

#include "CCustomContainer.h"

#include <QListWidget>

CListItem::CListItem(QListWidget *list, int width, int height)
    : m_widget(new CCustomContainer(list))
    , m_item(new QListWidgetItem(list))
    , m_list(list)
    , m_width(width)
    , m_height(height)
{
    m_item->setSizeHint(QSize(width, height));
    m_list->setItemWidget(m_item, m_widget);
}

CListItem::~CListItem()
{
    // The widget goes first: deleting the entry would only schedule its deletion.
    delete m_widget;
    // Deleting the entry also takes its row out of the list.
    delete m_item;
}

void CListItem::SetSelected(bool selected)
{
    if (m_item->isSelected() != selected)
        m_item->setSelected(selected);
}

void CListItem::UpdateThumb() {}

QString CListItem::GetId() const
{
    return m_item->data(Qt::UserRole).toString();
}

void CListItem::SetId(const QString &id)
{
    m_item->setData(Qt::UserRole, id);
}

bool CListItem::IsSelected() const
{
    return m_item->isSelected();
}

void CListItem::SetMatched(bool matched)
{
    m_widget->SetMatched(matched);
}

bool CListItem::IsMatched() const
{
    return m_widget->IsMatched();
}
