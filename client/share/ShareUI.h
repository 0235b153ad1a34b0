#pragma once

#include "client/widgets/ListPageFrame.h"
#include "client/widgets/ListStepTarget.h"
#include "client/widgets/NoticeTarget.h"

class CLabelButton;
class CShareView;
class ListHeaderRow;
class QKeyEvent;

// The my-shares page of the main window: title, refresh, a tool bar of share
// operations that follows the selection, the column header with its
// select-all box, the share list with its empty prompt, and the page's toast.
class ShareUI : public ListPageFrame, public NoticeTarget, public ListStepTarget
{
    Q_OBJECT
public:
    // Tool-bar commands.
    static const int kCopyLink = 20;
    static const int kChangeCode = 21;
    static const int kRenewal = 22;
    static const int kCancelShare = 23;
    static const int kAppeal = 24;

    explicit ShareUI(QWidget *parent);

    void LoadPage();
    void ReloadPage();
    void Refresh();
    void UpdateLayout();
    void SelectAll();
    void CopySelectedLink();
    void CancelSelectedShare();
    void OpenSelected();
    void SelectPrevious(bool extend) override;
    void SelectNext(bool extend) override;
    // The steps, refresh, select all, copy the link, cancel the share and open.
    void RunKey(Key key, bool extend) override;

    CShareView *GetView() const { return m_view; }
    CLabelButton *GetRefreshButton() const { return m_refresh; }
    // What command 22 does next (a CShareView renewal mode).
    int GetRenewalMode() const { return m_renewalMode; }

public slots:
    void OnBtnClick();
    void OnToolSelected(int command);
    void OnNotifyMessage(QString msg, int type) override;
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    void OnEmpty(int mode, bool isempty);
    void on_checkBox_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateForm();
    void CreateToolBar();
    void ConnectView();
    void PlaceToolBar();

    ListHeaderRow *m_header = nullptr;
    CLabelButton *m_title = nullptr;
    CLabelButton *m_refresh = nullptr;
    CShareView *m_view = nullptr;
    int m_renewalMode = 0;
};
