// The ways out of the program: the exit sequence, sign-out and forced logout
// with their restart, closing to the tray, the session's log-off, and the
// messages of later starts.
#include "CTopCtrlBar.h"
#include "MainLock.h"
#include "MainWindow.h"
#include "MySystemTray.h"
#include "SettingDialog.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/CommandLine.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/DownloadQueue.h"
#include "client/transfer/UploadQueue.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/TransferOperations.h"
#include "client/transferui/TransferUI.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/widgets/MyMessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>

#include <memory>

namespace {
// Process-wide: the exit sequence runs once, each notice shows once.
struct ProcessState
{
    bool exitRan = false;
    bool trayNoticeDue = true;
    bool logoutNoticeDue = true;
    bool netErrorShown = false;
};

ProcessState &State()
{
    static ProcessState state;
    return state;
}

constexpr uint8_t kForcedLogout = 0;
constexpr uint8_t kSignOut = 1;
constexpr uint8_t kExit = 2;
// A queue's turn ends within its busy pause once it was told to stop.
constexpr int kQueueStopWaitMs = 3000;
constexpr int kQueueStopPollMs = 10;
} // namespace

void MainWindow::ResetProcessStateForTest()
{
    State() = ProcessState();
}

bool &MainWindow::NetErrorShown()
{
    return State().netErrorShown;
}

MainWindow::~MainWindow()
{
    Infor trace(LOG_INFO, "MainWindow::~MainWindow");
    HandleExit();
    EndProcess();
    // The pages, deleted after this, no longer reach the window.
    UninstallRoles();
}

void MainWindow::EndProcess()
{
    const MainWindowEnvironment &env = Environment();
    if (env.terminate)
        env.terminate();
    else
        TerminateSelf();
}

void MainWindow::HandleExit()
{
    Infor trace(LOG_INFO, "MainWindow::HandleExit");
    if (State().exitRan)
        return;
    State().exitRan = true;
    SendExit();
    if (m_tray)
        m_tray->Hide();
    if (TransferUI *transfers = Transfers())
        transfers->StopTransfer();
    StopQueues();
    RemovePreviewTasks(false);
    RemovePreviewTasks(true);
    SaveTransfers();
    QDir(SettingManager::GetInstance()->GetThumbPath()).removeRecursively();
    Logger::GetInstance()->Write(LOG_INFO, "exit current process");
    CUtility::UninitWmi();
    ThreadManager::GetInstance()->ClearFinishedThreads();
}

// A queue still scheduling could start a waiting task after the stop-all
// and before its running blocks are saved, so both loops must have ended.
bool MainWindow::StopQueues()
{
    DownloadQueue::GetInstance()->StopSchedule();
    UploadQueue::GetInstance()->StopSchedule();
    ThreadManager *threads = ThreadManager::GetInstance();
    const QDeadlineTimer deadline(kQueueStopWaitMs);
    while (!(threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"))
             && threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1")))) {
        if (deadline.hasExpired()) {
            Logger::GetInstance()->Write(LOG_ERROR, "transfer queues still run at exit");
            return false;
        }
        QThread::msleep(kQueueStopPollMs);
    }
    return true;
}

void MainWindow::ResumeQueues(const QStringList &downloads, const QStringList &uploads)
{
    ThreadManager *threads = ThreadManager::GetInstance();
    const auto resume = [threads](CTransferQueue *queue, int threadType, const QString &threadId) {
        // The ended loop's thread makes way, so that a new one may start.
        threads->StopThread(threadType, threadId);
        queue->ResumeSchedule();
        threads->StartThread(threadType, threadId);
    };
    resume(DownloadQueue::GetInstance(), THREAD_TYPE_DOWNLOAD_QUEUE, QStringLiteral("0"));
    resume(UploadQueue::GetInstance(), THREAD_TYPE_UPLOAD_QUEUE, QStringLiteral("1"));
    if (!downloads.isEmpty())
        TransferOperations::Push(OPERATE_READY, TRANSFER_DOWNLOAD, QString(), downloads);
    if (!uploads.isEmpty())
        TransferOperations::Push(OPERATE_READY, TRANSFER_UPLOAD, QString(), uploads);
}

void MainWindow::SaveTransfers()
{
    DataCenter::GetInstance()->SaveRunningBlocks(false);
    DataCenter::GetInstance()->SaveRunningBlocks(true);
}

// Tasks made on behalf of a companion carry "pdf" in their id and are not
// kept across starts.
void MainWindow::RemovePreviewTasks(bool upload)
{
    DataCenter *data = DataCenter::GetInstance();
    QStringList ids;
    data->GetTaskIdsMatching(upload, &ids);
    if (ids.isEmpty())
        return;
    data->RemoveTasksFromDB(upload, ids, false);
    for (const QString &id : ids) {
        data->RemoveTaskBlocksFromDB(upload, id);
        if (upload) {
            data->RemoveTaskMd5(id);
            data->RemoveTaskTargets(id);
        }
    }
}

void MainWindow::OnReboot()
{
    emit logout(kSignOut, QString());
}

void MainWindow::onlogout(uint8_t passive, QString msg)
{
    // Whatever follows (a notice, a restart), the viewers must not stay
    // open and signed in.
    SendExit();
    if (passive == kSignOut) {
        LogoutRequest();
    } else if (passive == kExit) {
        m_exitOnClose = true;
        close();
        return;
    } else if (passive == kForcedLogout) {
        SettingManager::GetInstance()->SetLoginInfo(QString());
        if (!State().logoutNoticeDue)
            return;
        State().logoutNoticeDue = false;
        ForcedLogoutNotice(msg);
        Logger::GetInstance()->Write(LOG_DEBUG, "user is kicked out of login");
    }
    SettingManager::GetInstance()->SetLoginInfo(QString());
    reboot();
}

MyMessageBox *MainWindow::BuildForcedLogoutNotice(QWidget *parent, const QString &reason)
{
    auto *box = new MyMessageBox(
        parent, QStringLiteral("下线通知"), QStringLiteral("你的账号已被强制退出！"));
    box->setObjectName(QStringLiteral("forcedLogoutNotice"));
    box->SetTipText(reason.isEmpty() ? QStringLiteral("请重新登录") : reason);
    box->SetConfirmText(QStringLiteral("知道了"));
    box->HideCancelButton();
    return box;
}

void MainWindow::ForcedLogoutNotice(const QString &reason)
{
    std::unique_ptr<MyMessageBox> box(BuildForcedLogoutNotice(this, reason));
    box->exec();
}

int MainWindow::LogoutRequest()
{
    QByteArray reply;
    const QString url = ServiceHosts::Url(ServiceHosts::kPassport,
                                          QStringLiteral("/app/1.0/windows/1.0/logout/logout"));
    QJsonObject object;
    if (RequesterHelpers::Get(url, &reply) != 0 || !RequesterHelpers::ParseObject(reply, &object))
        return 0;
    return object.value(QStringLiteral("state")).toVariant().toInt();
}

QStringList MainWindow::RestartArguments(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &arg : arguments.mid(1)) {
        if (!arg.startsWith(QLatin1String("--upload_task=")))
            kept.append(arg);
    }
    return kept;
}

void MainWindow::reboot()
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::reboot");
    hide();
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList args = RestartArguments(QCoreApplication::arguments());
    const QString dir = QDir::currentPath();
    HandleExit();
    // The new process must find the lock free, or it would only hand its
    // arguments back to this one.
    MainLock::Release();
    const MainWindowEnvironment &env = Environment();
    if (env.startDetached)
        env.startDetached(program, args, dir);
    else
        QProcess::startDetached(program, args, dir);
    EndProcess();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::closeEvent");
    // Its own close saves what was typed into it.
    if (m_settingDialog)
        m_settingDialog->close();
    if (m_exitOnClose) {
        hide();
        HandleExit();
        EndProcess();
        event->accept();
        return;
    }
    event->ignore();
    // Without a tray nothing could bring a hidden window back.
    const MainWindowEnvironment &env = Environment();
    if (!(env.trayAvailable ? env.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable())) {
        showMinimized();
        return;
    }
    hide();
    // The first close would look like an exit while the program runs on.
    if (State().trayNoticeDue && m_notification) {
        State().trayNoticeDue = false;
        m_notification->ShowMessage(QStringLiteral("Vyn运行在托盘"));
    }
}

void MainWindow::OnSessionEnd()
{
    Infor trace(LOG_INFO, "MainWindow::OnSessionEnd");
    hide();
    HandleExit();
    EndProcess();
    // The pages, deleted after this, no longer reach the window.
    UninstallRoles();
}

void MainWindow::commitData(QSessionManager &)
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::commitData");
    SaveSession();
}

// Here a session manager's checkpoint saves without ending the session: what
// the save stopped starts again, or transfers would stay stopped until a restart.
void MainWindow::SaveSession()
{
    if (State().exitRan)
        return;
    const QStringList downloads = DownloadQueue::GetInstance()->GetLiveList();
    const QStringList uploads = UploadQueue::GetInstance()->GetLiveList();
    if (TransferUI *transfers = Transfers())
        transfers->StopTransfer();
    const bool stopped = StopQueues();
    SaveTransfers();
    if (stopped)
        ResumeQueues(downloads, uploads);
}

void MainWindow::onAppMsg(QString msg)
{
    int uploads = 0;
    for (const QString &arg : SplitForwardedMessage(msg)) {
        if (arg == QLatin1String("--exit")) {
            emit logout(kExit, QString());
            return;
        }
        const QStringList paths = UploadTaskPaths(arg);
        if (!paths.isEmpty()) {
            uploads += paths.size();
            emit selectedPath(paths, QStringLiteral("0"), true);
        }
    }
    Logger::GetInstance()->Write(LOG_INFO, "MainWindow::onAppMsg %d upload paths", uploads);
    if (windowState() == Qt::WindowFullScreen || windowState() == Qt::WindowMaximized)
        show();
    else
        showNormal();
    raise();
    activateWindow();
}
