#pragma once

#include "client/widgets/ListPageFrame.h"
#include "client/widgets/ListStepTarget.h"
#include "client/widgets/NoticeTarget.h"

class CLabelButton;
class CRecycleView;
class MyMessageBox;
class QKeyEvent;
class QLabel;

// The recycle-bin page of the main window: back, refresh and empty buttons,
// restore and delete commands, the retention tip by VIP level, the column
// header with its select-all box, the list and its empty prompt, and the
// page's toast.
class RecycleUI : public ListPageFrame, public NoticeTarget, public ListStepTarget
{
    Q_OBJECT
public:
    // Tool-bar commands.
    static const int kRevert = 30;
    static const int kDelete = 31;
    static const int kTipRetryMs = 1000;

    explicit RecycleUI(QWidget *parent);

    void LoadPage();
    void UpdateLayout();
    void LoadList();
    void Refresh();
    void SelectAll();
    void DeleteForever();
    void OpenSelected();
    void SelectPrevious(bool extend) override;
    void SelectNext(bool extend) override;
    // Refresh, select all, delete for ever, open and the steps.
    void RunKey(Key key, bool extend) override;
    // The box of a restore refused for lack of space, not yet shown.
    static MyMessageBox *BuildSpaceFullBox(QWidget *parent);
    // True while the tip still waits for the user information.
    bool UpdateRetentionTip();

    CRecycleView *GetView() const { return m_view; }
    QLabel *GetTip() const { return m_tip; }
    bool IsTipTimerActive() const { return m_tipTimerId != 0; }
    // The tip timer's period; tests shorten it or tick it by hand.
    static void SetTipRetryForTest(int ms);
    void TipTickForTest() { OnTipTimer(); }

public slots:
    void OnBtnClick();
    void OnToolSelected(int command);
    void OnNotifyMessage(QString msg, int type) override;
    void OnSelectChange(bool allSelected, int selectNum);
    void OnShortcutActived(QKeyEvent *event, int id);
    void OnEmpty(int mode, bool isempty);
    void on_checkBox_clicked();

protected:
    // The main window places its pages; the page places its children.
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void CreateForm();
    void CreateHeader();
    void CreateTopButtons();
    void CreateToolBar();
    void ConnectView();
    void OnTipTimer();
    void ShowSpaceFullBox();
    void LayoutHeader(int width);

    QLabel *m_headerIcon = nullptr;
    QLabel *m_headerName = nullptr;
    QLabel *m_headerPosition = nullptr;
    QLabel *m_tip = nullptr;
    CLabelButton *m_back = nullptr;
    CLabelButton *m_title = nullptr;
    CLabelButton *m_refresh = nullptr;
    CLabelButton *m_empty = nullptr;
    CRecycleView *m_view = nullptr;
    int m_tipTimerId = 0;
};
