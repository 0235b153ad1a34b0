// VynDocViewer: shows the cloud drive's documents and the service's pages for the main client.
#include "DocViewerResources.h"
#include "MainWindow.h"
#include "common/AppIds.h"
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
    InstallCompanionCrashFilter(CompanionProgram::DocViewer);
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web engine shares its GL contexts with the widgets only when asked
    // before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    UseSystemProxy();
    QApplication app(argc, argv);
    CompanionLog::Start(CompanionProgram::DocViewer);

    QLockFile lock(CompanionLockPath(CompanionProgram::DocViewer));
    if (!TakeCompanionLock(lock, CompanionProgram::DocViewer))
        return 0;
    if (!IsAppRunning(QString::fromLatin1(kMainProgramName), QString::fromLatin1(AppIds::kMain))) {
        QProcess mainApp;
        StartMainApp(mainApp);
    }
    docviewer::InitDocViewerResources();
    ApplyCompanionLocale(app);

    // Before the channel listens: SIGTERM, SIGINT or SIGHUP from then on closes
    // the window as its × does.
    TerminationSignal termination;
    docviewer::MainWindow window;
    QObject::connect(&termination, &TerminationSignal::received, &window, &QWidget::close);
    window.show();
    return app.exec();
}
