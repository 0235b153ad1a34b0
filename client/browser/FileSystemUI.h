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
class CNetPathWnd;
class CTipDialog;
class CTipWindow;
class CToolBar;
class CheckButton;
class MainWindowServices;
class MyMenu;
class MyMessageBox;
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
    // Items one copy, move, paste, export or shortcut change may take.
    static constexpr int kMaxBatchItems = 1000;
    // Copies and moves of more items than this show a wait tip first.
    static constexpr int kWaitTipItems = 500;
    // The directory-tree export is polled this often, then given up.
    static constexpr int kExportPollMs = 1000;
    static constexpr int kExportPolls = 5;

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
    // The browser's one current page request, which the file-system thread loads.
    static void StoreRequest(const FileListRequest &request);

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

    // Commands and menus (FileSystemUICommands.cpp). The menus are built
    // here and shown by their callers; null where none opens.
    QMenu *BuildContextMenu(bool fromToolbar);
    QMenu *BuildMoreMenu();
    QMenu *BuildLabelMenu();
    void ShowContextMenu(bool fromToolbar);
    void OpenSelected();
    void ShowProperty();
    void DeleteSelected();
    void StarSelected();

    // Copy, move, share, shortcut folders, export and hidden mode
    // (FileSystemUIOperations.cpp).
    bool CheckSelection(int kind, CFileView **viewOut, QStringList *idsOut);
    bool CheckFolderSelection(int kind, CFileView **viewOut, QStringList *idsOut);
    // True when every copy succeeded.
    bool CopyFiles(QString sourceId, QStringList ids, QStringList targetIds);
    bool MoveFiles(QString sourceId, QStringList ids, QStringList targetIds);
    void CopySelected();
    void CutSelected();
    void PasteFiles();
    void MoveTo();
    void CopyTo();
    void ShareSelected();
    // The notice and the agreement before the first share; true to go on.
    bool PassShareAgreement();
    void SetFolderShortcut(bool add);
    void ExportDirTree();
    void PollExport();
    void ToggleHiddenMode();
    // The confirmations, not yet shown.
    MyMessageBox *BuildShareConfirm(const QString &warning);
    MyMessageBox *BuildNoKeyNotice();

    // Uploads and the subtitle picker (FileSystemUIUpload.cpp).
    void Upload(QStringList paths, QString targetId, bool fromShellBackup);
    void SelectSubtitles(QString videoId);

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
    CLabelButton *GetUploadButton() const { return m_uploadButton; }
    CLabelButton *GetMoreButton() const { return m_moreButton; }
    MyMenu *GetUploadMenu() const { return m_uploadMenu; }
    CNetPathWnd *GetSubtitlePicker() const { return m_subtitlePicker; }
    QString GetSubtitleVideoId() const { return m_subtitleVideoId; }
    QStringList GetClipboardIds() const { return m_clipboardIds; }
    int GetClipboardKind() const { return m_clipboardKind; }
    bool IsExportPolling() const { return m_exportTimer != 0; }
    int GetExportPolls() const { return m_exportPolls; }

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
    void OnToolSelected(int command);
    void OnCustomContextMenuRequested(QPoint point);
    void OnOperateFiles(int type, QString parent, QString ids);
    void OnShowVerify();
    void OnSelectedFiles(QStringList paths, QString id, bool fromShellBackup);
    void OnSelectedFiles(QStringList paths, QString id);
    void OnSelSubtitles(QString id, QString srcdir, QString pid, QString sid);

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
    // The main window, for the main page only; null otherwise.
    MainWindowServices *MainServices() const;
    // The main window's label panel reads the labels again.
    void ReloadMainLabels();
    void NotifyMainWindow(const QString &msg, int type);

    CFileView *NewFolderView();
    void BuildCommandBar();
    void BuildUploadMenu();
    bool RunViewCommand(CFileView *view, int command);
    bool RunPageCommand(CFileView *view, int command);
    void ShowMenu(QMenu *menu, QPoint at);
    QPoint LabelMenuPosition() const;
    bool CheckIds(int kind, bool folders, CFileView **viewOut, QStringList *idsOut);
    void TakeClipboard(int kind);
    void ShowViewAgain(CFileView *view);
    QStringList PickFolder(bool local);
    void StopExportPoll();
    QString UploadTarget();
    bool UploadFitsLimits(int count);
    void ReportUpload(int handed, bool filtered, const QString &targetId, bool fromShell);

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
    CNetPathWnd *m_subtitlePicker = nullptr;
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
