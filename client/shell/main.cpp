#include "client/core/SettingManager.h"
#include "client/shell/CommandLine.h"
#include "client/shell/QtSingleApplication.h"
#include "client/shell/StartupSequence.h"
#include "client/widgets/BaseMainWindow.h"
#include "common/AppIds.h"
#include "common/LockFiles.h"
#include "common/Logger.h"
#include "common/WindowStyle.h"

#include <QLockFile>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vyn"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyn"));
    SettingManager *settings = SettingManager::GetInstance();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QtSingleApplication app(argc, argv, QStringLiteral("Vynstanalone client"));
    settings->ClearLogSwitch();

    QLockFile lock(LockFilePath(QStringLiteral("Vyn"), AppIds::kMain));
    const QStringList args = app.arguments().mid(1);
    if (!lock.tryLock(100)) {
        Logger::GetInstance()->Write(LOG_INFO, "this is already running");
        app.sendMessage(ForwardedMessage(args), 5000);
        return 0;
    }
    if (ParseCommandLine(args, settings))
        return 0;
    app.startListening();
    InitProcessServices(app, settings);
    Logger::GetInstance()->Write(LOG_INFO, "Vyn started");

    BaseMainWindow window;
    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("mainPanel"));
    window.setCentralWidget(central);
    window.SetBackgroundStyle(central);
    auto *windowStyle = new WindowStyle(&window);
    windowStyle->Attach(&window);
    window.setWindowTitle(QStringLiteral("Vyn"));
    window.resize(960, 640);
    window.show();
    return app.exec();
}
