/*
 * Turns two coarse timers into the checks the main window depends on and reports the findings as
 * signals. MainCheck does its housekeeping first, then compares the network state with that of the
 * previous tick, and goes on to the account and the files page only while no network error is
 * shown. LogoutCheck runs on its own timer.
 */
#include "PeriodicChecks.h"

#include "client/api/RequestFlowContrl.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/AbnormalInfo.h"
#include "client/records/LogoutInfo.h"
#include "common/Logger.h"

#include <QTimerEvent>

namespace {
constexpr int kLogSwitchOn = 1;
constexpr int kLogSwitchOff = -1;
} // namespace

PeriodicChecks::PeriodicChecks(int mainCheckMs, int logoutCheckMs, FilesPage files, QObject *parent)
    : QObject(parent)
    , m_files(std::move(files))
{
    m_mainCheckTimer = startTimer(mainCheckMs, Qt::CoarseTimer);
    m_logoutCheckTimer = startTimer(logoutCheckMs, Qt::CoarseTimer);
}

void PeriodicChecks::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_mainCheckTimer)
        MainCheck();
    else if (id == m_logoutCheckTimer)
        LogoutCheck();
}

void PeriodicChecks::MainCheck()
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
    // The page is asked for at each use, as there may be none yet.
    if (FileSystemUI *files = m_files(); files && files->isVisible())
        files->LoadVisibleItems();
}

// Acts only where switch and level disagree: switch 1 at level 0 raises the level to 1 and
// initialises the logger again, and the next tick finds level 1 and returns early.
void PeriodicChecks::ApplyLogSwitch()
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

void PeriodicChecks::CheckNetError()
{
    const int error = DataCenter::GetInstance()->GetNetError();
    Logger::GetInstance()->Write(LOG_DEBUG, "now error:%d last error:%d", error, m_lastNetError);
    // Only the change to -1 is announced: readings of 0, -1, -1 give one notice, and a 0 in
    // between allows another.
    if (error == -1 && m_lastNetError != -1) {
        emit notice(QStringLiteral("网络异常"), 1);
        if (FileSystemUI *files = m_files())
            files->HideTip();
    }
    m_lastNetError = error;
}

void PeriodicChecks::ResetNetError()
{
    m_lastNetError = 0;
}

void PeriodicChecks::LogoutCheck()
{
    LogoutInfo info;
    DataCenter::GetInstance()->GetLogoutInfo(&info);
    if (info.logout)
        emit logout(0, info.reason);
}
