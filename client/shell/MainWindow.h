#pragma once

#include "MainWindowKeyTable.h"
#include "client/core/PageNavigator.h"
#include "client/core/PageRefresher.h"
#include "client/core/WindowNotices.h"
#include "client/widgets/BaseMainWindow.h"

#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class AccountChanges;
class AccountNotices;
class CFileLabelWidget;
class ClipboardShareLinks;
class ExitSequence;
class CompanionHub;
class FileSystemUI;
class CLeftCtrlBar;
class CTipWindow;
class CTopCtrlBar;
class CTransferNotification;
class MainLeftPanel;
class MyMessageBox;
class MySystemTray;
class NaviatorItem;
class NavigatorWidget;
class PeriodicChecks;
class QMenu;
class QSessionManager;
class SettingDialog;
class TransferUI;

// What tests replace: the screen area the window is placed in, the timer
// periods, and how the process starts again and ends.
struct MainWindowEnvironment
{
    // The primary screen's available geometry unless set.
    std::function<QRect()> availableGeometry;
    int mainCheckMs = 5000;
    int logoutCheckMs = 10000;
    int companionUploadMs = 1000;
    int startupUploadMs = 1000;
    int passwordTipMs = 1000;
    // The check that keeps the viewers' channels connected.
    int companionCheckMs = 200;
    // The message client: the pause between connect tries and before its
    // first message after a connect.
    int supportRetryMs = 3000;
    int supportFirstMessageMs = 1000;
    // The program's start-up turns this on: a window then starts the message
    // client and keeps it connected. Windows built by tests leave it alone.
    bool startSupport = false;
    // QProcess::startDetached unless set.
    std::function<bool(const QString &program, const QStringList &args, const QString &dir)>
        startDetached;
    // Ends the process at once with exit code 0 unless set.
    std::function<void()> terminate;
    // QSystemTrayIcon::isSystemTrayAvailable unless set.
    std::function<bool()> trayAvailable;
};

// The main client's one window after sign-in: top and left bars, the
// navigator with the space display and the file-settings button, and the page
// area of which one page shows at a time. It owns the tray icon and the
// timers, and every way out of the program passes through its exit sequence.
// It installs itself as the page navigator, page refresher and notices of the
// layers below the shell.
class MainWindow : public BaseMainWindow,
                   public PageNavigator,
                   public PageRefresher,
                   public WindowNotices
{
    Q_OBJECT
public:
    enum Page { FilesPage, TransferPage, SharePage, RecyclePage, PageCount };
    // Navigator entries in index order.
    enum NavigatorEntry { HomeEntry, StarEntry, RecentEntry, TransferEntry, ShareEntry };

    explicit MainWindow(QWidget *parent = nullptr);
    // Runs the exit sequence and ends the process.
    ~MainWindow() override;

    static MainWindowEnvironment &Environment();
    // The state to show the window in again: the one it had when the tray
    // took it, which the window manager may erase while it is hidden.
    Qt::WindowStates FormerState() const;
    // Forgets that the exit sequence ran and that the notices were shown.
    static void ResetProcessStateForTest();

    // Page switching: each leaves exactly one existing page visible.
    void ShowFileSystemPage() override;
    // The navigator's files entry: the files page at its folder listing.
    void ShowFilesHome();
    void ShowTransferPage();
    void ShowSharePage();
    void ShowRecyclePage() override;
    void SelectHomeItem() override;
    void SelectStarItem() override;
    bool IsWindowShown() override { return isVisible(); }
    QWidget *PageWidget(Page page) const { return m_pages[page]; }
    // Pages are built by their own layers and handed over here.
    void SetPage(Page page, QWidget *widget);
    // The files page; null when another widget took its place.
    FileSystemUI *FilesPageWidget() const;
    CFileLabelWidget *LabelPanel() const { return m_labelPanel; }

    // Services for the bars and pages.
    void ShowNotifyMessage(QString msg, int type) override;
    void NotifyVisiblePage(QString msg, int type);
    void UpdateTransferCount() override;
    void ResetNetError() override;
    void UpdateUserSpace();
    void ClearSearchText() override;
    void FocusSearchEdit() override;
    void ReloadLabelList() override;
    void ReloadShortcuts(bool fetch) override;
    void ToggleMaximized();
    void ShowMoreTools(QPoint pos);
    // The more-tools popup, not yet shown.
    static QMenu *BuildMoreToolsMenu(QWidget *parent);
    // The notice of a forced logout, not yet shown.
    static MyMessageBox *BuildForcedLogoutNotice(QWidget *parent, const QString &reason);
    // The top bar's search; false while there is no files page.
    bool SearchFiles(const QString &text);
    // Id 1 with a folder id shows that folder in the file browser.
    void ActivateShortcut(int id, QVariant value = QVariant()) override;
    // After items were saved into that folder from elsewhere (a received share).
    void RefreshFolder(QString folderId) override;
    // The task list pages report finished transfers.
    void ShowTransferNotification(int uploads, int downloads) override;
    CTransferNotification *Notification() const { return m_notification; }
    // The offline-task page's new-task dialog; whether it was accepted
    // (false while there is no such page).
    bool NewLinkTask() override;
    // The offline-task page reloads when it is visible.
    void RefreshLinkTaskPage() override;
    // The transfer page, unless another widget was set in its place.
    TransferUI *Transfers() const;
    void LayoutTitleBar() override;
    CTopCtrlBar *TopBar() const { return m_topBar; }
    CLeftCtrlBar *LeftBar() const { return m_leftBar; }
    MySystemTray *Tray() const { return m_tray; }
    NavigatorWidget *Navigator() const { return m_navigator; }
    CTipWindow *Toast() const { return m_toast; }
    ClipboardShareLinks *Clipboard() const { return m_clipboard; }
    SettingDialog *Settings() const { return m_settingDialog; }
    AccountNotices *Notices() const { return m_accountNotices; }
    PeriodicChecks *Checks() const { return m_checks; }

    static QString BuildTransferNotifyText(int uploads, int downloads);

    // The companions: channels, records, requests and the message client.
    CompanionHub *Companions() const { return m_companions; }
    void SendExit();

signals:
    void logout(uint8_t passive, QString msg);
    void shortcutactive(int id);
    void selectedPath(QStringList path, QString id, bool fromShell);
    void neterror(bool error);
    void vipChanged(int vip, qlonglong expire);
    void userFaceChanged(QString face);
    // Type 1 downloads, 2 deletes the files ids (joined by ",") of parent.
    void operateFiles(int type, QString parent, QString ids);
    void processReadCompleted(QString appid, QString parent);
    void startservice();

public slots:
    void onAppMsg(QString msg);
    void OnReboot() override;
    void onCurrentItemChanged(NaviatorItem *item);
    void OnCheckView(int type);
    // A viewer asks to pick subtitles in that cloud folder.
    void SelectSubtitles(QString folderId);
    void OnShowStar();
    void OnShowLabel(QString label);
    // A session save may come without an end: the transfers are saved as at
    // the exit and then go on.
    void commitData(QSessionManager &manager);
    // The session ends (SIGTERM): the exit sequence saves the transfers.
    void OnSessionEnd();
    void onlogout(uint8_t passive, QString msg);
    // Creates the settings window once and shows it, re-read, every time.
    void onsettingclicked() override;
    // The shortcut-folder settings, modal.
    void onfileSettingclicked();
    void OnShortcutActived(int id) override;
    void ontransferclicked();
    void RefreshFilePage() override;
    void ReloadRefusedPages();
    // The viewers' records, handed to the companion hub.
    void onSendDataToPlayer(bool isPlayer, QByteArray ba);
    void onSendDataToPhotoViewer(QByteArray ba);
    void onSendDataToDocViewer(QByteArray ba);

protected:
    // Maps key presses to shortcuts and hands every event on.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Dropped files and folders are uploaded into the open folder.
    void dropEvent(QDropEvent *event) override;

private:
    // The pages, deleted after the window, no longer reach it.
    void UninstallRoles();
    void BuildForm();
    void InitUi();
    void PlaceOnScreen();
    // The shortcut table's keys and the drops reach the window.
    void InitKeys();
    void InitAccount();
    void InitTransfers();
    // The key table's action on the window itself.
    void RunWindowKey(MainWindowKeyTable::Action action);
    // The first visible list page's kind and, when it takes keys, the page.
    MainWindowKeyTable::Page VisibleKeyPage(KeyTarget **target) const;
    // The transfer entry, then that tab of the transfer page.
    void ShowTransferTab(void (TransferUI::*show)());
    void ShowFindBar();
    // Whether a find bar showed and closed.
    bool CloseFindBar();
    void ConnectSignals();
    void ScheduleStartupWork();
    QRect PageArea() const;
    void PlacePages();
    // Shows that page, hides the others; false when it was showing already.
    bool ShowOnly(Page page);
    bool IsPageVisible(Page page) const;
    void NotifyPage(Page page, const QString &msg, int type);

    void InitCompanionChannels();
    void InitSupport();

    void InitExit();
    void ForcedLogoutNotice(const QString &reason);

    QWidget *m_pages[PageCount] = {};
    MainLeftPanel *m_leftPanel = nullptr;
    CFileLabelWidget *m_labelPanel = nullptr;
    NavigatorWidget *m_navigator = nullptr;
    CTopCtrlBar *m_topBar = nullptr;
    CLeftCtrlBar *m_leftBar = nullptr;
    MySystemTray *m_tray = nullptr;
    // Takes the toasts while no page exists to show them.
    CTipWindow *m_toast = nullptr;
    SettingDialog *m_settingDialog = nullptr;
    CTransferNotification *m_notification = nullptr;

    AccountNotices *m_accountNotices = nullptr;
    AccountChanges *m_accountChanges = nullptr;
    PeriodicChecks *m_checks = nullptr;
    CompanionHub *m_companions = nullptr;
    ClipboardShareLinks *m_clipboard = nullptr;
    std::unique_ptr<ExitSequence> m_exit;
    bool m_exitOnClose = false;
    bool m_inTray = false;
    Qt::WindowStates m_trayState;
    bool m_layoutReady = false;
};

// The main window from anywhere; null before it exists and after it is gone.
MainWindow *GetMainWindow();
