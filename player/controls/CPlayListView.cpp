/*
 * Supplies the rows and the binding for a list of file names. OnNewData refills the folder and
 * hands its children to the base class, which calls back CreateItem and FillItems. SelectItem
 * reduces the selection to one id and scrolls to it if needed.
 */
#include "CPlayListView.h"

#include "player/DataCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

namespace player {

CPlayItem::CPlayItem(QListWidget *list, int width, int height)
    : CListItem(list, width, height)
{
    auto *layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_name = new QLabel(Widget());
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_name);
    Widget()->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
}

CPlayListView::CPlayListView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{}

void CPlayListView::CreateItem()
{
    m_rows.append(new CPlayItem(m_list, m_itemWidth, m_itemHeight));
}

void CPlayListView::FillItems()
{
    BindRows<CPlayItem>([this](CPlayItem *row, CNode *entry) {
        QLabel *name = row->Name();
        // Set before the text, because eliding measures against this width.
        name->setFixedWidth(m_list->width() - 10);
        // The base class finds rows and their selection by this id, so each binding must set it.
        row->Item()->setData(Qt::UserRole, entry->GetId());
        name->setToolTip(entry->GetName());
        name->setText(row->Widget()->fontMetrics().elidedText(
            entry->GetName(), Qt::ElideMiddle, name->width()));
    });
}

void CPlayListView::OnNewData(const QString &)
{
    DataCenter::GetInstance()->GetPlayList(&m_folder);
    // The view holds the node pointers, so a refill is followed at once by new data.
    SetData(m_folder.GetChilds(), true);
}

void CPlayListView::SelectItem(const QString &id)
{
    if (id.isEmpty())
        return;
    // The old row's mark would otherwise be collected back while scrolling.
    {
        const QSignalBlocker blocker(m_list);
        m_list->clearSelection();
    }
    m_selectedIds = QStringList{id};
    // No row means the entry is out of view or unknown. Scrolling rebinds the rows through
    // OnValueChanged, so the row is looked up again afterwards.
    if (!GetItemById(id)) {
        const CNode *entry = GetDataById(id);
        if (entry && !m_scrollBar->isHidden())
            m_scrollBar->setValue(m_entries.indexOf(const_cast<CNode *>(entry)));
    }
    if (CListItem *row = GetItemById(id))
        row->SetSelected(true);
    Refresh();
}

} // namespace player
