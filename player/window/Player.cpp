/*
 * Builds the player's main window and keeps video, bars, side list, subtitle and tips in step.
 * Timers started in the constructor drive the regular work through timerEvent. Geometry is worked
 * out in LayoutChildren, which runs on each resize and full-screen switch and does nothing until
 * the child widgets exist. Picture size, subtitle text and subtitle ratio are remembered, so the
 * layout can be repeated at any time. Closing the window saves the progress and ends the process,
 * unless a replacement exit has been set.
 */
#include "Player.h"

#include "CFileUrlThread.h"
#include "common/AppIds.h"
#include "common/Communication.h"
#include "common/CompanionRecords.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ProcessExit.h"
#include "common/widgets/WidgetHooks.h"
#include "common/widgets/WindowCentring.h"
#include "common/widgets/WindowStyle.h"
#include "player/SettingManager.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CLyricWnd.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/engine/PlayerProfile.h"
#include "player/engine/XVideoWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>

namespace player {

namespace {
constexpr int kTitleHeight = 56;
constexpr int kBarHeight = 60;
constexpr int kTipsMs = 5000;
// When set, closeEvent calls this instead of ending the process. It is shared by all windows.
std::function<void()> s_exit;
} // namespace

Player::Player(QWidget *parent)
    : QMainWindow(parent)
{
    Infor trace(LOG_DEBUG, "Player::Player");
    setMouseTracking(true);
    m_channel = new Communication(this, AppIds::kPlayer);
    m_channel->FrameRecords(PlayerListInfo::kSize);
    // A failure is only logged; the window opens all the same.
    if (!m_channel->Listen()) {
        Logger::GetInstance()->Write(
            LOG_INFO, "Application Error: failed to start listening to %s server", AppIds::kPlayer);
    }
    BuildForm();
    setWindowTitle(QStringLiteral("Vyn视频播放器"));
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    m_style = new WindowStyle(this);
    m_style->Attach(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::Window);
    // The least height of 400 leaves the windowed video area 278 px, so PlaceVideo does not divide
    // by zero.
    setMinimumSize(750, 400);
    const QRect screen = WindowCentring::ScreenArea(this);
    // Falls back to a 1920 x 1080 area when no screen is reported.
    setGeometry(InitialGeometry(screen.isEmpty() ? QRect(0, 0, 1920, 1080) : screen));
    CreateChildren();
    // Opens the gate in LayoutChildren. A resize handled earlier would reach for widgets that are
    // not created yet.
    m_childrenReady = true;
    m_labelTips->hide();
    m_barsTimer = startTimer(500);
    m_checkTimer = startTimer(300);
    m_watchdogTimer = startTimer(5000);
    // The subtitle's distance from the bottom as a share of the height. At a height of 750 it is
    // 0.2, so in a window 1000 high the subtitle starts about 200 px above the bottom.
    m_subtitleRatio = 150.0f / float(height());
    m_mainWatchTimer = startTimer(3000);
    PlayerWindow::SetInstance(this);
    PlayerProfile::GetInstance()->SetSurface(m_video);
    setFocus();
}

Player::~Player()
{
    Infor trace(LOG_DEBUG, "Player::~Player");
    // The video widget is a child and dies after this body, so the engine must let go of it first.
    PlayerProfile::GetInstance()->SetSurface(nullptr);
    // A window registered later stays registered.
    if (PlayerWindow::Instance() == this)
        PlayerWindow::SetInstance(nullptr);
    m_channel->Close();
    // Its destructor calls Stop before the object goes.
    delete m_urlThread;
}

// An empty function brings the real process exit back.
void Player::SetExitForTest(std::function<void()> exit)
{
    s_exit = std::move(exit);
}

QRect Player::InitialGeometry(const QRect &available)
{
    const QSize size = WindowCentring::FirstSize(QSize(1024, 768), available.size(), 0.7);
    return QRect(WindowCentring::Place(size, available, {available}), size);
}

void Player::BuildForm()
{
    setObjectName(QStringLiteral("PlayerClass"));
    setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    m_labelTips = new QLabel(QStringLiteral("提示信息"), central);
    m_labelTips->setObjectName(QStringLiteral("labelTips"));
    m_labelTips->setStyleSheet(QStringLiteral("color:#ffffff;"));
}

void Player::CreateChildren()
{
    QWidget *central = centralWidget();
    // Created before the labels below, which therefore stack above the picture.
    m_video = new XVideoWidget(central);
    m_topBar = new CTopBar(this);
    m_bottomBar = new CBottomBar(this);
    m_siderBar = new CSiderBar(this);
    m_tips = new QLabel(central);
    m_tips->setStyleSheet(QStringLiteral("background-color:rgba(0, 0, 0, 100); color:#ffffff;"));
    // Service texts arrive escaped; only the appeal link is markup.
    m_tips->setTextFormat(Qt::RichText);
    m_tips->hide();
    m_loadingBackground = new QLabel(central);
    m_loadingBackground->setStyleSheet(
        QStringLiteral("border-radius:10px; background-color:#000000;"));
    m_loadingBackground->hide();
    m_loading = new QLabel(central);
    m_loadingMovie = new QMovie(QStringLiteral(":/img/movie/loadding@2x.gif"), QByteArray(), this);
    m_loading->setMovie(m_loadingMovie);
    m_loading->hide();
    m_playIcon = new QLabel(central);
    m_playIcon->setScaledContents(true);
    m_playIcon->setStyleSheet(QStringLiteral("background:transparent;"));
    m_playIcon->hide();
    m_subtitle = new CLyricWnd(central);
    m_subtitle->setAlignment(Qt::AlignCenter);
    // Read without writing the defaults: the settings dialog stores them on its first run.
    SettingManager *settings = SettingManager::GetInstance();
    const QVariant color = settings->GetValue(QStringLiteral("subtitle_color"));
    if (!color.isNull())
        m_subtitle->SetColor(settings->GetSubtitleColor());
    const QVariant size = settings->GetValue(QStringLiteral("subtitle_size"));
    // Kept beside the widget's own size because ShowSubtitle needs it for the row height: 25 gives
    // rows of 45 px.
    m_subtitleSize = size.isNull() ? 25 : size.toInt();
    m_subtitle->SetSize(m_subtitleSize);
    connect(m_tips, &QLabel::linkActivated, this, &Player::OpenAppealPage);
    connect(m_topBar, &CTopBar::menuCommand, this, &Player::onMenuCommand);
    connect(m_bottomBar, &CBottomBar::changeDisplay, this, &Player::onChangeDisplay);
    connect(m_bottomBar, &CBottomBar::clickAlbum, this, &Player::onClickAlbum);
    connect(m_bottomBar, &CBottomBar::next, this, &Player::onNext);
    connect(m_siderBar, &CSiderBar::clickAlbum, this, &Player::onClickAlbum);
    connect(this, &Player::newData, m_siderBar, &CSiderBar::onNewData);
}

bool Player::IsFullScreen()
{
    return isFullScreen();
}

// In a 1000 x 700 window with the list open, the video area is 760 x 578 from y 56 and ends at
// 634, and the bottom bar starts at 635. In full screen the area takes the whole height and the
// bars lie over it. The switching flag is only handed on to PlaceVideo.
void Player::LayoutChildren(bool switching)
{
    if (!m_childrenReady)
        return;
    const int w = width();
    const int h = height();
    const bool expanded = m_siderBar->IsExpanded();
    const int side = expanded ? 240 : 10;
    QRect area;
    if (!isFullScreen()) {
        area = QRect(0, kTitleHeight, w - side, h - 122);
        m_siderBar->setGeometry(w - side, kTitleHeight, 239, h - 122);
        m_topBar->setGeometry(0, 0, w, kTitleHeight);
        m_bottomBar->setGeometry(0, h - 65, w, kBarHeight);
        m_topBar->show();
        m_bottomBar->show();
        m_bottomBar->UpdatePlayState(false);
    } else {
        area = QRect(0, 0, w - side, h);
        m_siderBar->setGeometry(w - side, kTitleHeight, expanded ? 239 : 9, h - 122);
        m_topBar->setGeometry(0, 0, w, kTitleHeight);
        m_bottomBar->setGeometry(0, h - kBarHeight, w, kBarHeight);
        // The bars have their places but stay hidden; FullScreenBars brings them out when the
        // cursor comes near.
        m_topBar->hide();
        // A reopen lays the window out again: the bar stays under a pop-up in use.
        if (!m_bottomBar->IsBusy())
            m_bottomBar->hide();
    }
    m_siderBar->UpdateLayout();
    PlaceVideo(area, switching);
    m_labelTips->setGeometry(10, h - 110, 500, 20);
    m_playIcon->setGeometry((w - 120) / 2, (h - 120) / 2, 120, 120);
    m_loading->setGeometry((w - 60) / 2, (h - 60) / 2, 60, 60);
    m_loadingBackground->setGeometry((w - 100) / 2, (h - 100) / 2, 100, 100);
    m_tips->setGeometry(10, h - 110, w, 40);
    // The text is laid out afresh because a new width can change its number of rows.
    if (!m_subtitleText.isEmpty())
        ShowSubtitle(m_subtitleText, true);
    else
        m_subtitle->setGeometry(0, int((1 - m_subtitleRatio) * h), 0, 60);
}

// Fits the picture into the area at its own proportions and centres it. A 1920 x 1080 picture in
// an area of 760 x 578 at y 56 becomes 760 x 427 at y 131.
void Player::PlaceVideo(const QRect &area, bool switching)
{
    // Without a known picture size the widget shrinks to nothing but stays in place for the first
    // picture.
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0) {
        m_video->setGeometry((width() - 10) / 2, (height() - 10) / 2, 0, 0);
        return;
    }
    const float ratio = float(m_pictureWidth) / float(m_pictureHeight);
    const float areaRatio = float(area.width()) / float(area.height());
    QRect rect;
    // The area is wider than the picture, so the height is filled and the rest is split left and
    // right; otherwise it is split above and below.
    if (areaRatio >= ratio) {
        const int fitted = int(area.height() * ratio);
        rect = QRect((area.width() - fitted) / 2, area.y(), fitted, area.height());
    } else {
        const int fitted = int(area.width() / ratio);
        rect = QRect(0, area.y() + (area.height() - fitted) / 2, area.width(), fitted);
    }
    // A new size makes the widget draw the new picture at once.
    if (switching)
        rect.adjust(0, 0, -1, 1);
    m_video->setGeometry(rect);
}

void Player::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutChildren(false);
}

// Sizes the box to the text and keeps it inside the window. With keepRatio the top follows the
// remembered share of the height, as needed after a resize; without it the box stays where it is
// now.
void Player::ShowSubtitle(const QString &text, bool keepRatio)
{
    m_subtitleText = text;
    const int w = width();
    const int h = height();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QFontMetrics metrics(m_subtitle->font());
    // When splitting leaves no lines, rows stays 0 and the box gets no height.
    int maxWidth = lines.isEmpty() ? metrics.horizontalAdvance(text) : 0;
    int rows = 0;
    for (const QString &line : lines) {
        const int lineWidth = metrics.horizontalAdvance(line) + 50;
        if (lineWidth > maxWidth) {
            maxWidth = lineWidth;
            // Rounded up: in a window 1000 px wide, a first line of 1150 px counts as 1200 and
            // takes two rows.
            rows += int(std::ceil(double(lineWidth) / double(w)));
        } else {
            ++rows;
        }
    }
    const int boxWidth = qMin(maxWidth, w);
    int y = m_subtitle->y();
    if (keepRatio)
        y = qMax(60, int(h * (1 - m_subtitleRatio)));
    const int boxHeight = (m_subtitleSize + 20) * rows;
    // Keeps the lowest 65 px free for the bottom bar. With a height of 700, a box of 90 px at y
    // 600 moves up to 545.
    if (h - 65 < boxHeight + y)
        y = h - boxHeight - 65;
    // Taken from the final position, so the next layout starts from where the box really is.
    m_subtitleRatio = float(h - y) / float(h);
    m_subtitle->setGeometry((w - boxWidth) / 2, y, boxWidth, boxHeight);
    m_subtitle->setText(text);
}

// Needed after the subtitle was moved by other means than ShowSubtitle; otherwise the next layout
// would put it back at the old ratio.
void Player::UpdateSubtitlePos()
{
    m_subtitleRatio = float(height() - m_subtitle->y()) / float(height());
}

void Player::OnChangeSubtitleSize(int size)
{
    m_subtitle->SetSize(size);
    m_subtitleSize = size;
    // The row height depends on the size, so a text on view is laid out again at its present top.
    if (!m_subtitleText.isEmpty())
        ShowSubtitle(m_subtitleText, false);
}

void Player::onChangeSubtitleColor(QColor color)
{
    m_subtitle->SetColor(color);
}

void Player::ShowTips(const QString &text, bool refresh)
{
    if (text.isEmpty())
        return;
    m_tips->setText(QStringLiteral("    ") + text);
    // A tip already on view only gets its text replaced and is not raised again.
    if (m_tips->isHidden()) {
        m_tips->show();
        m_tips->raise();
    }
    if (refresh)
        m_video->update();
    // Every tip schedules its own hide; an earlier one is not cancelled.
    QTimer::singleShot(kTipsMs, this, &Player::OnHideTips);
}

void Player::OnHideTips()
{
    m_tips->clear();
    m_tips->hide();
}

// The speed takes the place of the X with one decimal, so 2 is shown as 2.0.
void Player::ShowSpeedTip(float speed)
{
    ShowTips(QStringLiteral("正在使用X倍速播放")
                 .replace(QLatin1Char('X'), QString::asprintf("%.1f", double(speed))),
             false);
}

void Player::ShowPlayStateIcon(bool playing)
{
    m_playIcon->setPixmap(
        WidgetHooks::Image(playing ? QStringLiteral("playbig") : QStringLiteral("pausebig")));
    m_playIcon->show();
    m_playIcon->raise();
    // A second icon within 3 s drops the running timer and gets its own full time.
    if (m_iconTimer)
        killTimer(m_iconTimer);
    m_iconTimer = startTimer(3000);
}

void Player::ShowLoading(bool show)
{
    if (show) {
        m_loadingBackground->show();
        m_loading->show();
        // The order matters: the animation is raised last, or its background would cover it.
        m_loadingBackground->raise();
        m_loading->raise();
        m_loadingMovie->start();
    } else {
        m_loadingBackground->hide();
        m_loading->hide();
        m_loadingMovie->stop();
    }
}

// Runs every 500 ms and does nothing in a normal window, where the bars stay on view. The cursor
// is polled, so this works whichever widget the mouse is over.
void Player::FullScreenBars()
{
    if (!isFullScreen())
        return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QRect top(0, 0, width(), kTitleHeight);
    // Reaches far below the window, so a cursor at or past the lower edge still counts.
    const QRect bottom(0, height() - kBarHeight, width(), 1000);
    if (top.contains(cursor)) {
        if (m_topBar->isHidden())
            m_topBar->show();
    } else if (m_topBar->isVisible()) {
        m_topBar->hide();
    }
    if (bottom.contains(cursor)) {
        if (m_bottomBar->isHidden()) {
            m_bottomBar->show();
            m_bottomBar->raise();
        }
    } else if (m_bottomBar->isVisible() && !m_bottomBar->IsBusy()) {
        m_bottomBar->hide();
    }
}

void Player::ToggleFullScreen()
{
    if (isFullScreen()) {
        setWindowState(m_wasMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
        show();
        m_topBar->show();
        m_bottomBar->show();
    } else {
        // Must be read before showFullScreen, which clears the maximized state; leaving full
        // screen restores it from here.
        m_wasMaximized = isMaximized();
        showFullScreen();
        m_topBar->hide();
        m_bottomBar->hide();
    }
    // Comes after the state change because the layout branches on isFullScreen.
    LayoutChildren(false);
}

void Player::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_checkTimer) {
        CheckPlay();
        RelayAccountNotices();
    } else if (id == m_barsTimer) {
        FullScreenBars();
    } else if (id == m_watchdogTimer) {
        Watchdog();
    } else if (id == m_mainWatchTimer) {
        // The player does not outlive the main application: its absence is noticed within about 3
        // s and closes the window.
        if (!IsMainAppRunning())
            close();
    } else if (id == m_startTimer) {
        StartTick();
    } else if (id == m_waitTimer) {
        WaitTick();
    } else if (id == m_iconTimer) {
        if (m_playIcon->isVisible())
            m_playIcon->hide();
        // Qt timers repeat, so this one is ended after its first tick; 0 tells ShowPlayStateIcon
        // that none is running.
        killTimer(m_iconTimer);
        m_iconTimer = 0;
    } else {
        QMainWindow::timerEvent(event);
    }
}

void Player::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
    // The press position is in window coordinates and the geometry in those of the central widget;
    // they agree while that widget starts at the window's origin.
    if (event->button() == Qt::LeftButton && m_video->geometry().contains(event->pos()))
        m_bottomBar->PlayPause();
}

void Player::closeEvent(QCloseEvent *event)
{
    Infor trace(LOG_DEBUG, "Player::closeEvent");
    // Saved first, because nothing after the process exit would run.
    if (m_bottomBar)
        m_bottomBar->SaveProgress();
    // The process ends here: its threads may sit in a network read.
    if (s_exit) {
        event->accept();
        s_exit();
        return;
    }
    ProcessExit::Now(0);
}

// The delay is bound to this window, so a window destroyed earlier gets no call.
void Player::CloseSoon()
{
    QTimer::singleShot(1000, this, &QWidget::close);
}

// Returns the first QMainWindow among the top-level widgets, or null when there is none. Callers
// that need a Player must cast the result and allow for null.
QMainWindow *FindMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget))
            return window;
    }
    return nullptr;
}

} // namespace player
