#pragma once

#include "client/widgets/CListView.h"
#include "client/widgets/NoticeTarget.h"

class CDirNode;
class CNode;
class FolderPageWaiter;

// The recycle bin's list: the children of the pseudo folder "222_Vyn", which
// the file-system thread loads page by page into the folder cache. It restores
// entries, deletes them for ever and empties the bin, and reports outcomes to
// the page through `notifyMessage`.
class CRecycleView : public CListView, public NoticeTarget
{
    Q_OBJECT
public:
    CRecycleView(QWidget *parent, int itemWidth, int itemHeight);

    void LoadRecycleBin();
    void RequestFolder(QString id);
    void SetNavPosition(QString id, int page, bool reset);
    bool CheckData();
    void ShowChildren(bool reset);

    void RevertSelected();
    void DeleteSelected();
    void EmptyRecycleBin();
    // True when the service took the deletion; a refused one leaves list and
    // selection as they were.
    bool DeleteFiles(QString key, bool all);
    void OpenSelectedPosition();

    const CDirNode &GetNode() const;
    FolderPageWaiter *GetWaiter() const { return m_waiter; }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OnViewModeChanged() override;

signals:
    void notifyMessage(QString msg, int type);

public slots:
    void OnPositionClick();
    void OnNotifyMessage(QString msg, int type) override;

private:
    // The security key typed, or "" after the plain confirmation; false when
    // the user backed out.
    bool AskDeletion(QString *key);
    void ReloadFirstPage();
    static void OpenFormerFolder(const QString &folderId);
    static void ReloadShortcuts();

    FolderPageWaiter *m_waiter;
};
