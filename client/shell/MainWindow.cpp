/*
 * Assembles the client's main window and switches between its pages. A navigator entry reaches
 * onCurrentItemChanged, which opens a web page or calls a Show function; those go through
 * ShowOnly, whose result tells whether the page really changed and needs loading. The slots of
 * m_pages may be empty or hold another widget type, hence the casts before page-specific calls.
 * DataCenter holds the current file-list request, which the page switches both read and set. The
 * constructor's order matters, because pages and bars call back into the window while they are
 * built.
 */
#include "MainWindow.h"

#include "AccountChanges.h"
#include "AccountNotices.h"
#include "CLeftCtrlBar.h"
#include "CTopCtrlBar.h"
#include "ClipboardShareLinks.h"
#include "CompanionHub.h"
#include "ExitSequence.h"
#include "MainLeftPanel.h"
#include "MoreToolWnd.h"
#include "MySystemTray.h"
#include "PeriodicChecks.h"
#include "WebPages.h"
#include "client/api/Requester.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "client/share/RecycleUI.h"
#include "client/share/ShareUI.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/NoticeTarget.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WindowCentring.h"
#include "common/widgets/WindowStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {
constexpr int kBaseWidth = 1024;
constexpr int kBaseHeight = 768;
constexpr int kMinWidth = 1080;
constexpr int kMinHeight = 600;
constexpr int kTopBarHeight = 60;
constexpr int kLeftBarWidth = 60;
constexpr int kLeftControlWidth = 174;

// Without a screen a rectangle of the base size at the origin stands in, so that PlaceOnScreen
// still has an area to work with.
QRect PrimaryAvailableGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, kBaseWidth, kBaseHeight);
}
} // namespace

// One object for the whole process, handed out by reference. The window reads its intervals,
// delays and screen area while it is being constructed, so changes have to be made before that.
MainWindowEnvironment &MainWindow::Environment()
{
    static MainWindowEnvironment environment;
    return environment;
}

// Searches the top-level widgets by type, so there is no stored pointer to go stale. The result is
// null while no main window exists, and callers must expect that.
MainWindow *GetMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<MainWindow *>(widget))
            return main;
    }
    return nullptr;
}

MainWindow::MainWindow(QWidget *parent)
    : BaseMainWindow(parent)
{
    InitExit();
    // First: the pages built below already call back.
    PageNavigator::SetInstance(this);
    PageRefresher::SetInstance(this);
    WindowNotices::SetInstance(this);
    // Before the pages, which send to the companions through its hub.
    InitCompanionChannels();
    // Before the bars, which hand it the account records they show.
    InitAccount();
    BuildForm();
    setWindowTitle(QStringLiteral("Vyn"));
    // Keeps Qt from closing the windows itself when the session ends; commitData answers the
    // request instead.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
    (new WindowStyle(this))->Attach(this);
    InitUi();
    InitKeys();
    ConnectSignals();
    // Building the window already resizes it, and until this flag is set LayoutTitleBar stops
    // after the base class's part, because the bars and pages it places may not exist yet. The
    // call below then makes the first full layout.
    m_layoutReady = true;
    LayoutTitleBar();
    ScheduleStartupWork();
    InitSupport();
}

// The counterpart of the three SetInstance calls in the constructor; a role added there needs its
// line here as well.
void MainWindow::UninstallRoles()
{
    PageNavigator::Uninstall(this);
    PageRefresher::Uninstall(this);
    WindowNotices::Uninstall(this);
}

void MainWindow::InitAccount()
{
    m_accountNotices = new AccountNotices(this);
    m_accountChanges = new AccountChanges(this);
    const MainWindowEnvironment &env = Environment();
    // The files page is looked up at each call rather than passed in: none exists yet at this
    // point, and SetPage may replace it later.
    m_checks = new PeriodicChecks(
        env.mainCheckMs, env.logoutCheckMs, [this] { return FilesPageWidget(); }, this);
    connect(m_checks, &PeriodicChecks::notice, this, &MainWindow::ShowNotifyMessage);
    connect(m_checks, &PeriodicChecks::logout, this, &MainWindow::logout);
    connect(
        m_checks, &PeriodicChecks::userabnormal, m_accountNotices, &AccountNotices::OnUserAbnormal);
    connect(this, &MainWindow::neterror, m_accountNotices, &AccountNotices::OnNetError);
    connect(m_accountNotices, &AccountNotices::verified, this, &MainWindow::ReloadRefusedPages);
    connect(this, &MainWindow::vipChanged, m_accountChanges, &AccountChanges::OnVipChanged);
}

void MainWindow::BuildForm()
{
    setCursor(Qt::PointingHandCursor);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(central);
    SetBackgroundStyle(central);
    m_leftPanel = new MainLeftPanel(central);
    // Both pointers are shortcuts to widgets that belong to the left panel.
    m_navigator = m_leftPanel->Navigator();
    m_labelPanel = m_leftPanel->LabelPanel();
}

void MainWindow::InitUi()
{
    HideTitleButtons(true, true, true);
    SetBackgroundStyle(centralWidget());
    connect(m_navigator, &NavigatorWidget::curitemchanged, this, &MainWindow::onCurrentItemChanged);
    m_topBar = new CTopCtrlBar(this);
    m_leftBar = new CLeftCtrlBar(this);
    SetPage(FilesPage, new FileSystemUI(this));
    SetPage(SharePage, new ShareUI(this));
    SetPage(RecyclePage, new RecycleUI(this));
    // Has to follow the bars and SetPage: ShowOnly marks the current entry on m_leftBar, and it
    // acts on a page just because SetPage left it hidden.
    ShowFileSystemPage();
    m_tray = new MySystemTray(this);
    m_toast = new CTipWindow(this);
    m_toast->hide();
    connect(m_leftBar, &CLeftCtrlBar::settingclicked, this, &MainWindow::onsettingclicked);
    connect(m_leftBar, &CLeftCtrlBar::transferclicked, this, &MainWindow::ontransferclicked);
    connect(m_labelPanel, &CFileLabelWidget::showStar, this, &MainWindow::OnShowStar);
    connect(m_labelPanel, &CFileLabelWidget::showLabel, this, &MainWindow::OnShowLabel);
    connect(m_leftPanel->FileSettingButton(),
            &CLabelButton::clicked,
            this,
            &MainWindow::onfileSettingclicked);
    PlaceOnScreen();
    InitTransfers();
}

void MainWindow::PlaceOnScreen()
{
    const MainWindowEnvironment &env = Environment();
    const QRect available
        = env.availableGeometry ? env.availableGeometry() : PrimaryAvailableGeometry();
    // The layout flows down to a small screen's free area: no larger minimum
    // may push the window, also maximised, off its edge. The minimum may make
    // it larger than asked; the place is that of the size it has.
    setMinimumSize(QSize(kMinWidth, kMinHeight).boundedTo(available.size()));
    // On a free area of 1024 by 560 the minimum is exactly that size. On a larger screen the
    // minimum width is 1080, so a requested width of 1024 grows to 1080; move therefore goes by
    // size() and not by the size asked for.
    resize(WindowCentring::FirstSize(QSize(kBaseWidth, kBaseHeight), available.size(), 0.7));
    move(WindowCentring::Place(size(), available, {available}));
}

void MainWindow::ConnectSignals()
{
    connect(this, &MainWindow::logout, this, &MainWindow::onlogout);
    connect(this, &MainWindow::shortcutactive, this, &MainWindow::OnShortcutActived);
    connect(this, &MainWindow::userFaceChanged, m_topBar, &CTopCtrlBar::SetUserFace);
    connect(m_accountChanges, &AccountChanges::recordCleared, m_topBar, &CTopCtrlBar::RefreshUser);
    m_clipboard = new ClipboardShareLinks(this, [this] { return Transfers(); });
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            m_clipboard,
            &ClipboardShareLinks::OnApplicationActive);
    // A stored record shows at once rather than at the bar's next tick,
    // which may be a minute away.
    const QPointer<CTopCtrlBar> bar = m_topBar;
    // The hook stays with DataCenter and may outlive the bar, so it holds a guarded pointer
    // instead of this. Queuing on qApp brings RefreshUser to the GUI thread whichever thread
    // stored the record, and the pointer is tested there, right before its use.
    DataCenter::SetUserInfoHook([bar] {
        QMetaObject::invokeMethod(
            qApp,
            [bar] {
                if (bar)
                    bar->RefreshUser();
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::ScheduleStartupWork()
{
    qint64 maxSize = 0;
    int maxCount = 0;
    // When the call fails, the limits DataCenter already has stay in force.
    if (Requester::GetInstance()->GetUploadLimit(&maxSize, &maxCount))
        DataCenter::GetInstance()->SetUploadLimits(maxSize, maxCount);
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    if (login.passwdReset == 1)
        QTimer::singleShot(
            Environment().passwordTipMs, m_accountNotices, &AccountNotices::ShowPasswordAgeTip);
    if (!DataCenter::GetInstance()->GetUploadArgs()->isEmpty()) {
        // The paths are read when the timer fires, so any added in the meantime go along. They are
        // cleared after the signal, which still needs them, and a second window would not upload
        // them again. The timer ends with the window.
        QTimer::singleShot(Environment().startupUploadMs, this, [this] {
            emit selectedPath(
                *DataCenter::GetInstance()->GetUploadArgs(), QStringLiteral("0"), true);
            DataCenter::GetInstance()->ClearUploadArgs();
        });
    }
}

// Leaves a frame one pixel wide around the content. In a window of 1080 by 600 the top bar covers
// rows 1 to 60, and the left bar and panel cover rows 61 to 598. The left bar takes columns 1 to
// 60, column 61 stays free, and the panel takes columns 62 to 235.
void MainWindow::LayoutTitleBar()
{
    BaseMainWindow::LayoutTitleBar();
    if (!m_layoutReady)
        return;
    const int w = width();
    const int h = height();
    m_topBar->setGeometry(1, 1, w - 2, kTopBarHeight);
    m_topBar->UpdateLayout();
    m_leftBar->setGeometry(1, kTopBarHeight + 1, kLeftBarWidth, h - kTopBarHeight - 2);
    m_leftBar->UpdateLayout();
    PlacePages();
    m_leftPanel->setGeometry(
        kLeftBarWidth + 2, kTopBarHeight + 1, kLeftControlWidth, h - kTopBarHeight - 2);
    m_leftPanel->UpdateLayout();
    m_toast->UpdatePosition();
}

void MainWindow::PlacePages()
{
    for (QWidget *page : m_pages) {
        if (page)
            page->setGeometry(PageArea());
    }
    // The files page places itself in the window.
    if (FileSystemUI *files = FilesPageWidget())
        files->UpdateLayout();
}

// Null when the slot is empty or holds a widget of another type, so callers have to test the
// result.
FileSystemUI *MainWindow::FilesPageWidget() const
{
    return qobject_cast<FileSystemUI *>(m_pages[FilesPage]);
}

// Starts right after the left panel: 60 + 2 + 174 = 236. In a window 1080 wide that leaves 843
// columns, 236 to 1078, with the last one free for the frame.
QRect MainWindow::PageArea() const
{
    const int left = kLeftBarWidth + 2 + kLeftControlWidth;
    return QRect(left, kTopBarHeight + 1, width() - left - 1, height() - kTopBarHeight - 2);
}

// Takes the widget over and deletes the page held before, whose connections go with it; the new
// widget must therefore not be the one already in the slot. A null widget just empties the slot.
void MainWindow::SetPage(Page page, QWidget *widget)
{
    delete m_pages[page];
    m_pages[page] = widget;
    if (!widget)
        return;
    widget->setParent(this);
    // ShowOnly ignores a page that is not hidden, so a page left showing here would miss its first
    // load.
    widget->hide();
    if (m_layoutReady)
        PlacePages();
    if (auto *files = qobject_cast<FileSystemUI *>(widget)) {
        connect(files, &FileSystemUI::shortcutactive, this, &MainWindow::shortcutactive);
        // Drops, the command line and companions' uploads become upload tasks there.
        const auto upload = qOverload<QStringList, QString, bool>(&FileSystemUI::OnSelectedFiles);
        connect(this, &MainWindow::selectedPath, files, upload);
        connect(m_companions, &CompanionHub::selectedPath, files, upload);
        connect(this, &MainWindow::operateFiles, files, &FileSystemUI::OnOperateFiles);
    }
}

// False for the current page too while the window itself is hidden, unlike a test of isHidden,
// which looks at the page's own state.
bool MainWindow::IsPageVisible(Page page) const
{
    return m_pages[page] && m_pages[page]->isVisible();
}

// Returns true when the page was actually switched. An empty slot or a page already current gives
// false and changes nothing, which lets callers skip the reload. The test is isHidden, so the
// current page still counts as current while the window is hidden.
bool MainWindow::ShowOnly(Page page)
{
    if (!m_pages[page] || !m_pages[page]->isHidden())
        return false;
    for (int other = 0; other < PageCount; ++other) {
        if (other != page && m_pages[other])
            m_pages[other]->hide();
    }
    m_pages[page]->setGeometry(PageArea());
    m_pages[page]->show();
    m_leftBar->SetTransfersCurrent(page == TransferPage);
    return true;
}

void MainWindow::ShowFileSystemPage()
{
    FileSystemUI *files = FilesPageWidget();
    if (files) {
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
        // A starred list is left even when the files page is already current; the return below
        // would otherwise keep it on display.
        if (request.cid == QLatin1String(FilterFolderId) && request.filterType == StarredFilterType)
            files->ExitSearch();
    }
    if (!ShowOnly(FilesPage) || !files)
        return;
    files->UpdateLayout();
    files->ShowCurrentDir();
}

void MainWindow::ShowFilesHome()
{
    ShowFileSystemPage();
    // "文件首页" is the folder listing: a search, label or filter list it
    // shows is left for its folder, as the starred list is.
    FileSystemUI *files = FilesPageWidget();
    if (!files)
        return;
    FileListRequest request;
    DataCenter::GetInstance()->GetFileListRequest(&request);
    if (request.cid == QLatin1String(SearchFolderId)
        || request.cid == QLatin1String(FilterFolderId)) {
        files->ExitSearch();
    }
}

void MainWindow::ShowTransferPage()
{
    ShowOnly(TransferPage);
}

void MainWindow::ShowSharePage()
{
    if (!ShowOnly(SharePage))
        return;
    if (auto *page = qobject_cast<ShareUI *>(m_pages[SharePage])) {
        page->ReloadPage();
        page->UpdateLayout();
        page->LoadPage();
    }
}

void MainWindow::ShowRecyclePage()
{
    if (!ShowOnly(RecyclePage))
        return;
    auto *page = qobject_cast<RecycleUI *>(m_pages[RecyclePage]);
    if (!page) {
        // The shared request names the recycle folder even when the slot holds another widget,
        // which cannot load the list itself.
        DataCenter::GetInstance()->SetFileListRequest(
            QString::fromLatin1(RecycleFolderId), 0, QString(), QString(), 0, 0);
        return;
    }
    page->LoadPage();
    page->UpdateLayout();
    page->LoadList();
}

void MainWindow::SelectHomeItem()
{
    m_navigator->SetCurrentIndex(HomeEntry);
}

void MainWindow::SelectStarItem()
{
    m_navigator->SetCurrentIndex(StarEntry);
}

// Turns the clicked item into its position, which must match NavigatorEntry. The recent entry
// opens a web page and leaves the current page in place, and an unknown item changes no page;
// UpdateSelection runs in every case.
void MainWindow::onCurrentItemChanged(NaviatorItem *item)
{
    switch (m_navigator->IndexOf(item)) {
    case HomeEntry:
        ShowFilesHome();
        break;
    case StarEntry:
        OnShowStar();
        break;
    case RecentEntry:
        OpenWebPage(WebPage::Recently);
        break;
    case TransferEntry:
        ShowTransferPage();
        break;
    case ShareEntry:
        ShowSharePage();
        break;
    default:
        break;
    }
    m_navigator->UpdateSelection();
}

void MainWindow::ontransferclicked()
{
    m_navigator->SelectIndex(TransferEntry);
}

// Brings the window to the front, which is all that -1 asks for. With 0 the uploads are shown and
// with 1 the downloads; any other value opens the transfer page without choosing a list.
void MainWindow::OnCheckView(int type)
{
    if (isHidden() || isMinimized())
        showNormal();
    if (!isActiveWindow())
        activateWindow();
    if (type == -1)
        return;
    ShowOnly(TransferPage);
    m_navigator->SelectIndex(TransferEntry);
    if (TransferUI *transfers = Transfers()) {
        if (type == 0)
            transfers->ShowUploadPage();
        else if (type == 1)
            transfers->ShowDownloadPage();
    }
}

// The transfer page is tested with isHidden, so it receives the message even while the window is
// hidden. The other pages must really be visible, so with the window hidden a message for them
// goes to the toast.
void MainWindow::ShowNotifyMessage(QString msg, int type)
{
    for (Page page : {FilesPage, TransferPage, SharePage, RecyclePage}) {
        if (m_pages[page]
            && (page == TransferPage ? !m_pages[page]->isHidden() : m_pages[page]->isVisible())) {
            NotifyPage(page, msg, type);
            return;
        }
    }
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

// Here the transfer page must be visible as well, so with the window hidden the message goes to
// the toast whichever page is current.
void MainWindow::NotifyVisiblePage(QString msg, int type)
{
    for (Page page : {FilesPage, SharePage, RecyclePage, TransferPage}) {
        if (IsPageVisible(page)) {
            NotifyPage(page, msg, type);
            return;
        }
    }
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

// A page that shows no notices of its own (one a test put in) leaves it unshown.
void MainWindow::NotifyPage(Page page, const QString &msg, int type)
{
    if (auto *target = dynamic_cast<NoticeTarget *>(m_pages[page]))
        target->OnNotifyMessage(msg, type);
}

void MainWindow::RefreshFilePage()
{
    FileSystemUI *files = FilesPageWidget();
    if (files && files->isVisible())
        files->RefreshView(false);
}

// The folder shown and the labels, which the service refused while the
// account was flagged; the folder's reload brings the labels along.
void MainWindow::ReloadRefusedPages()
{
    if (FileSystemUI *files = FilesPageWidget())
        files->RefreshView(false);
    else
        ReloadLabelList();
}

// Tests isHidden where RefreshFilePage tests isVisible: news of saved files reaches the current
// files page even while the window is hidden.
void MainWindow::RefreshFolder(QString folderId)
{
    FileSystemUI *files = FilesPageWidget();
    if (files && !files->isHidden())
        files->OnFilesSaved(folderId);
}

// False means that the files slot is empty. A widget of another type there counts as success,
// although nothing is searched.
bool MainWindow::SearchFiles(const QString &text)
{
    FileSystemUI *files = FilesPageWidget();
    if (!files)
        return m_pages[FilesPage] != nullptr;
    // From another page the search starts at the root.
    if (files->isHidden()) {
        // Before the page is shown, because ShowFileSystemPage reads this request and would first
        // leave a starred list still named in it.
        DataCenter::GetInstance()->SetFileListRequest(
            QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        ShowFileSystemPage();
    }
    files->Search(text);
    return true;
}

void MainWindow::OnShowStar()
{
    // Back to the root first: with a starred request still in place, ShowFileSystemPage would
    // leave that list just before OnFilter asks for it again.
    DataCenter::GetInstance()->SetFileListRequest(
        QStringLiteral("0"), 0, QString(), QString(), 0, 0);
    ShowFileSystemPage();
    if (FileSystemUI *files = FilesPageWidget())
        files->OnFilter(StarredFilterType);
    // The starred list is the whole drive's, not the results of the typed text.
    ClearSearchText();
}

void MainWindow::OnShowLabel(QString label)
{
    ShowFileSystemPage();
    if (FileSystemUI *files = FilesPageWidget())
        files->SearchLabel(label);
    // A label's list is not the results of the text in the search box.
    ClearSearchText();
}

void MainWindow::ReloadLabelList()
{
    if (m_labelPanel)
        m_labelPanel->LoadLabels();
}

void MainWindow::ReloadShortcuts(bool fetch)
{
    if (FileSystemUI *files = FilesPageWidget())
        files->LoadShortcuts(fetch, true);
}

void MainWindow::ResetNetError()
{
    m_checks->ResetNetError();
}

// The left bar shows the sum, the transfer page its parts: 2 downloads, 3 uploads and 1 link task
// give 6 on the bar and 2, 3 and 1 on the page. Without a transfer page the bar is still updated.
void MainWindow::UpdateTransferCount()
{
    DataCenter *data = DataCenter::GetInstance();
    const int downloads = data->CountTasks(false);
    const int uploads = data->CountTasks(true);
    const int linkTasks = data->GetLinkTaskCount();
    m_leftBar->SetTransferCount(downloads + uploads + linkTasks);
    if (TransferUI *transfers = Transfers()) {
        transfers->SetDownloadBadgeCount(downloads);
        transfers->SetUploadBadgeCount(uploads);
        transfers->SetLinkTaskBadgeCount(linkTasks);
    }
}

// A part appears when its count is above 0 and its setting is on; two parts are separated by a
// line break, and with neither the text is empty. A count of 99 is written out, while 100 and
// above become "99+".
QString MainWindow::BuildTransferNotifyText(int uploads, int downloads)
{
    const auto count = [](int n) {
        return n >= 100 ? QStringLiteral("99+") : QString::number(n);
    };
    SettingManager *settings = SettingManager::GetInstance();
    QString text;
    if (uploads > 0 && settings->GetNotifyUpdate())
        text = count(uploads) + QStringLiteral("个文件上传成功!");
    if (downloads > 0 && settings->GetNotifyDownload()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += count(downloads) + QStringLiteral("个文件下载成功!");
    }
    return text;
}

void MainWindow::UpdateUserSpace()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    // A record without the account (the sign-in's, or the one emptied for a
    // new fetch) is not the first: its blank VIP fields would restart the
    // downloads once for it and once more for the real record.
    if (user.userId.isEmpty())
        return;
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // within a value is not taken for a place.
    m_leftPanel->ShowSpace(user.spaceUsedRatio,
                           QStringLiteral("%1/%2").arg(user.spaceUsed, user.spaceTotal));
    m_accountChanges->OnUserRecord(user);
}

void MainWindow::ClearSearchText()
{
    m_topBar->ClearSearchText();
}

void MainWindow::FocusSearchEdit()
{
    m_topBar->FocusSearchEdit();
}

void MainWindow::ToggleMaximized()
{
    m_topBar->ToggleMaximized();
}

// The caller owns the menu. A parent alone would keep it alive until the parent goes.
QMenu *MainWindow::BuildMoreToolsMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::Popup);
    menu->setFixedSize(375, 600);
    new MoreToolWnd(menu, parent);
    return menu;
}

void MainWindow::ShowMoreTools(QPoint pos)
{
    // exec returns once the menu has closed, and the pointer then deletes it; otherwise every
    // opening would leave another menu among the window's children.
    std::unique_ptr<QMenu> menu(BuildMoreToolsMenu(this));
    menu->exec(pos);
}
