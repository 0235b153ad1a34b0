#include "client/core/CommandLine.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/LoginDialog.h"
#include "client/shell/MainLock.h"
#include "client/shell/MainLogConfig.h"
#include "client/shell/MainWindow.h"
#include "client/shell/QtSingleApplication.h"
#include "client/shell/ShutdownManager.h"
#include "client/shell/StartupSequence.h"
#include "common/AppIds.h"
#include "common/LockFiles.h"
#include "common/LogOutput.h"
#include "common/Logger.h"
#include "common/TerminationSignal.h"

#include <QLockFile>

#include <cstdio>

namespace {
// The login window takes later starts' messages while it is up; true once
// the user is signed in. A termination meanwhile closes it, its own way out.
bool SignIn(QtSingleApplication &app, TerminationSignal &termination)
{
    auto *dialog = new LoginDialog;
    QObject::connect(&termination, &TerminationSignal::received, dialog, &QWidget::close);
    app.setActivationWindow(dialog, true);
    const int result = dialog->Run();
    app.setActivationWindow(dialog, false);
    delete dialog;
    return result == 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication::setOrganizationName(QStringLiteral("Vyn"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyn"));
    SettingManager *settings = SettingManager::GetInstance();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QtSingleApplication app(argc, argv, QStringLiteral("Vynstanalone client"));
    settings->ClearLogSwitch();

    QLockFile lock(LockFilePath(QStringLiteral("Vyn"), AppIds::kMain));
    const QStringList args = app.arguments().mid(1);
    if (!TryLockPrivately(lock, 100)) {
        // Its own "--l=" decides whether this start logs at all.
        ApplySwitches(args, settings);
        Logger::GetInstance()->Configure(MainLogConfig());
        Logger::GetInstance()->Init();
        Logger::GetInstance()->Write(LOG_INFO, "this is already running");
        if (app.sendMessage(ForwardedMessage(args), 5000))
            return 0;
        // The command line (an upload, an exit) is lost: say so to the caller.
        std::fprintf(stderr, "Vyn: the running instance did not take the command line\n");
        return 1;
    }
    MainLock::Hold(&lock);
    // From here on SIGTERM, SIGINT, SIGHUP and the session manager's Die end
    // the program through its own way out.
    TerminationSignal termination;
    QObject::connect(
        &app, &QtSingleApplication::quitRequested, &termination, &TerminationSignal::Request);
    if (ParseCommandLine(args, settings))
        return 0;
    app.startListening();
    if (!InitProcessServices(app, settings))
        return 0;
    Logger::GetInstance()->Write(LOG_INFO, "Vyn started");

    if (!SignIn(app, termination))
        return 0;
    ThreadManager::GetInstance()->StartThread(THREAD_TYPE_FILESYSTEM, QStringLiteral("filesystem"));
    ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, QStringLiteral("savedb"));
    ShutdownManager::GetInstance();

    MainWindow::Environment().startSupport = true;
    // Its destructor ends the process through the exit sequence.
    MainWindow window;
    QObject::connect(
        &termination, &TerminationSignal::received, &window, &MainWindow::OnSessionEnd);
    app.setActivationWindow(&window, true);
    window.show();
    return app.exec();
}
