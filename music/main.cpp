// VynMusic: plays the music of the cloud drive for the main client.
#include "MusicProfile.h"
#include "MusicResources.h"
#include "Player.h"
#include "common/CompanionLog.h"
#include "common/CompanionStartup.h"
#include "common/LogOutput.h"
#include "common/TerminationSignal.h"
#include "common/widgets/CompanionLocale.h"
#include "player/Requester.h"
#include "player/engine/InputPacketQueue.h"
#include "player/engine/Media.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"

#include <QApplication>
#include <QLockFile>
#include <QProcess>

int main(int argc, char *argv[])
{
    InstallCompanionCrashFilter(CompanionProgram::Music);
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    UseSystemProxy();
    QApplication app(argc, argv);
    CompanionLog::Start(CompanionProgram::Music);

    QLockFile lock(CompanionLockPath(CompanionProgram::Music));
    if (!TakeCompanionLock(lock, CompanionProgram::Music))
        return 0;
    QProcess mainApp;
    StartMainApp(mainApp);
    music::InstallMusicHooks();
    player::Media::GetInstance();
    player::InputPacketQueue::GetInstance();
    player::OutVideoFrameQueue::GetInstance();
    player::OutAudioFrameQueue::GetInstance();
    // On the GUI thread, before the URL thread first asks for a detail.
    player::Requester::GetInstance();
    InitMusicResources();
    ApplyCompanionLocale(app);

    // Before the channel listens: SIGTERM, SIGINT or SIGHUP from then on closes
    // the window as its × does.
    TerminationSignal termination;
    music::Player window;
    QObject::connect(&termination, &TerminationSignal::received, &window, &QWidget::close);
    window.show();
    return app.exec();
}
