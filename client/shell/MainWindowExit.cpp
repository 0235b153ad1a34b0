// The window's ways out of the program: sign-out and forced logout with their
// restart, closing to the tray, the session's log-off, and the messages of
// later starts. The exit sequence itself is ExitSequence's.
#include "AccountNotices.h"
#include "CTopCtrlBar.h"
#include "ExitSequence.h"
#include "MainWindow.h"
#include "MySystemTray.h"
#include "SettingDialog.h"
#include "client/core/CommandLine.h"
#include "client/core/SettingManager.h"
#include "client/transferui/CTransferNotification.h"
#include "client/transferui/TransferUI.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/MyMessageBox.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>

#include <memory>

namespace {
// Process-wide: each notice shows once.
struct ProcessState
{
    bool trayNoticeDue = true;
    bool logoutNoticeDue = true;
};

ProcessState &State()
{
    static ProcessState state;
    return state;
}

constexpr uint8_t kForcedLogout = 0;
constexpr uint8_t kSignOut = 1;
constexpr uint8_t kExit = 2;
} // namespace

void MainWindow::ResetProcessStateForTest()
{
    State() = ProcessState();
    ExitSequence::ResetForTest();
    AccountNotices::ResetForTest();
}

void MainWindow::InitExit()
{
    ExitSequence::Steps steps;
    steps.leave = [this] {
        SendExit();
        if (m_tray)
            m_tray->Hide();
    };
    steps.stopTransfers = [this] {
        if (TransferUI *transfers = Transfers())
            transfers->StopTransfer();
    };
    const MainWindowEnvironment &env = Environment();
    m_exit = std::make_unique<ExitSequence>(steps, env.terminate, env.startDetached);
}

MainWindow::~MainWindow()
{
    Infor trace(LOG_INFO, "MainWindow::~MainWindow");
    m_exit->Exit();
    // The pages, deleted after this, no longer reach the window.
    UninstallRoles();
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
        ExitSequence::LogoutRequest();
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
    hide();
    m_exit->Restart();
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::closeEvent");
    // Its own close saves what was typed into it.
    if (m_settingDialog)
        m_settingDialog->close();
    if (m_exitOnClose) {
        hide();
        m_exit->Exit();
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
    m_inTray = true;
    m_trayState = windowState();
    hide();
    // The first close would look like an exit while the program runs on.
    if (State().trayNoticeDue && m_notification) {
        State().trayNoticeDue = false;
        m_notification->ShowMessage(QStringLiteral("Vyn运行在托盘"));
    }
}

Qt::WindowStates MainWindow::FormerState() const
{
    return m_inTray && isHidden() ? m_trayState : windowState();
}

void MainWindow::OnSessionEnd()
{
    Infor trace(LOG_INFO, "MainWindow::OnSessionEnd");
    hide();
    m_exit->Exit();
    // The pages, deleted after this, no longer reach the window.
    UninstallRoles();
}

void MainWindow::commitData(QSessionManager &)
{
    Infor trace(LOG_INFO, "MainWindow_MainWindow::commitData");
    m_exit->SaveSession();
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
