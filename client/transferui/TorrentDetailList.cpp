/*
 * Binds the children of a torrent node to list rows and sums up what is ticked. SetData keeps the
 * node, which GetSelectionInfo later uses to turn the selected ids back into sizes, while
 * CreateItem and FillItems supply the row type to the base list.
 */
#include "TorrentDetailList.h"

#include "CTorrentDetailItem.h"
#include "client/records/CDirNode.h"
#include "client/widgets/CustomListWidget.h"

TorrentDetailList::TorrentDetailList(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{}

void TorrentDetailList::SetData(CDirNode *torrent)
{
    m_torrent = torrent;
    const QList<CNode *> &files = torrent->GetChildren();
    if (files.isEmpty())
        return;
    CListView::SetData(files, true, false);
    // Ticks are set by id, so they come after the base list has received the files; each file is
    // set explicitly, on or off.
    for (CNode *file : files)
        SetItemSelected(file->GetId(), file->GetPrivate() == 1);
}

void TorrentDetailList::GetSelectionInfo(int *selectedCount,
                                         int *totalCount,
                                         qint64 *selectedBytes) const
{
    const QStringList ids = GetSelectedIds();
    *selectedCount = ids.size();
    *totalCount = m_torrent ? m_torrent->GetTotalCount() : 0;
    *selectedBytes = 0;
    if (!m_torrent)
        return;
    // An id the node does not know leaves file null and adds no bytes, though it still counts as
    // selected.
    for (const QString &id : ids) {
        CNode *file = nullptr;
        m_torrent->GetChildById(id, &file);
        if (file)
            *selectedBytes += file->GetSize();
    }
}

void TorrentDetailList::CreateItem()
{
    auto *item = new CTorrentDetailItem(GetList(), GetItemWidth(), GetItemHeight());
    item->BuildRow();
    AppendItem(item);
}

void TorrentDetailList::FillItems()
{
    // The cast holds because CreateItem appends nothing but CTorrentDetailItem rows.
    BindRows(
        [](CListItem *row, CNode *file) { static_cast<CTorrentDetailItem *>(row)->SetData(file); });
}
