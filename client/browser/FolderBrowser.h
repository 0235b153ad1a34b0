#pragma once

#include "client/records/FileListRequest.h"
#include "client/widgets/NoticeTarget.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

class CColumWidget;
class CFileView;
class CLabelButton;
class CNavigate;
class CPathNavigator;
class CPromptNothing;
class CShortcutBar;
class CTipWindow;
class CToolBar;
class CheckButton;
class OrderTitleItem;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimerEvent;

// The folder browser the files page and the folder pickers share. It owns a
// list/thumbnail view and a column view and shows one of them, with the
// navigator row (back, forward, refresh, path bar, the new-folder/exit
// button), the sortable header, the top row (filter, view-mode tool, shortcut
// bar), the empty prompt and a toast. It never loads anything: every move
// stores a page request in the model, which the file-system thread loads,
// and hands the same position to the shown view, which polls the folder
// cache. In local mode it browses the local disk, as its views do.
//
// Its owners add their own controls in their constructors, then show the
// first view; what the page does beyond browsing they decide in the hooks.
class FolderBrowser : public QWidget, public NoticeTarget
{
    Q_OBJECT
public:
    // Owner modes, as the views take them.
    static constexpr int kMainPage = 1;
    static constexpr int kPicker = 2;
    // View modes.
    static constexpr int kListMode = 1;
    static constexpr int kThumbnailMode = 2;
    static constexpr int kColumnMode = 3;
    // The shortcut bar is fetched again this long after a change.
    static constexpr int kShortcutDelayMs = 1000;

    // Layout, views and modes (FolderBrowser.cpp).
    void ChangeView(int mode);
    void UpdateLayout();
    CFileView *GetCurrentView();
    void SetSelectMode(int mode);
    void UpdateNavigatorBar();
    // The owner's progress tip, when it has one.
    virtual void HideTip() {}
    virtual void ShowProgressTip(QString text, int kind, bool closable);
    // The browser's one current page request, which the file-system thread loads.
    static void StoreRequest(const FileListRequest &request);

    // Navigation, refresh, path bar and shortcuts (FolderBrowserNavigation.cpp).
    void OpenDir(QString id);
    void OpenDirById(int viewMode, QString id);
    void ExitSearch();
    void ReloadFolder(QString folderId, bool withToast);
    void RefreshView(bool withToast);
    void ShowCurrentDir();
    bool IsAtRoot();
    void LoadShortcuts(bool fetch, bool delayed);
    // The hidden-mode state; the files page fetches it, a picker shows names plainly.
    virtual void LoadUserSetting();
    void UpdatePathBar();
    void GoBack();
    void GoForward();
    // The popup of the shortcuts the bar has no room for; not yet shown.
    QMenu *BuildShortcutMenu();

    // Search, filter, order and keys (FolderBrowserSearch.cpp).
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
    CToolBar *GetModeTool() const { return m_modeTool; }
    CShortcutBar *GetShortcutBar() const { return m_shortcutBar; }
    CPathNavigator *GetPathBar() const { return m_pathBar; }
    CLabelButton *GetNewFolderButton() const { return m_newFolderButton; }
    CLabelButton *GetBackButton() const { return m_backButton; }
    CLabelButton *GetForwardButton() const { return m_forwardButton; }
    CLabelButton *GetRefreshButton() const { return m_refreshButton; }
    CheckButton *GetCheckBox() const { return m_checkBox; }
    OrderTitleItem *GetTitle(int column) const { return m_titles[column]; }
    QMenu *GetFilterMenu() const { return m_filterMenu; }

public slots:
    void OnModeToolSelected(int id);
    void OnEmpty(int mode, bool isempty);
    void OnUpdatePath();
    void OnNewFolderFinished();
    void OnNotifyMessage(QString msg, int type) override;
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
    FolderBrowser(QWidget *parent, int ownerMode, bool localMode, QStringList extensions);

    // The owner calls it last in its constructor.
    void ShowFirstView();
    void timerEvent(QTimerEvent *event) override;

    // The owner's part of the page.
    // Where the page sits in its host, and its list area and top row.
    virtual QRect PageGeometry(const QSize &host) const = 0;
    virtual QRect ListArea() const = 0;
    virtual QRect TopRowGeometry() const = 0;
    // Places and shows the owner's own controls on every layout.
    virtual void LayoutOwnControls() {}
    // A button of the owner's was clicked: true when it was the owner's.
    virtual bool OnOwnerButton(QObject *button);
    // The page moved to another position or view: the new-folder button of
    // a picker is usable again.
    virtual void OnPositionReset() {}
    // Whether an empty folder shows the empty prompt.
    virtual bool ShowsEmptyPrompt() const { return false; }
    // The navigator row: before and after the path bar is placed, and the
    // width the owner's own tools take beside it.
    virtual void BeforeNavigatorLayout() {}
    virtual int OwnerNavigatorWidth() const { return 0; }
    virtual void AfterNavigatorLayout() {}
    virtual void OnOwnerSelectChange(CFileView *view, int selectNum);
    // The selection the owner's command tools act on is gone.
    virtual void ClearCommandSelection() {}
    // The path bar shows request (pseudo: search or filter results).
    virtual void OnPathShown(const FileListRequest &request, bool pseudo);
    // The filter popup asked for a search the user has not typed.
    virtual void FocusSearch() {}
    // A refresh may have changed what the labels count.
    virtual void ReloadLabels() {}
    // True when the owner takes the shortcut itself.
    virtual bool TakeShortcut(int id);
    // A command a menu of the page chose.
    virtual void RunMenuCommand(int command);

    FileListRequest ModelRequest() const;
    FileListRequest StoreFolderRequest(const QString &id);
    void SetNewFolderLook();
    void RemoveDirThumbs(const QString &folderId);
    void ShowMenu(QMenu *menu, QPoint at);

    CPromptNothing *m_emptyPrompt = nullptr;
    CFileView *m_listView = nullptr;
    CColumWidget *m_columnView = nullptr;
    int m_selectMode = 2;
    int m_ownerMode;
    int m_viewMode = kListMode;
    bool m_localMode;
    QStringList m_extensions;
    CLabelButton *m_newFolderButton = nullptr;
    CLabelButton *m_refreshButton = nullptr;
    CheckButton *m_checkBox = nullptr;
    OrderTitleItem *m_titles[4] = {};
    QWidget *m_navigator = nullptr;
    QWidget *m_topRow = nullptr;
    CLabelButton *m_filterButton = nullptr;

private:
    // Construction (FolderBrowserForm.cpp).
    void BuildForm();
    void BuildHeader();
    void BuildTopRow();
    void BuildNavigator();
    void BuildButtons();
    void BuildModeTool();
    void BuildListView();
    void BuildEmptyPrompt();
    void SetExitLook(const QString &text);

    void ShowPosition(const FileListRequest &request, bool refresh);
    void ShowListPosition(const FileListRequest &request);
    void ClearCurrentSelection();
    void UpdateHistoryButtons();
    void SetEmptyPromptText(const QString &cid);
    void StepHistory(bool back);
    void StartSearch(const QString &key);
    void StepItems(bool forward, bool extend, bool vertical);
    void SortBy(const QString &order, int state);
    QString ScopeOf(const FileListRequest &request) const;
    void ShowShortcutMenu();
    void ShowFilterMenu();
    // The list view when it shows, else the column the commands act on.
    CFileView *NewFolderView();

    int m_appliedViewMode = -1;
    CTipWindow *m_toast = nullptr;
    CToolBar *m_modeTool = nullptr;
    QFrame *m_line = nullptr;
    CLabelButton *m_backButton = nullptr;
    CLabelButton *m_forwardButton = nullptr;
    CShortcutBar *m_shortcutBar = nullptr;
    CNavigate *m_history = nullptr;
    QMenu *m_filterMenu = nullptr;
    int m_shortcutTimer = 0;
    QWidget *m_header = nullptr;
    QLabel *m_headerIcon = nullptr;
    CPathNavigator *m_pathBar = nullptr;
};
