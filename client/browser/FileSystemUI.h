#pragma once

#include "client/browser/CloudFolderSource.h"
#include "client/browser/FilesPageOperations.h"
#include "client/browser/FolderBrowser.h"
#include "client/browser/UploadIntake.h"
#include "client/widgets/KeyTarget.h"
#include "client/widgets/NoticeTarget.h"

#include <QWidget>

class CNetPathWnd;
class CTipDialog;
class MyMenu;
class MyMessageBox;

// The cloud files page of the main window: it holds a folder browser over the
// cloud drive and adds the page's commands (the command toolbar, the context,
// more and label menus, copy, move, share, shortcut folders, export and
// hidden mode), the uploads with their button and drop-down, the subtitle
// picker, a progress tip and the main window's side of every move. Their
// requests are FilesPageOperations' and the upload's steps UploadIntake's:
// the page picks targets, runs the dialogs and shows what comes back.
class FileSystemUI : public QWidget, public NoticeTarget, public KeyTarget
{
    Q_OBJECT
public:
    // The browser's view modes, as the main window's keys step them.
    static constexpr int kListMode = FolderBrowser::kListMode;
    static constexpr int kThumbnailMode = FolderBrowser::kThumbnailMode;
    static constexpr int kColumnMode = FolderBrowser::kColumnMode;

    explicit FileSystemUI(QWidget *parent);
    ~FileSystemUI() override;

    FolderBrowser *GetBrowser() const { return m_browser; }
    // The copy, move, share, shortcut, export and hidden-mode requests.
    FilesPageOperations *GetOperations() const { return m_operations; }

    // The page's own part (FileSystemUI.cpp).
    void UpdateLayout();
    void LoadVisibleItems();
    void HideTip();
    void ShowProgressTip(QString text, int kind, bool closable);
    void OnFilesSaved(QString folderId);

    // Browsing, which the browser does.
    void ChangeView(int mode) { m_browser->ChangeView(mode); }
    CFileView *GetCurrentView() const { return m_browser->GetCurrentView(); }
    void OpenDir(QString id) { m_browser->OpenDir(id); }
    void OpenDirById(int viewMode, QString id) { m_browser->OpenDirById(viewMode, id); }
    void ExitSearch() { m_browser->ExitSearch(); }
    void ReloadFolder(QString folderId, bool withToast)
    {
        m_browser->ReloadFolder(folderId, withToast);
    }
    void RefreshView(bool withToast) { m_browser->RefreshView(withToast); }
    void ShowCurrentDir() { m_browser->ShowCurrentDir(); }
    bool IsAtRoot() { return m_browser->IsAtRoot(); }
    void LoadShortcuts(bool fetch, bool delayed) { m_browser->LoadShortcuts(fetch, delayed); }
    void LoadUserSetting() { m_browser->LoadUserSetting(); }
    void Search(QString text) { m_browser->Search(text); }
    void SearchLabel(QString label) { m_browser->SearchLabel(label); }
    void OnFilter(int type) { m_browser->OnFilter(type); }
    void StepUp(bool extend) { m_browser->StepUp(extend); }
    void StepDown(bool extend) { m_browser->StepDown(extend); }
    void StepLeft(bool extend) { m_browser->StepLeft(extend); }
    void StepRight(bool extend) { m_browser->StepRight(extend); }
    void GoParentDir() { m_browser->GoParentDir(); }
    void SelectAll() { m_browser->SelectAll(); }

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
    void RunKey(Key key, bool extend) override;
    // The notice and the agreement before the first share; true to go on.
    bool PassShareAgreement();
    void SetFolderShortcut(bool add);
    void ExportDirTree();
    void ToggleHiddenMode();
    // The confirmations, not yet shown.
    MyMessageBox *BuildShareConfirm(const QString &warning);
    MyMessageBox *BuildNoKeyNotice();
    // Where the no-key notice's 立即设置 goes: the account's security key page.
    static QString SecurityKeyPage();

    // Uploads and the subtitle picker (FileSystemUIUpload.cpp).
    void Upload(QStringList paths, QString targetId, bool fromShellBackup);
    void SelectSubtitles(QString videoId);

    CTipDialog *GetProgressTip() const { return m_progressTip; }
    CToolBar *GetCommandBar() const { return m_commandBar; }
    CLabelButton *GetUploadButton() const { return m_uploadButton; }
    CLabelButton *GetMoreButton() const { return m_moreButton; }
    MyMenu *GetUploadMenu() const { return m_uploadMenu; }
    CNetPathWnd *GetSubtitlePicker() const { return m_subtitlePicker; }
    QString GetSubtitleVideoId() const { return m_subtitleVideoId; }

signals:
    void shortcutactive(int id);

public slots:
    // The page's toast; the main window shows its notices here.
    void OnNotifyMessage(QString msg, int type) override { m_browser->OnNotifyMessage(msg, type); }
    void OnNotifyTipCloseBtnClicked();
    void OnToolSelected(int command);
    void OnCustomContextMenuRequested(QPoint point);
    void OnOperateFiles(int type, QString parent, QString ids);
    void OnShowVerify();
    void OnSelectedFiles(QStringList paths, QString id, bool fromShellBackup);
    void OnSelectedFiles(QStringList paths, QString id);
    void OnSelSubtitles(QString id, QString srcdir, QString pid, QString sid);

private:
    void RunCommandKey(Key key);
    static FolderBrowser::Options PageOptions();
    void ConnectBrowser();
    void BuildTopRowButtons();
    void OnUploadClicked();
    void OnMoreClicked();
    void OnMenuTriggered(QAction *action);
    void ShowMenu(QMenu *menu, QPoint at);
    // The browser's signals.
    void PlaceCommandBar();
    void OnSelectionChanged(CFileView *view, int selectNum);
    void ClearCommandSelection();
    void OnPathShown(const FileListRequest &request, bool pseudo);
    void FocusSearch();
    void ReloadLabels();
    // The width the command bar takes beside the path bar.
    void UpdateNavigatorReserve();
    void UpdateNavigatorBar();
    void NotifyMainWindow(const QString &msg, int type);

    void BuildCommandBar();
    void BuildUploadMenu();
    bool RunViewCommand(CFileView *view, int command);
    bool RunPageCommand(CFileView *view, int command);
    QPoint LabelMenuPosition() const;
    bool CheckIds(int kind, bool folders, CFileView **viewOut, QStringList *idsOut);
    void TakeClipboard(int kind);
    void ShowViewAgain(CFileView *view);
    QStringList PickFolder(bool local);
    bool IsQuiet() const;
    // The toasts an operation left; its result.
    bool ShowOutcome(const FilesPageOperations::Outcome &outcome);
    bool ShowTransfer(const FilesPageOperations::Outcome &outcome);
    void OnExportEnded(bool opened);
    void ShowNotice(const UploadIntake::Notice &notice);

    CloudFolderSource m_source;
    FolderBrowser *m_browser = nullptr;
    FilesPageOperations *m_operations = nullptr;
    CTipDialog *m_progressTip = nullptr;
    CToolBar *m_commandBar = nullptr;
    CLabelButton *m_moreButton = nullptr;
    CLabelButton *m_uploadButton = nullptr;
    MyMenu *m_uploadMenu = nullptr;
    CNetPathWnd *m_subtitlePicker = nullptr;
    QString m_subtitleVideoId;
};
