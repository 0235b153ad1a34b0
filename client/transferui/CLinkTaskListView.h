#pragma once

#include "client/widgets/CListView.h"

class CDirNode;
class FolderPageWaiter;
class QAction;

// The account's offline tasks, read from the pseudo folder "777_Vyn" that the
// file-system thread keeps in the folder cache. Deleting and clearing tasks
// and counting the unfinished ones go straight to the offline-task host. While
// tasks are unfinished the count is read every 5 s for the badges, and a
// visible list reloads. Opening a task's folder and copying its link are
// handed to the page through `triggered`; outcomes go out through `notifyMessage`.
class CLinkTaskListView : public CListView
{
    Q_OBJECT
public:
    // Action data of `triggered`.
    static const int kOpenFolder = 9;
    static const int kCopyLink = 10;
    static const int kRefreshMs = 5000;

    CLinkTaskListView(QWidget *parent, int itemWidth, int itemHeight);

    void Reload(bool force, bool reset);
    void SetNavPosition(QString id, int page, bool force, bool reset);
    bool CheckData();
    void DeleteSelected();
    void ClearTasks(int kind);
    void CopySelectedLink();
    void OpenFirstSelected();
    int RefreshTaskCount(bool updateMainWindow);
    void StartRefreshTimer();
    // The clear menu's text of a kind (0 finished, 1 failed, 2 unfinished,
    // 3 all); empty for another kind.
    static QString GetClearKindText(int kind, bool *offerDeleteSource);
    // The appeal page of a blocked task, by its info hash.
    static QString AppealUrl(const QString &infoHash);

    const CDirNode &GetNode() const;
    FolderPageWaiter *GetWaiter() const { return m_waiter; }
    bool IsRefreshTimerActive() const { return m_refreshTimerId != 0; }
    // The refresh timer's period; tests shorten it or tick it by hand.
    static void SetRefreshPeriodForTest(int ms);
    void RefreshTickForTest() { OnRefreshTimer(); }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OpenItem(QString id) override;
    void OnViewModeChanged() override;

signals:
    void notifyMessage(QString msg, int type);
    void triggered(QAction *pAction, QString param);

public slots:
    void OnViewDetail();
    void OnDelete();
    void OnOpen();
    void OnCopyUrl();
    void onGetTranferingCnt();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void OnFilled();
    void OnRefreshTimer();
    void DeleteTasks(QStringList ids);
    int RequestDelete(QStringList ids, QString *error);
    bool RequestClear(QString *error, int flag);
    int GetUnfinishedCount();
    void CopyLink(QString id);
    void RefreshTargetFolder(QString parentId);
    static bool ParseStateReply(QByteArray reply, QString *error);
    static int PostToTaskHost(const QString &action, const QString &body, QByteArray *reply);
    bool
    Confirm(const QString &title, const QString &text, bool offerDeleteSource, bool *deleteSource);
    void Trigger(int data, const QString &text, const QString &param);
    void UpdateMainWindowCount();
    CNode *Entry(const QString &id) const;
    QString SenderId() const;

    FolderPageWaiter *m_waiter;
    int m_refreshTimerId = 0;
};
