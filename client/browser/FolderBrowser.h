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
class FolderSource;
class OrderTitleItem;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimerEvent;

// The folder browser the files page and the folder pickers hold. It owns a
// list/thumbnail view and a column view and shows one of them, with the
// navigator row (back, forward, refresh, path bar, the new-folder/exit
// button), the sortable header, the top row (filter, view-mode tool, shortcut
// bar), the empty prompt and a toast. It never loads anything: every move
// stores the position in its folder source (the cloud drive or the local
// disk), which the views ask for their pages.
//
// Its owner places it, adds its own controls to the top row and the
// navigator, and reacts to its signals; what the source does not allow
// (search, sorting, new folders) the browser leaves out.
class FolderBrowser : public QWidget, public NoticeTarget
{
    Q_OBJECT
public:
    // View modes.
    static constexpr int kListMode = 1;
    static constexpr int kThumbnailMode = 2;
    static constexpr int kColumnMode = 3;
    // The shortcut bar is fetched again this long after a change.
    static constexpr int kShortcutDelayMs = 1000;

    // What the owner wants of the browser.
    struct Options
    {
        // Folders only, with the files the extensions pass; else every entry.
        bool foldersOnly = false;
        QStringList extensions;
        // An empty folder shows the empty prompt.
        bool emptyPrompt = false;
        // The hidden-mode state is fetched and marked on the name title.
        bool hiddenMode = false;
        bool filterButton = true;
        // The owner runs the keys (shortcutTaken) instead of the browser.
        bool ownerTakesKeys = false;
        // Return and Enter go on to the window around the browser (a picker
        // confirms with them) instead of opening the selected row; in the
        // find bar they only find.
        bool returnGoesOn = false;
        // Where the list area starts, and the top row when not the full width.
        int listLeft = 1;
        QRect topRow;
    };

    // The source outlives the browser.
    FolderBrowser(QWidget *parent, FolderSource *source, const Options &options);
    FolderSource *GetSource() const { return m_source; }
    // The owner calls it once its own controls are in place.
    void ShowFirstView();

    // Layout, views and modes (FolderBrowser.cpp).
    void ChangeView(int mode);
    void UpdateLayout();
    CFileView *GetCurrentView();
    void SetSelectMode(int mode);
    void UpdateNavigatorBar();
    // Room the owner's tools take beside the path bar.
    void SetNavigatorReserve(int width) { m_navigatorReserve = width; }

    // Navigation, refresh, path bar and shortcuts (FolderBrowserNavigation.cpp).
    void OpenDir(QString id);
    void OpenDirById(int viewMode, QString id);
    void ExitSearch();
    void ReloadFolder(QString folderId, bool withToast);
    void RefreshView(bool withToast);
    void ShowCurrentDir();
    bool IsAtRoot();
    void LoadShortcuts(bool fetch, bool delayed);
    // The hidden-mode state, where the owner wants it; else names show plainly.
    void LoadUserSetting();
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
    // Escape's first step, wherever the focus is in the window: a find bar
    // that shows (in the list or a column) closes. False when none showed.
    bool CloseFindBar();
    // The filter popup, not yet shown.
    QMenu *BuildFilterMenu();

    int GetViewMode() const { return m_viewMode; }
    int GetSelectMode() const { return m_selectMode; }
    FileListRequest Position() const;
    QWidget *GetNavigator() const { return m_navigator; }
    QWidget *GetTopRow() const { return m_topRow; }
    CFileView *GetListView() const { return m_listView; }
    CColumWidget *GetColumnView() const { return m_columnView; }
    CPromptNothing *GetEmptyPrompt() const { return m_emptyPrompt; }
    CLabelButton *GetNewFolderButton() const { return m_newFolderButton; }
    CheckButton *GetCheckBox() const { return m_checkBox; }
    OrderTitleItem *GetTitle(int column) const { return m_titles[column]; }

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

signals:
    // The position or view changed under the owner's tools: a picker's
    // new-folder button is usable again.
    void positionReset();
    // The selection the owner's command tools act on is gone.
    void commandSelectionGone();
    // view's selection changed to count rows.
    void selectionChanged(CFileView *view, int count);
    // The path bar shows request (pseudo: search or filter results).
    void pathShown(FileListRequest request, bool pseudo);
    // The navigator row was laid out: the owner places its tools in it.
    void navigatorLaidOut();
    // A search or filter runs (the owner's progress tip shows text), or ended.
    void progressShown(QString text, int kind, bool closable);
    void progressHidden();
    // The filter popup asked for a search the user has not typed.
    void searchWanted();
    // A refresh may have changed what the labels count.
    void labelsStale();
    // A key the owner runs (Options::ownerTakesKeys).
    void shortcutTaken(int id);
    // The command a menu of the browser chose.
    void menuCommand(int command);

protected:
    void timerEvent(QTimerEvent *event) override;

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
    void SetNewFolderLook();
    FileListRequest StoreFolderRequest(const QString &id);

    void ShowPosition(const FileListRequest &request, bool refresh);
    void ShowListPosition(const FileListRequest &request);
    void ClearCurrentSelection();
    void UpdateHistoryButtons();
    void SetEmptyPromptText(const QString &cid);
    void StepHistory(bool back);
    void StartSearch(const QString &key);
    void StepItems(bool forward, bool extend, bool vertical);
    void SortBy(const QString &order, int state);
    void ShowShortcutMenu();
    void ShowFilterMenu();
    // The list view when it shows, else the column the commands act on.
    CFileView *NewFolderView();

    FolderSource *m_source;
    Options m_options;
    CPromptNothing *m_emptyPrompt = nullptr;
    CFileView *m_listView = nullptr;
    CColumWidget *m_columnView = nullptr;
    int m_selectMode = 2;
    int m_viewMode = kListMode;
    int m_navigatorReserve = 0;
    CLabelButton *m_newFolderButton = nullptr;
    CLabelButton *m_refreshButton = nullptr;
    CheckButton *m_checkBox = nullptr;
    OrderTitleItem *m_titles[4] = {};
    QWidget *m_navigator = nullptr;
    QWidget *m_topRow = nullptr;
    CLabelButton *m_filterButton = nullptr;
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
