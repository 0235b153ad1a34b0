#pragma once

#include "client/widgets/CListView.h"

class CDirNode;
class FolderPageWaiter;

// The history of items saved from shares: the children of the pseudo folder
// "666_Vyn", which the file-system thread loads page by page into the folder
// cache. It deletes records, clears the history (the items stay in the
// drive) and opens an item or the folder it was saved into.
class CReceiveView : public CListView
{
    Q_OBJECT
public:
    CReceiveView(QWidget *parent, int itemWidth, int itemHeight);

    void ShowReceived();
    void RequestFolder(QString id);
    void SetNavPosition(QString id, int page, bool reset);
    bool CheckData();
    void Reload();
    void DeleteSelected();
    void ClearAll();
    void OpenReceived(QString id);

    const CDirNode &GetNode() const;
    FolderPageWaiter *GetWaiter() const { return m_waiter; }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;

signals:
    void notifyMessage(QString msg, int type);

public slots:
    void OnNameClick();
    void OnPositionClick();

private:
    void ShowChildren();
    static void ShowFolder(const QString &folderId);

    FolderPageWaiter *m_waiter;
};
