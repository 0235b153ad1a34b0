#pragma once

#include "client/widgets/CListView.h"

class CDirNode;
class CNode;
class FolderPageWaiter;

// The user's own shares: the children of the pseudo folder "111_Vyn", which
// the file-system thread loads page by page into the folder cache. It carries
// out the share operations on the selected shares (copy links, access codes,
// renewal, automatic renewal, cancel, appeal, open) and reports outcomes to
// the page through `notifyMessage`.
class CShareView : public CListView
{
    Q_OBJECT
public:
    // Selection flags of GetSelectionFlags.
    static const int kActive = 1;
    static const int kFailed = 2;
    static const int kExpired = 4;
    static const int kCodeDefinable = 8;
    static const int kAppealable = 16;
    // Renewal modes: renew the expired, switch automatic renewal on or off.
    static const int kRenew = 0;
    static const int kRenewalOn = 1;
    static const int kRenewalOff = 2;

    CShareView(QWidget *page, int itemWidth, int itemHeight);

    void RequestFolder(QString id);
    void SetNavPosition(QString id, int page, bool reset);
    bool CheckData();
    void ShowChildren(bool reset);

    void CopySelectedLinks();
    // True only when codes were added, after which the page refreshes.
    bool ChangeSelectedCode();
    bool ChangeCode(QString code);
    // 0 nothing done, 1 shares renewed, 2 automatic renewal sent.
    int SetAutoRenewal(int mode);
    bool RenewShares(const QStringList &ids);
    void CancelSelectedShares();
    void AppealSelected();
    // Returns the renewal mode the selection offers.
    int GetSelectionFlags(int *flags, bool *hasCode);

    const CDirNode &GetNode() const;
    FolderPageWaiter *GetWaiter() const { return m_waiter; }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OpenItem(QString id) override;
    void OnViewModeChanged() override;

signals:
    void notifyMessage(QString msg, int type);

private:
    // The selected entries that have one, in selection order.
    QList<CNode *> SelectedEntries() const;
    CNode *Entry(const QString &id) const;
    void Reload();

    FolderPageWaiter *m_waiter;
};
