#pragma once

#include "client/records/FileListRequest.h"

#include <QStringList>
#include <QWidget>

class CColumWidget;
class CFileView;
class CLabelButton;
class CNavigate;
class CPathNavigator;
class CPromptNothing;
class CShortcutBar;
class CTipDialog;
class CTipWindow;
class CToolBar;
class CheckButton;
class MyMenu;
class OrderTitleItem;
class QAction;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimerEvent;

// The cloud files page, and the browser inside the folder pickers. It owns a
// list/thumbnail view and a column view and shows one of them, with the
// navigator row, the sortable header and the top row around them. It never
// loads anything: every move stores a page request in the model, which the
// file-system thread loads, and hands the same position to the shown view,
// which polls the folder cache.
class FileSystemUI : public QWidget
{
    Q_OBJECT
public:
    // Owner modes.
    static constexpr int kMainPage = 1;
    static constexpr int kPicker = 2;
    // View modes.
    static constexpr int kListMode = 1;
    static constexpr int kThumbnailMode = 2;
    static constexpr int kColumnMode = 3;
    // The shortcut bar is fetched again this long after a change.
    static constexpr int kShortcutDelayMs = 1000;

    FileSystemUI(QWidget *parent, int ownerMode, bool localMode, QStringList extensions);
    ~FileSystemUI() override;

    // Layout, views and modes (FileSystemUI.cpp).
    void ChangeView(int mode);
    void UpdateLayout();
    CFileView *GetCurrentView();
    void SetSelectMode(int mode);
    void LoadVisibleItems();
    void HideTip();
    void UpdateNavigatorBar();
    void ShowProgressTip(QString text, int kind, bool closable);
    static bool ParseStateReply(QByteArray reply, QString *error);

    // Navigation, refresh, path bar and shortcuts (FileSystemUINavigation.cpp).
    void OpenDir(QString id);
    void OpenDirById(int viewMode, QString id);
    void ExitSearch();
    void ReloadFolder(QString folderId, bool withToast);
    void RefreshView(bool withToast);
    void OnFilesSaved(QString folderId);
    void ShowCurrentDir();
    bool IsAtRoot();
    void LoadShortcuts(bool fetch, bool delayed);
    void LoadUserSetting();
    void UpdatePathBar();
    void GoBack();
    void GoForward();
    // The popup of the shortcuts the bar has no room for; not yet shown.
    QMenu *BuildShortcutMenu();

    // Search, filter, order and keys (FileSystemUISearch.cpp).
    void Search(QString text);
    void SearchLabel(QString label);
    bool SetFileOrder(QString fileId, QString order, int asc, QString *error);
    void StepUp(bool extend);
    void StepDown(bool extend);
    void StepLeft(bool extend);
    void StepRight(bool extend);
    void GoParentDir();
    void SelectAll();
    // The filter popup, not yet shown.
    QMenu *BuildFilterMenu();

    int GetViewMode() const { return m_viewMode; }
    int GetOwnerMode() const { return m_ownerMode; }
    int GetSelectMode() const { return m_selectMode; }
    bool IsLocalMode() const { return m_localMode; }
    CFileView *GetListView() const { return m_listView; }
    CColumWidget *GetColumnView() const { return m_columnView; }
    CPromptNothing *GetEmptyPrompt() const { return m_emptyPrompt; }
    CNavigate *GetHistory() const { return m_history; }
    CTipWindow *GetToast() const { return m_toast; }
    CTipDialog *GetProgressTip() const { return m_progressTip; }
    CToolBar *GetModeTool() const { return m_modeTool; }
    CToolBar *GetCommandBar() const { return m_commandBar; }
    CShortcutBar *GetShortcutBar() const { return m_shortcutBar; }
    CPathNavigator *GetPathBar() const { return m_pathBar; }
    CLabelButton *GetNewFolderButton() const { return m_newFolderButton; }
    CLabelButton *GetBackButton() const { return m_backButton; }
    CLabelButton *GetForwardButton() const { return m_forwardButton; }
    CLabelButton *GetRefreshButton() const { return m_refreshButton; }
    CLabelButton *GetCloseButton() const { return m_closeButton; }
    CLabelButton *GetOkButton() const { return m_okButton; }
    CheckButton *GetCheckBox() const { return m_checkBox; }
    OrderTitleItem *GetTitle(int column) const { return m_titles[column]; }
    QMenu *GetFilterMenu() const { return m_filterMenu; }

signals:
    void shortcutactive(int id);

public slots:
    void OnModeToolSelected(int id);
    void OnEmpty(int mode, bool isempty);
    void OnUpdatePath();
    void OnNewFolderFinished();
    void OnNotifyMessage(QString msg, int type);
    void OnNotifyTipCloseBtnClicked();
    void OnSelectChange(bool allSelected, int selectNum);
    void OnBtnClick();
    void OnPathClicked(QString id);
    void OnOpenDir(QString id);
    void OnShowChange(int showMode);
    void OnShortcutSelected(QString fileId);
    void OnFilter(int type);
    void OnSearch();
    void onTitleStateChanged(int state);
    void onOrderChanged(QString order, bool asc);
    void on_checkBox_clicked();
    void OnShortcutActived(QKeyEvent *event, int id);
    void onMenuTrig(QAction *action);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Construction (FileSystemUIForm.cpp).
    void BuildForm();
    void BuildHeader();
    void BuildTopRow();
    void BuildNavigator();
    void BuildButtons();
    void BuildModeTool();
    void BuildListView();
    void BuildEmptyPrompt();
    void SetNewFolderLook();
    void SetExitLook(const QString &text);

    FileListRequest ModelRequest() const;
    void StoreRequest(const FileListRequest &request);
    FileListRequest StoreFolderRequest(const QString &id);
    void ShowPosition(const FileListRequest &request, bool refresh);
    void ShowListPosition(const FileListRequest &request);
    void ClearCurrentSelection();
    void UpdateHistoryButtons();
    void SetEmptyPromptText(const QString &cid);
    void RemoveDirThumbs(const QString &folderId);
    void StepHistory(bool back);
    void StartSearch(const QString &key);
    void StepItems(bool forward, bool extend, bool vertical);
    void SortBy(const QString &order, int state);
    QString ScopeOf(const FileListRequest &request) const;
    void ShowShortcutMenu();
    void ShowFilterMenu();
    void CallMainWindow(const char *method);

    CPromptNothing *m_emptyPrompt = nullptr;
    CFileView *m_listView = nullptr;
    CColumWidget *m_columnView = nullptr;
    int m_selectMode = 2;
    int m_ownerMode;
    int m_viewMode = kListMode;
    int m_appliedViewMode = -1;
    CTipWindow *m_toast = nullptr;
    CTipDialog *m_progressTip = nullptr;
    CToolBar *m_modeTool = nullptr;
    CLabelButton *m_closeButton = nullptr;
    QFrame *m_line = nullptr;
    CLabelButton *m_backButton = nullptr;
    CLabelButton *m_forwardButton = nullptr;
    CLabelButton *m_refreshButton = nullptr;
    QLabel *m_caption = nullptr;
    CLabelButton *m_okButton = nullptr;
    CLabelButton *m_newFolderButton = nullptr;
    CToolBar *m_commandBar = nullptr;
    CShortcutBar *m_shortcutBar = nullptr;
    CNavigate *m_history = nullptr;
    bool m_localMode;
    QMenu *m_filterMenu = nullptr;
    MyMenu *m_uploadMenu = nullptr;
    int m_clipboardKind = 1;
    QStringList m_clipboardIds;
    QString m_clipboardSource;
    QStringList m_extensions;
    QString m_subtitleVideoId;
    int m_exportId = 0;
    int m_exportTimer = 0;
    int m_exportPolls = 0;
    int m_shortcutTimer = 0;

    // The form's widgets.
    QWidget *m_header = nullptr;
    CheckButton *m_checkBox = nullptr;
    QLabel *m_headerIcon = nullptr;
    OrderTitleItem *m_titles[4] = {};
    QWidget *m_navigator = nullptr;
    CPathNavigator *m_pathBar = nullptr;
    QWidget *m_topRow = nullptr;
    CLabelButton *m_moreButton = nullptr;
    CLabelButton *m_uploadButton = nullptr;
    CLabelButton *m_filterButton = nullptr;
};
