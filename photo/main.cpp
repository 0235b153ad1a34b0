// VynPhoto: shows the pictures of a cloud folder for the main client.
#include "MainWindow.h"
#include "PhotoDataCenter.h"
#include "PhotoResources.h"
#include "common/CompanionLog.h"
#include "common/CompanionStartup.h"
#include "common/LogOutput.h"
#include "common/TerminationSignal.h"
#include "common/widgets/CompanionLocale.h"

#include <QApplication>
#include <QLockFile>
#include <QProcess>

int main(int argc, char *argv[])
{
    InstallCompanionCrashFilter(CompanionProgram::Photo);
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    UseSystemProxy();
    QApplication app(argc, argv);
    CompanionLog::Start(CompanionProgram::Photo);

    QLockFile lock(CompanionLockPath(CompanionProgram::Photo));
    if (!TakeCompanionLock(lock, CompanionProgram::Photo))
        return 0;
    QProcess mainApp;
    StartMainApp(mainApp);
    photo::InstallPhotoHooks();
    InitPhotoResources();
    ApplyCompanionLocale(app);

    // Before the channel listens: SIGTERM, SIGINT or SIGHUP from then on closes
    // the window as its × does.
    TerminationSignal termination;
    photo::MainWindow window;
    QObject::connect(&termination, &TerminationSignal::received, &window, &QWidget::close);
    window.show();
    return app.exec();
}
