/*
 * Builds the frameless viewer window, places its title bar and web view by hand, and runs the
 * timers that end it or poll for content. The constructor sets up the channel, the form and the
 * engine flags before it creates the in-memory profile and the page living in it; signals are
 * connected last. From then on button clicks, Escape and engine signals arrive as slots, while
 * timerEvent either closes the window or hands the tick to the local-file check or the preview
 * poll. The destructor takes down page, profile and interceptor in that order, since each depends
 * on the next.
 */
#include "MainWindow.h"

#include "CLoginData.h"
#include "CPreviewThread.h"
#include "EngineSetup.h"
#include "JsInterface.h"
#include "MyMainWindow.h"
#include "MyWebEngineView.h"
#include "PageScript.h"
#include "TWebEngineUrlRequestInterceptor.h"
#include "common/AppIds.h"
#include "common/Communication.h"
#include "common/CompanionStartup.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WindowCentring.h"
#include "common/widgets/WindowStyle.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>
#include <QWebChannel>
#include <QWebEngineProfile>

namespace docviewer {
namespace {
// The viewer can outlive the main client by about this long, as its absence is noticed only on a
// tick.
constexpr int kWatchMs = 3000;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_server(new Communication(this, AppIds::kDocViewer))
{
    // Without a channel the window still opens; it then ends only by hand or
    // when the main client goes away.
    m_server->FrameRecords(DocViewerInfo::kSize);
    m_server->Listen();
    BuildForm();
    // The engine reads its flags from the environment when it starts, so this must come before the
    // profile and the page are created below.
    ApplyEngineFlags();
    SetWindowGeometry();
    m_style = new WindowStyle(this);
    m_style->Attach(this);
    m_style->SetToggle([this] { ToggleMaximize(); });
    SetDragMargin(DocHistory::kNarrowMargin);
    // Nothing of the viewer's pages is kept between runs; a profile that keeps
    // nothing on disk also leaves no start-up storage work for the engine's
    // end to race with when the viewer is closed right after it started.
    m_profile = new QWebEngineProfile;
    m_view = new MyWebEngineView(this);
    // The view owns the page, so deleting the view also removes the page from the profile, as the
    // destructor's order requires.
    m_view->setPage(new QWebEnginePage(m_profile, m_view));
    m_toast = new CTipWindow(this);
    m_toast->UsePlainTexts();
    CreateButtons();
    m_pageUserAgent = GetPageUserAgent();
    SetUpProfile();
    MyWebEngineView::ApplySettings(m_view);
    auto *escape = new QAction(m_view);
    escape->setShortcut(Qt::Key_Escape);
    connect(escape, &QAction::triggered, this, &MainWindow::onExitFullScreen);
    m_view->addAction(escape);
    m_watchTimer = startTimer(kWatchMs, Qt::CoarseTimer);
    ConnectSignals();
}

MainWindow::~MainWindow()
{
    // Pages first, then their profile, then the interceptor the profile calls;
    // all before the application takes the engine down.
    delete m_view;
    m_view = nullptr;
    // findChildren returns a list of its own, so windows leaving the parent's child list while
    // they are deleted do not disturb the loop.
    qDeleteAll(findChildren<MyMainWindow *>(QString(), Qt::FindDirectChildrenOnly));
    // The profile has no parent and must be deleted by hand; children of the window would go only
    // after this destructor's body.
    delete m_profile;
    delete m_interceptor;
}

void MainWindow::BuildForm()
{
    // The style sheet set in SetWindowGeometry selects the window by this name; without it the
    // border and the white background are lost.
    setObjectName(QStringLiteral("MainWindow"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(central);
    m_title = new QLabel(QStringLiteral("Vyn"), central);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setStyleSheet(QStringLiteral("color: #555555;"));
    QFont font = m_title->font();
    font.setPointSize(10);
    m_title->setFont(font);
    m_frame = new QFrame(central);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::HLine);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setStyleSheet(QStringLiteral("border:1px solid #eeeeee;"));
}

void MainWindow::SetWindowGeometry()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::Window);
    setMinimumSize(500, 400);
    const QRect available = WindowCentring::ScreenArea(this);
    // With no usable screen area there is nothing to fit into, and the preferred size is taken as
    // it is.
    resize(available.isEmpty()
               ? QSize(1400, 768)
               : WindowCentring::FirstSize(QSize(1400, 768), available.size(), 1.0));
    WindowCentring::CentreIn(this, available);
    setWindowTitle(QStringLiteral("Vyn"));
    setWindowIcon(QIcon(QStringLiteral(":img/icns/win/app.ico")));
    setStyleSheet(QStringLiteral(
        "#MainWindow{border:1px solid #555555;background-color: rgb(255, 255, 255);}"));
}

void MainWindow::CreateButtons()
{
    // The pictures come from the hub's tables, so InitDocViewerResources must have run before the
    // window is built.
    CLoginData *hub = CLoginData::GetInstance();
    auto make = [this, hub](const char *normal, const char *hover, const char *pressed) {
        auto *button = new CLabelButton(this);
        button->SetBackgroundPixmaps(hub->GetImage(QLatin1String(normal)),
                                     hub->GetImage(QLatin1String(hover)),
                                     hub->GetImage(QLatin1String(pressed)));
        return button;
    };
    m_refresh = make("top_refresh", "top_refresh_blue", "top_refresh_blue");
    m_minimize = make("zuixiaohua_normal", "zuixiaohua_hover", "zuixiaohua_press");
    m_maximize = make("zuidahua_normal", "zuidahua_hover", "zuidahua_press");
    m_close = make("guanbi_normal", "guanbi_hover", "guanbi_press");
}

void MainWindow::SetMaximizeImages(bool maximized)
{
    CLoginData *hub = CLoginData::GetInstance();
    const QString prefix
        = maximized ? QStringLiteral("chuangkouhua_") : QStringLiteral("zuidahua_");
    m_maximize->SetBackgroundPixmaps(hub->GetImage(prefix + QLatin1String("normal")),
                                     hub->GetImage(prefix + QLatin1String("hover")),
                                     hub->GetImage(prefix + QLatin1String("press")));
}

void MainWindow::SetDragMargin(int margin)
{
    // The band leaves 120 pixels for the title on the left.
    m_style->SetDragBand(120, 3, 120 + margin, 50);
}

void MainWindow::SetUpProfile()
{
    QWebEngineProfile *profile = m_profile;
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    // Load starts set both again; the first page must not go without them.
    profile->setHttpUserAgent(m_pageUserAgent);
    PageScript::InjectPageScripts(profile);
    // No parent is given: the profile goes on calling the interceptor until it is deleted itself,
    // so the destructor frees the interceptor last.
    m_interceptor = new TWebEngineUrlRequestInterceptor;
    InstallInterceptor(profile, m_interceptor);
    // The channel belongs to the page and the script object to the channel, so both go with the
    // page and need no deletion of their own.
    auto *channel = new QWebChannel(m_view->page());
    m_view->page()->setWebChannel(channel);
    // Page scripts find the object under this name on the channel, so the name has to match
    // theirs.
    channel->registerObject(QStringLiteral("JsInterface"),
                            new JsInterface(m_view->page(), channel));
}

void MainWindow::ConnectSignals()
{
    connect(m_view, &QWebEngineView::loadStarted, this, &MainWindow::onLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &MainWindow::onLoadFinished);
    // All four buttons share one slot, which tells them apart by the sender.
    for (CLabelButton *button : {m_refresh, m_minimize, m_maximize, m_close})
        connect(button, &CLabelButton::clicked, this, &MainWindow::OnBtnClick);
    connect(m_view,
            &QWebEngineView::renderProcessTerminated,
            this,
            &MainWindow::OnRenderProcessTerminated);
    connect(
        m_profile, &QWebEngineProfile::downloadRequested, this, &MainWindow::onDownloadRequested);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the size set in the
    // constructor arrives here when the view, toast and buttons exist.
    QMainWindow::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_title->move(20, 5);
    m_frame->setGeometry(1, 31, w - 2, 1);
    // The view keeps 5 pixels free at the left, right and bottom: in a 1000 x 600 window it is 990
    // x 563 and ends at y = 595.
    m_view->setGeometry(5, 32, w - 10, h - 37);
    m_refresh->setGeometry(w - 147, 9, 14, 14);
    m_minimize->setGeometry(w - 100, 5, 22, 22);
    m_maximize->setGeometry(w - 70, 5, 22, 22);
    m_close->setGeometry(w - 40, 5, 22, 22);
    m_toast->SetTipSize(330, 35);
    m_toast->setGeometry(w - 332, h - 35, 330, 35);
    m_toast->UpdatePosition();
}

void MainWindow::OnBtnClick()
{
    // sender() is set only while a signal is being delivered; a direct call gets null, matches no
    // button and does nothing.
    QObject *button = sender();
    if (button == m_refresh) {
        m_view->reload();
    } else if (button == m_minimize) {
        if (windowState() != Qt::WindowMinimized)
            showMinimized();
    } else if (button == m_maximize) {
        ToggleMaximize();
    } else if (button == m_close) {
        close();
    }
}

void MainWindow::ToggleMaximize()
{
    // Full screen counts as enlarged too, so one click leaves either state. The pictures change
    // along with the state, for the button and for the title bar's toggle alike.
    if (isMaximized() || isFullScreen()) {
        showNormal();
        SetMaximizeImages(false);
    } else {
        setWindowState(Qt::WindowMaximized);
        SetMaximizeImages(true);
    }
}

void MainWindow::BringToFront()
{
    // Foreground-window calls have no counterpart here: raising and
    // activating is what the window manager allows.
    if (isMaximized() || isFullScreen())
        show();
    else
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::ShowMessage(const QString &text, int kind)
{
    // Callers in the window pass kind 0 for progress and success, and 1 for refusals and failed
    // previews.
    m_toast->SetText(text, kind);
    m_toast->ShowTip();
    emit messageShown(text, kind);
}

void MainWindow::onExitFullScreen()
{
    if (isFullScreen()) {
        // This clears the whole state, so a window that was maximised before full screen returns
        // to its normal size.
        setWindowState(Qt::WindowNoState);
        show();
    }
}

void MainWindow::onConnected() {}

void MainWindow::onDisconnected() {}

void MainWindow::onMenuCommand(int command)
{
    Q_UNUSED(command)
}

void MainWindow::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                           int exitCode)
{
    // The reload waits for the event loop, so the engine's signal has been handled by then. With
    // the view as context it is dropped if the view is deleted first. Every kind of termination is
    // treated alike.
    Q_UNUSED(status)
    Q_UNUSED(exitCode)
    QTimer::singleShot(0, m_view, &QWebEngineView::reload);
}

void MainWindow::RestartTimer(int *timer, int ms)
{
    // An id of 0 means that no timer runs. Stopping the old one first keeps a second timer from
    // ticking under an id nobody holds.
    StopTimer(timer);
    *timer = startTimer(ms);
}

void MainWindow::StopTimer(int *timer)
{
    if (*timer) {
        killTimer(*timer);
        *timer = 0;
    }
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    // The watch comes first: a file that never appears must not keep the
    // viewer alive once the main client is gone. While it runs, the
    // local-file timer serves every other tick.
    if (event->timerId() == m_watchTimer) {
        if (!IsAppRunning(QString::fromLatin1(kMainProgramName),
                          QString::fromLatin1(AppIds::kMain)))
            close();
    } else if (m_localFileTimer) {
        CheckLocalFile();
    } else if (event->timerId() == m_previewTimer) {
        // ShowEntry stops both content timers before it starts at most one, so the preview poll
        // and the file check do not compete.
        PollPreview();
    } else {
        QMainWindow::timerEvent(event);
    }
}

MainWindow *FindMainWindow()
{
    // Hidden windows are listed as well, so the window is found even before it is first shown.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

} // namespace docviewer
