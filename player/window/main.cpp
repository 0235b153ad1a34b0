// VynPlayer: plays the videos of the cloud drive for the main client.
#include "Player.h"
#include "PlayerHooks.h"
#include "PlayerResources.h"
#include "common/CompanionLog.h"
#include "common/CompanionStartup.h"
#include "common/LogOutput.h"
#include "common/TerminationSignal.h"
#include "common/widgets/CompanionLocale.h"
#include "player/Lyrics.h"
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
    InstallCompanionCrashFilter(CompanionProgram::Player);
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    UseSystemProxy();
    QApplication app(argc, argv);
    CompanionLog::Start(CompanionProgram::Player);

    QLockFile lock(CompanionLockPath(CompanionProgram::Player));
    if (!TakeCompanionLock(lock, CompanionProgram::Player))
        return 0;
    QProcess mainApp;
    StartMainApp(mainApp);
    InitPlayerResources();
    player::Media::GetInstance();
    player::InputPacketQueue::GetInstance();
    player::OutVideoFrameQueue::GetInstance();
    player::OutAudioFrameQueue::GetInstance();
    player::Lyrics::GetInstance();
    // On the GUI thread, before the play-address thread first asks.
    player::Requester::GetInstance();
    player::InstallPlayerHooks();
    ApplyCompanionLocale(app);

    // Before the channel listens: SIGTERM, SIGINT or SIGHUP from then on closes
    // the window as its × does.
    TerminationSignal termination;
    player::Player window;
    QObject::connect(&termination, &TerminationSignal::received, &window, &QWidget::close);
    window.show();
    return app.exec();
}
