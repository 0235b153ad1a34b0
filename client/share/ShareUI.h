#pragma once

#include <QWidget>

class CLabelButton;
class CPromptNothing;
class CShareView;
class CTipWindow;
class CToolBar;
class CheckButton;
class ListHeaderRow;
class QFrame;
class QKeyEvent;

// The my-shares page of the main window: title, refresh, a tool bar of share
// operations that follows the selection, the column header with its
// select-all box, the share list with its empty prompt, and the page's toast.
class ShareUI : public QWidget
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

    CShareView *GetView() const { return m_view; }
    CheckButton *GetCheckBox() const;
    CPromptNothing *GetPrompt() const { return m_prompt; }
    CToolBar *GetToolBar() const { return m_toolBar; }
    CTipWindow *GetToast() const { return m_toast; }
    CLabelButton *GetRefreshButton() const { return m_refresh; }
    // What command 22 does next (a CShareView renewal mode).
    int GetRenewalMode() const { return m_renewalMode; }

public slots:
    void OnBtnClick();
    void OnToolSelected(int command);
    void OnNotifyMessage(QString msg, int type);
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
    void ResetSelection();
    void PlaceToolBar();

    QWidget *m_form = nullptr;
    QFrame *m_line = nullptr;
    ListHeaderRow *m_header = nullptr;
    CLabelButton *m_title = nullptr;
    CLabelButton *m_refresh = nullptr;
    CToolBar *m_toolBar = nullptr;
    CShareView *m_view = nullptr;
    CPromptNothing *m_prompt = nullptr;
    CTipWindow *m_toast = nullptr;
    int m_renewalMode = 0;
};
