// The main window's timers: the periodic checks and the watch over an upload
// a companion asked for.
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
constexpr int kLogSwitchOff = -1;
constexpr int kTaskFinished = 8;
constexpr int kTaskStopped = 2;
} // namespace

void MainWindow::InitTimers()
{
    ShortcutManager::GetInstance()->Init(this);
    const MainWindowEnvironment &env = Environment();
    m_mainCheckTimer = startTimer(env.mainCheckMs, Qt::CoarseTimer);
    m_logoutCheckTimer = startTimer(env.logoutCheckMs, Qt::CoarseTimer);
    m_companionUploadTimer = 0;
    m_clipboardChanged = false;
    m_exitOnClose = false;
    setFocusPolicy(Qt::StrongFocus);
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
    else if (id != 0 && id == m_companionUploadTimer)
        CompanionUploadTick();
    else if (id != 0 && id == m_companionCheckTimer)
        CheckCompanionChannels();
    else if (id != 0 && id == m_supportRetryTimer && ConnectSupport())
        StopSupportRetry();
}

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

void MainWindow::ResetNetError()
{
    m_lastNetError = 0;
}

void MainWindow::LogoutCheck()
{
    LogoutInfo info;
    DataCenter::GetInstance()->GetLogoutInfo(&info);
    if (info.logout)
        emit logout(0, info.reason);
}

void MainWindow::WatchCompanionUpload(const QString &path, const QString &folderId)
{
    if (m_companionUploadTimer != 0)
        killTimer(m_companionUploadTimer);
    m_companionUploadPath = path;
    m_companionUploadFolder = folderId;
    m_companionUploadTimer = startTimer(Environment().companionUploadMs, Qt::CoarseTimer);
}

void MainWindow::CompanionUploadTick()
{
    QString result;
    if (!CheckCompanionUpload(&result))
        return;
    killTimer(m_companionUploadTimer);
    m_companionUploadTimer = 0;
    DataCenter::GetInstance()->SetOpenAfterDownload(QString());
    Logger::GetInstance()->Write(LOG_INFO, "companion upload ended: %s", qPrintable(result));
    if (!result.isEmpty())
        SendUploadSuccess(result);
}

bool MainWindow::CheckCompanionUpload(QString *result)
{
    QList<TransferFileInfo> tasks;
    DataCenter::GetInstance()->GetAllTasks(true, &tasks);
    return MatchCompanionUpload(tasks,
                                DataCenter::GetInstance()->GetOpenAfterDownload(),
                                m_companionUploadPath,
                                m_companionUploadFolder,
                                result);
}

bool MainWindow::MatchCompanionUpload(const QList<TransferFileInfo> &tasks,
                                      const QString &taskId,
                                      const QString &path,
                                      const QString &folderId,
                                      QString *result)
{
    const TransferFileInfo *match = nullptr;
    for (const TransferFileInfo &task : tasks) {
        if (!task.taskid.contains(QLatin1String("pdf")))
            continue;
        Logger::GetInstance()->Write(LOG_INFO,
                                     "%s %s  -- %s %s",
                                     qPrintable(folderId),
                                     qPrintable(path),
                                     qPrintable(task.targetid),
                                     qPrintable(task.fileid));
        if (task.taskid == taskId && task.fileid == path && task.targetid == folderId) {
            match = &task;
            break;
        }
    }
    if (!match) {
        Logger::GetInstance()->Write(LOG_INFO, "can't find this subtitle!!!");
        return false;
    }
    if (match->status == kTaskStopped) {
        result->clear();
        return true;
    }
    if (match->status != kTaskFinished)
        return false;
    *result = match->sha1;
    for (const char *ending : {".srt", ".ass", ".saa"}) {
        if (match->name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
            *result += QStringLiteral("___") + QLatin1String(ending + 1);
            break;
        }
    }
    return true;
}
