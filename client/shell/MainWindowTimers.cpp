// The main window's timers: the periodic checks.
#include "MainWindow.h"
#include "client/api/RequestFlowContrl.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/widgets/ShortcutManager.h"
#include "common/Logger.h"

#include <QTimerEvent>

namespace {
constexpr int kLogSwitchOn = 1;
// Any value besides these two leaves the log level as it is.
constexpr int kLogSwitchOff = -1;
} // namespace

void MainWindow::InitTimers()
{
    ShortcutManager::GetInstance()->Init(this);
    const MainWindowEnvironment &env = Environment();
    // The ids are kept because timerEvent tells the two checks apart by them. Coarse timers may
    // drift by some five percent, which periodic checks can bear.
    m_mainCheckTimer = startTimer(env.mainCheckMs, Qt::CoarseTimer);
    m_logoutCheckTimer = startTimer(env.logoutCheckMs, Qt::CoarseTimer);
    // Until onlogout sets this for an exit, closeEvent keeps the program running.
    m_exitOnClose = false;
    setFocusPolicy(Qt::StrongFocus);
    // InitKeys installs the same filter. Qt moves a filter installed twice instead of adding it
    // again, so each event is still filtered once.
    installEventFilter(this);
    setAcceptDrops(true);
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    BaseMainWindow::timerEvent(event);
    const int id = event->timerId();
    if (id == m_mainCheckTimer)
        MainCheck();
    else if (id == m_logoutCheckTimer)
        LogoutCheck();
}

// The upkeep at the top runs on every tick. While the network error is shown, the captcha signal
// and the loading of visible items are left out.
void MainWindow::MainCheck()
{
    ThreadManager::GetInstance()->ClearFinishedThreads();
    RequestFlowContrl::GetInstance()->PurgeExpired();
    ApplyLogSwitch();
    CheckNetError();
    DataCenter *data = DataCenter::GetInstance();
    if (data->IsNetErrorShown())
        return;
    AbnormalInfo abnormal;
    data->GetAbnormalInfo(&abnormal);
    if (abnormal.abnormal)
        emit userabnormal();
    if (FileSystemUI *files = FilesPageWidget(); files && files->isVisible())
        files->LoadVisibleItems();
}

// Changes the level only across zero: switch 1 lifts level 0 to 1 but leaves 3 alone, and switch
// -1 takes 2 down to 0. The logger is set up anew only after a change, not on each tick.
void MainWindow::ApplyLogSwitch()
{
    SettingManager *settings = SettingManager::GetInstance();
    const int logSwitch = settings->GetLogSwitch();
    if (logSwitch == kLogSwitchOn && settings->GetLogLevel() == 0)
        settings->SetLogLevel(1);
    else if (logSwitch == kLogSwitchOff && settings->GetLogLevel() > 0)
        settings->SetLogLevel(0);
    else
        return;
    Logger::GetInstance()->Init();
}

// Reports the step into -1, not the state: readings of 0, -1, -1, 0, -1 give a notice at the
// second and the fifth.
void MainWindow::CheckNetError()
{
    const int error = DataCenter::GetInstance()->GetNetError();
    Logger::GetInstance()->Write(LOG_DEBUG, "now error:%d last error:%d", error, m_lastNetError);
    if (error == -1 && m_lastNetError != -1) {
        ShowNotifyMessage(QStringLiteral("网络异常"), 1);
        if (FileSystemUI *files = FilesPageWidget())
            files->HideTip();
    }
    m_lastNetError = error;
}

// Forgets the last reading, so a -1 at the next check is reported as new.
void MainWindow::ResetNetError()
{
    m_lastNetError = 0;
}

// Emits on each tick while the logout flag stands. The 0 is onlogout's forced logout, which shows
// its notice once per process.
void MainWindow::LogoutCheck()
{
    LogoutInfo info;
    DataCenter::GetInstance()->GetLogoutInfo(&info);
    if (info.logout)
        emit logout(0, info.reason);
}
