#include "MainWindow.h"

#include "CLeftCtrlBar.h"
#include "CTopCtrlBar.h"
#include "MoreToolWnd.h"
#include "MySystemTray.h"
#include "WebPages.h"
#include "client/api/Requester.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/core/VipLevel.h"
#include "client/records/FileListRequest.h"
#include "client/share/RecycleUI.h"
#include "client/share/ShareUI.h"
#include "client/transferui/TransferUI.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WindowStyle.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QMenu>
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

struct NavigatorRow
{
    const char *caption;
    const char *icon;
    const char *selectedIcon;
};

constexpr NavigatorRow kNavigatorRows[] = {
    {"文件首页", "Navigator_Document", "Navigator_Document_select"},
    {"星标文件", "Star", "Star_blue"},
    {"最近浏览", "Recently", "Recently_select"},
    {"近期传输", "Navigator_Transmission", "Navigator_Transmission_select"},
    {"分享记录", "Navigator_Share", "Navigator_Share_select"},
};

QLabel *MakeLabel(QWidget *parent, const char *name, QRect geometry, const char *style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setStyleSheet(QString::fromUtf8(style));
    return label;
}

QRect PrimaryAvailableGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, kBaseWidth, kBaseHeight);
}
} // namespace

MainWindowEnvironment &MainWindow::Environment()
{
    static MainWindowEnvironment environment;
    return environment;
}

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
    // First: the pages built below already call back.
    MainWindowServices::SetInstance(this);
    // Before the pages, which send to the companions through the window.
    InitCompanionChannels();
    BuildForm();
    setWindowTitle(QStringLiteral("Vyn"));
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
    (new WindowStyle(this))->Attach(this);
    InitUi();
    InitTimers();
    ConnectSignals();
    m_layoutReady = true;
    LayoutTitleBar();
    ScheduleStartupWork();
    InitSupport();
}

void MainWindow::BuildForm()
{
    setCursor(Qt::PointingHandCursor);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(central);
    SetBackgroundStyle(central);
    m_leftControl = new QWidget(central);
    m_leftControl->setObjectName(QStringLiteral("left_control"));
    m_leftControl->setAttribute(Qt::WA_StyledBackground);
    m_leftControl->setStyleSheet(
        QStringLiteral("#left_control\n{\nborder:none;\nborder-right:1px solid #f2f4f8;\n}"));
    m_navigator = new NavigatorWidget(m_leftControl);
    m_navigator->setObjectName(QStringLiteral("navigator"));
    m_navigator->setGeometry(10, 12, 155, 255);
    m_spaceProgress = new CProgressBar(m_leftControl);
    m_spaceProgress->setObjectName(QStringLiteral("spaceprogress"));
    m_spaceProgress->setGeometry(20, 660, 220, 16);
    m_labelSpace = MakeLabel(
        m_leftControl, "labelspace", {20, 685, 131, 30}, "color:#555555;\nfont-size:9pt;");
    m_labelSpace->setText(QStringLiteral("已用36.88GB/2.19TB"));
    m_spaceAdd = MakeLabel(
        m_leftControl, "spaceadd", {210, 685, 29, 30}, "color:#2777f8;\nfont-size:9pt;");
    m_spaceAdd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelPanel = new CFileLabelWidget(m_leftControl);
    m_labelPanel->setObjectName(QStringLiteral("widgetLabel"));
    m_labelPanel->setGeometry(10, 420, 161, 231);
    m_fileSetting = new CLabelButton(m_leftControl);
    m_fileSetting->setObjectName(QStringLiteral("fileSetting"));
    m_fileSetting->setGeometry(60, 740, 100, 30);
    m_fileSetting->setAlignment(Qt::AlignCenter);
}

void MainWindow::InitUi()
{
    HideTitleButtons(true, true, true);
    setMinimumSize(kMinWidth, kMinHeight);
    SetBackgroundStyle(centralWidget());
    InitNavigator();
    InitSpaceLabel();
    m_topBar = new CTopCtrlBar(this);
    m_leftBar = new CLeftCtrlBar(this);
    SetPage(FilesPage, new FileSystemUI(this));
    InitFileSettingButton();
    SetPage(SharePage, new ShareUI(this));
    SetPage(RecyclePage, new RecycleUI(this));
    ShowFileSystemPage();
    m_tray = new MySystemTray(this);
    m_toast = new CTipWindow(this);
    m_toast->hide();
    connect(m_leftBar, &CLeftCtrlBar::settingclicked, this, &MainWindow::onsettingclicked);
    connect(m_leftBar, &CLeftCtrlBar::transferclicked, this, &MainWindow::ontransferclicked);
    connect(m_labelPanel, &CFileLabelWidget::showStar, this, &MainWindow::OnShowStar);
    connect(m_labelPanel, &CFileLabelWidget::showLabel, this, &MainWindow::OnShowLabel);
    PlaceOnScreen();
    InitTransfers();
}

void MainWindow::InitNavigator()
{
    for (const NavigatorRow &row : kNavigatorRows) {
        auto *item = new NaviatorItem(m_navigator);
        item->setText(QString::fromUtf8(row.caption));
        item->SetIcon(QString::fromLatin1(row.icon));
        item->SetSelectedIcon(QString::fromLatin1(row.selectedIcon));
        m_navigator->AddItem(item);
    }
    m_navigator->Relayout();
    connect(m_navigator, &NavigatorWidget::curitemchanged, this, &MainWindow::onCurrentItemChanged);
}

void MainWindow::InitSpaceLabel()
{
    m_spaceProgress->setFixedHeight(5);
    m_spaceProgress->SetRadius(2.5);
    m_spaceAdd->setCursor(Qt::PointingHandCursor);
    // The anchor is left open, as the service's own pages write it.
    m_spaceAdd->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:rgb(36,173,255);text-decoration:none;\">%2")
            .arg(WebPageUrl(WebPage::VipHome), QStringLiteral("扩容")));
    m_spaceAdd->setFixedWidth(GetTextWidth(QStringLiteral("扩容")) + 2);
    connect(m_spaceAdd, &QLabel::linkActivated, this, [](const QString &link) {
        qDebug() << "linkActivated" << link;
        OpenUrl(link, QString());
    });
}

void MainWindow::InitFileSettingButton()
{
    m_fileSetting->SetText(QStringLiteral("文件设置"));
    m_fileSetting->SetBackgroundImages(QStringLiteral("filesetting"),
                                       QStringLiteral("filesetting_blue"),
                                       QStringLiteral("filesetting_blue"));
    m_fileSetting->SetColors(
        Qt::white, Qt::white, Qt::white, QColor(0x55, 0x55, 0x55), QColor(0x27, 0x77, 0xf8));
    m_fileSetting->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    connect(m_fileSetting, &CLabelButton::clicked, this, &MainWindow::onfileSettingclicked);
}

void MainWindow::PlaceOnScreen()
{
    const MainWindowEnvironment &env = Environment();
    const QRect available
        = env.availableGeometry ? env.availableGeometry() : PrimaryAvailableGeometry();
    int width = kBaseWidth;
    int height = kBaseHeight;
    if (0.7 * available.width() < kBaseWidth)
        width = int(0.7 * available.width());
    if (0.7 * available.height() < kBaseHeight)
        height = int(0.7 * available.height());
    resize(width, height);
    // The area's own origin counts: a panel at the top or a second screen.
    move(available.x() + (available.width() - width) / 2,
         available.y() + (available.height() - height) / 2);
}

void MainWindow::ConnectSignals()
{
    connect(this, &MainWindow::logout, this, &MainWindow::onlogout);
    connect(this, &MainWindow::shortcutactive, this, &MainWindow::OnShortcutActived);
    connect(this, &MainWindow::userabnormal, this, &MainWindow::onuserabnormal);
    connect(this, &MainWindow::neterror, this, &MainWindow::onneterror);
    connect(this, &MainWindow::vipChanged, this, &MainWindow::onVipChanged);
    connect(this, &MainWindow::userFaceChanged, this, &MainWindow::onUserFaceChanged);
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this, &MainWindow::OnApplicationActive);
}

void MainWindow::ScheduleStartupWork()
{
    qint64 maxSize = 0;
    int maxCount = 0;
    if (Requester::GetInstance()->GetUploadLimit(&maxSize, &maxCount))
        DataCenter::GetInstance()->SetUploadLimits(maxSize, maxCount);
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    if (login.passwdReset == 1)
        QTimer::singleShot(Environment().passwordTipMs, this, &MainWindow::ShowPasswordAgeTip);
    if (!DataCenter::GetInstance()->GetUploadArgs()->isEmpty()) {
        QTimer::singleShot(Environment().startupUploadMs, this, [this] {
            emit selectedPath(
                *DataCenter::GetInstance()->GetUploadArgs(), QStringLiteral("0"), true);
            DataCenter::GetInstance()->ClearUploadArgs();
        });
    }
}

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
    m_leftControl->setGeometry(
        kLeftBarWidth + 2, kTopBarHeight + 1, kLeftControlWidth, h - kTopBarHeight - 2);
    LayoutLeftPanel();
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

FileSystemUI *MainWindow::FilesPageWidget() const
{
    return qobject_cast<FileSystemUI *>(m_pages[FilesPage]);
}

QRect MainWindow::PageArea() const
{
    const int left = kLeftBarWidth + 2 + kLeftControlWidth;
    return QRect(left, kTopBarHeight + 1, width() - left - 1, height() - kTopBarHeight - 2);
}

void MainWindow::LayoutLeftPanel()
{
    const int y = m_leftControl->height() - 1;
    const int w = m_leftControl->width();
    const int lineHeight = GetAppFontHeight();
    const int buttonHeight = m_fileSetting->height();
    const int base = y - 50 - lineHeight - buttonHeight;
    m_labelPanel->setGeometry(10, 200, 155, y - 380);
    m_labelSpace->setFixedSize(GetTextWidth(m_labelSpace->text()) + 5, lineHeight);
    m_labelSpace->move(15, base);
    m_spaceProgress->move(15, base - m_spaceProgress->height() - 10);
    m_spaceProgress->setFixedWidth(w - 30);
    m_spaceAdd->setFixedHeight(lineHeight);
    m_spaceAdd->move(w - 15 - m_spaceAdd->width(), base);
    m_fileSetting->move((w - m_fileSetting->width()) / 2, y - 30 - buttonHeight - 10);
    m_labelPanel->UpdateLayout();
}

void MainWindow::SetPage(Page page, QWidget *widget)
{
    delete m_pages[page];
    m_pages[page] = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->hide();
    if (m_layoutReady)
        PlacePages();
    if (auto *files = qobject_cast<FileSystemUI *>(widget)) {
        connect(files, &FileSystemUI::shortcutactive, this, &MainWindow::shortcutactive);
        // Drops, the command line and companions' uploads become upload tasks there.
        connect(this,
                &MainWindow::selectedPath,
                files,
                qOverload<QStringList, QString, bool>(&FileSystemUI::OnSelectedFiles));
        connect(this, &MainWindow::operateFiles, files, &FileSystemUI::OnOperateFiles);
    }
}

bool MainWindow::IsPageVisible(Page page) const
{
    return m_pages[page] && m_pages[page]->isVisible();
}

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
    return true;
}

void MainWindow::ShowFileSystemPage()
{
    FileSystemUI *files = FilesPageWidget();
    if (files) {
        FileListRequest request;
        DataCenter::GetInstance()->GetFileListRequest(&request);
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

void MainWindow::ShowNotifyMessage(QString msg, int type)
{
    for (Page page : {FilesPage, TransferPage, SharePage, RecyclePage}) {
        if (m_pages[page]
            && (page == TransferPage ? !m_pages[page]->isHidden() : m_pages[page]->isVisible())) {
            QMetaObject::invokeMethod(
                m_pages[page], "OnNotifyMessage", Q_ARG(QString, msg), Q_ARG(int, type));
            return;
        }
    }
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void MainWindow::NotifyVisiblePage(QString msg, int type)
{
    for (Page page : {FilesPage, SharePage, RecyclePage, TransferPage}) {
        if (IsPageVisible(page)) {
            QMetaObject::invokeMethod(
                m_pages[page], "OnNotifyMessage", Q_ARG(QString, msg), Q_ARG(int, type));
            return;
        }
    }
    m_toast->SetText(msg, type);
    m_toast->ShowTip();
}

void MainWindow::RefreshFilePage()
{
    FileSystemUI *files = FilesPageWidget();
    if (files && files->isVisible())
        files->RefreshView(false);
}

void MainWindow::RefreshFolder(QString folderId)
{
    FileSystemUI *files = FilesPageWidget();
    if (files && !files->isHidden())
        files->OnFilesSaved(folderId);
}

bool MainWindow::SearchFiles(const QString &text)
{
    FileSystemUI *files = FilesPageWidget();
    if (!files)
        return m_pages[FilesPage] != nullptr;
    // From another page the search starts at the root.
    if (files->isHidden()) {
        DataCenter::GetInstance()->SetFileListRequest(
            QStringLiteral("0"), 0, QString(), QString(), 0, 0);
        ShowFileSystemPage();
    }
    files->Search(text);
    return true;
}

void MainWindow::OnShowStar()
{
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

bool MainWindow::VipChangeRestartsDownloads(int oldMark,
                                            qint64 oldExpire,
                                            int newMark,
                                            qint64 newExpire)
{
    if (oldMark == -1)
        return true;
    const int oldLevel = GetVipLevel(oldMark, oldExpire);
    const int newLevel = GetVipLevel(newMark, newExpire);
    return oldLevel != newLevel && (oldLevel == 0 || newLevel == 0);
}

void MainWindow::UpdateUserSpace()
{
    UserInfo user;
    DataCenter::GetInstance()->GetUserInfo(&user);
    if (!user.userId.isEmpty()) {
        m_spaceProgress->SetValue(user.spaceUsedRatio);
        m_labelSpace->setText(QStringLiteral("%1/%2").arg(user.spaceUsed, user.spaceTotal));
        LayoutLeftPanel();
    }
    if (user.vipMark != m_cachedVipMark || user.vipExpire != m_cachedVipExpire) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "vip %d:%d   expire %lld:%lld",
                                     user.vipMark,
                                     m_cachedVipMark,
                                     user.vipExpire,
                                     m_cachedVipExpire);
        if (VipChangeRestartsDownloads(
                m_cachedVipMark, m_cachedVipExpire, user.vipMark, user.vipExpire)) {
            ChangeSpeed();
        }
    }
    m_cachedVipMark = user.vipMark;
    m_cachedVipExpire = user.vipExpire;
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
    std::unique_ptr<QMenu> menu(BuildMoreToolsMenu(this));
    menu->exec(pos);
}
