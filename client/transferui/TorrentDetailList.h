#pragma once

#include "client/widgets/CListView.h"

class CDirNode;

// The files of a torrent description: one row each, ticked as selected.
// The service's "wanted" files (private flag 1) start selected.
class TorrentDetailList : public CListView
{
    Q_OBJECT
public:
    TorrentDetailList(QWidget *parent, int itemWidth, int itemHeight);

    // The description outlives the list.
    void SetData(CDirNode *torrent);
    void GetSelectionInfo(int *selectedCount, int *totalCount, qint64 *selectedBytes) const;

    void CreateItem() override;
    void FillItems() override;

private:
    CDirNode *m_torrent = nullptr;
};
