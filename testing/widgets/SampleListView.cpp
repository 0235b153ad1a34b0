/*
 * Plugs SampleListItem into CListView: CreateItem makes an unfilled item for the current mode, and
 * FillItems binds entries to the items.
 */
#include "SampleListView.h"

#include "SampleListItem.h"
#include "client/widgets/CustomListWidget.h"

SampleListView::SampleListView(QWidget *parent, int mode)
    : CListView(parent, 100, kRowHeight)
{
    ChangeMode(mode);
}

void SampleListView::ChangeMode(int mode)
{
    if (mode == 1)
        SetViewMode(mode, kCellWidth, kCellHeight);
    else
        SetViewMode(mode, 100, kRowHeight);
}

void SampleListView::OpenItem(QString id)
{
    // Recorded first, so whatever the base call sets off already finds the id in the list.
    m_opened.append(id);
    CListView::OpenItem(id);
}

void SampleListView::CreateItem()
{
    // The grid flag is fixed at creation; an existing item keeps its layout when the mode changes.
    AppendItem(new SampleListItem(GetList(), GetItemWidth(), GetItemHeight(), GetViewMode() == 1));
}

void SampleListView::FillItems()
{
    // The cast is unchecked and relies on CreateItem making nothing but SampleListItem rows.
    BindRows([](CListItem *row, CNode *entry) { static_cast<SampleListItem *>(row)->Bind(entry); });
}

// A page lays its view out on every resize; this one stands alone.
void SampleListView::resizeEvent(QResizeEvent *event)
{
    CListView::resizeEvent(event);
    UpdateLayout();
}
