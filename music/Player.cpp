/*
 * Builds the music player's main window and keeps it running. The constructor opens the channel to
 * the main program, creates the labels, the bars and the content area, and starts three repeating
 * timers. These check the track, clean up engine threads and watch whether the main program still
 * runs; a fourth one hides the tip. Replies leave through the channel, and closing the window ends
 * the process.
 */
#include "Player.h"

#include "CBottomBar.h"
#include "CContentWnd.h"
#include "CFileUrlThread.h"
#include "CLabelImage.h"
#include "CMusicData.h"
#include "CTopBar.h"
#include "common/AppIds.h"
#include "common/AppealLink.h"
#include "common/Communication.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "common/Logger.h"
#include "common/ProcessExit.h"
#include "common/widgets/WidgetHooks.h"
#include "common/widgets/WindowCentring.h"
#include "common/widgets/WindowStyle.h"
#include "player/engine/InputPacketQueue.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/ThreadManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimerEvent>

namespace music {

namespace {
constexpr int kTrackTickMs = 500;
constexpr int kCleanUpMs = 5000;
constexpr int kWatchMs = 3000;
constexpr int kTipMs = 3000;
// Empty in normal running; once set, closeEvent calls it instead of ending the process.
std::function<void()> s_exit;
} // namespace

Player::Player(QWidget *parent)
    : QMainWindow(parent)
{
    setMouseTracking(true);
    m_channel = new Communication(this, AppIds::kMusic);
    // The record size is set before listening starts, so it already applies to the first message.
    m_channel->FrameRecords(PlayerListInfo::kSize);
    // A failure is only logged: the window still opens.
    if (!m_channel->Listen()) {
        Logger::GetInstance()->Write(
            LOG_INFO, "Application Error: failed to start listening to %s server", AppIds::kMusic);
    }
    BuildForm();
    SetWindowGeometry();
    m_topBar = new CTopBar(this);
    m_bottomBar = new CBottomBar(this);
    m_content = new CContentWnd(this);
    // Set once the bars and the content exist. A resize event that comes earlier returns at this
    // flag, as resizeEvent uses all three.
    m_childrenReady = true;
    m_tips->hide();
    setStyleSheet(
        QStringLiteral("#PlayerClass{background-color: #f8f9fd;border:1px solid #555555; }"));
    connect(this, &Player::newData, m_content, &CContentWnd::onNewData);
    connect(m_tips, &QLabel::linkActivated, this, &Player::OnTipsLinkActivated);
    setFocus();
    m_trackTimer = startTimer(kTrackTickMs, Qt::CoarseTimer);
    m_cleanTimer = startTimer(kCleanUpMs, Qt::CoarseTimer);
    m_watchTimer = startTimer(kWatchMs, Qt::CoarseTimer);
}

Player::~Player()
{
    m_channel->Close();
    // Its request in flight is aborted, so the wait is short; a pass left
    // running would call into the hub after the application is gone.
    delete m_urlThread;
}

void Player::SetExitForTest(std::function<void()> exit)
{
    s_exit = std::move(exit);
}

void Player::BuildForm()
{
    setObjectName(QStringLiteral("PlayerClass"));
    resize(800, 650);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    m_picture = new CLabelImage(central);
    m_picture->setObjectName(QStringLiteral("label"));
    m_picture->setGeometry(20, 20, 21, 21);
    m_picture->setPixmap(WidgetHooks::Image(QStringLiteral("selvo")));
    m_picture->setScaledContents(true);
    m_logo = new QLabel(QStringLiteral("Selvo"), central);
    m_logo->setObjectName(QStringLiteral("labelLogo"));
    m_logo->setGeometry(52, 20, 54, 21);
    QFont font = m_logo->font();
    font.setPointSize(12);
    font.setBold(true);
    m_logo->setFont(font);
    m_logo->setStyleSheet(QStringLiteral("font-weight:bold;\ncolor:#555555;"));
    m_tips = new QLabel(QStringLiteral("播放提示"), central);
    m_tips->setObjectName(QStringLiteral("labelTips"));
    // Only the appeal link is markup; the texts are escaped by the transport bar.
    m_tips->setTextFormat(Qt::RichText);
}

void Player::SetWindowGeometry()
{
    setWindowTitle(QStringLiteral("VynSelvo播放器"));
    setWindowIcon(QIcon(QStringLiteral(":/img/icns/win/app.ico")));
    m_style = new WindowStyle(this);
    m_style->Attach(this);
    // The lambda looks up m_topBar when it runs, not here, where the bar has not been created yet.
    m_style->SetToggle([this] { m_topBar->ToggleMaximize(true); });
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::Window);
    setMinimumSize(600, 400);
    const QRect available = WindowCentring::ScreenArea(this);
    // Replaces the size given in BuildForm; without a known screen area it falls back to 800 by
    // 600.
    resize(available.isEmpty() ? QSize(800, 600)
                               : WindowCentring::FirstSize(QSize(800, 600), available.size(), 0.7));
    WindowCentring::CentreIn(this, available);
}

void Player::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!m_childrenReady)
        return;
    // At 800 by 600 the top bar starts at x 150, right of the picture and the name, and is 648
    // wide. The content runs from y 47 to 482, the tip starts at 484 and the bottom bar runs from
    // 513 to 599. The pixels left at the edges keep the window's border visible.
    const int w = width();
    const int h = height();
    m_topBar->setGeometry(150, 1, w - 152, 45);
    m_bottomBar->setGeometry(1, h - 87, w - 2, 86);
    m_content->setGeometry(10, 47, w - 20, h - 165);
    m_tips->setGeometry(10, h - 116, w - 20, 30);
    m_bottomBar->UpdatePlayState();
}

void Player::ShowTips(const QString &text, bool error)
{
    if (text.isEmpty())
        return;
    m_tips->setStyleSheet(error ? QStringLiteral("color:#ff0000;")
                                : QStringLiteral("color:#555555;"));
    m_tips->setText(text);
    m_tips->show();
    // Each tip gets its full 3 seconds. Without this, a tip shown 2 seconds after another would be
    // hidden after 1 by the older timer.
    if (m_tipTimer)
        killTimer(m_tipTimer);
    m_tipTimer = startTimer(kTipMs, Qt::CoarseTimer);
}

void Player::OnHideTips()
{
    m_tips->hide();
}

void Player::OnTipsLinkActivated(const QString &link)
{
    // The link is not opened here but sent over the channel as a command.
    Reply(CMD_OPEN_URL, QStringLiteral("music"), PreviewAppealUrl(link));
}

void Player::Reply(int command, const QString &textA, const QString &textB)
{
    SubAppInfo reply;
    reply.command = command;
    reply.textA = textA;
    reply.textB = textB;
    reply.senderId = QString::fromLatin1(AppIds::kMusic);
    // An address too long for its field is not sent rather than cut.
    const QByteArray bytes = reply.Encode();
    if (!bytes.isEmpty())
        m_channel->Write(bytes);
}

void Player::keyPressEvent(QKeyEvent *event)
{
    // Up and Down move the selection; playing it takes Return or the keypad's Enter.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_content->PlaySelected();
        break;
    case Qt::Key_Up:
        m_content->SelectPrevious();
        break;
    case Qt::Key_Down:
        m_content->SelectNext();
        break;
    default:
        break;
    }
}

void Player::closeEvent(QCloseEvent *event)
{
    // The process ends here: its threads may sit in a network read.
    if (s_exit) {
        event->accept();
        s_exit();
        return;
    }
    // Ends the process with code 0, without waiting for the threads.
    ProcessExit::Now(0);
}

void Player::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_trackTimer) {
        CheckTrack();
    } else if (id == m_cleanTimer) {
        CleanUp();
    } else if (id == m_watchTimer) {
        Watch();
    } else if (id == m_tipTimer) {
        // startTimer repeats until it is killed, so this makes the tip timer fire once. The id
        // goes back to 0, which ShowTips reads as no timer running.
        killTimer(m_tipTimer);
        m_tipTimer = 0;
        OnHideTips();
    } else {
        QMainWindow::timerEvent(event);
    }
}

void Player::Watch()
{
    if (IsAppRunning(QString::fromLatin1(kMainProgramName), QString::fromLatin1(AppIds::kMain)))
        return;
    // Within about 3 seconds of the main program ending, the player closes too; close() leads to
    // closeEvent and so to the end of the process.
    Logger::GetInstance()->Write(LOG_INFO, "Vyn is not runing!");
    close();
}

void Player::CleanUp()
{
    player::ThreadManager::GetInstance()->CleanThread();
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "bufferTime:%lld input:%d audio:%d video:%d",
                                 static_cast<long long>(CMusicData::GetInstance()->GetBufferTime()),
                                 player::InputPacketQueue::GetInstance()->Size(),
                                 player::OutAudioFrameQueue::GetInstance()->Size(),
                                 player::OutVideoFrameQueue::GetInstance()->Size());
}

// Returns the first QMainWindow among the top-level widgets, or null when there is none, so
// callers must check the result.
QMainWindow *FindMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget))
            return window;
    }
    return nullptr;
}

} // namespace music
