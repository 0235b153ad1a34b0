#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/LoginThreads.h"
#include "client/shell/CommandLine.h"
#include "client/shell/MainLogConfig.h"
#include "client/widgets/BaseMainWindow.h"
#include "client/widgets/WidgetSetup.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "common/WindowStyle.h"
#include "resources/VynResources.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QTranslator>
#include <QWidget>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vyn"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyn"));
    SettingManager *settings = SettingManager::GetInstance();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);

    if (ParseCommandLine(app.arguments().mid(1), settings))
        return 0;
    Logger::GetInstance()->Configure(MainLogConfig());
    Logger::GetInstance()->Init();
    settings->ClearLogSwitch();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    StringEncrypt::Configure(CodecConfig(settings));
    StringEncrypt::GetInstance()->Init();
    InitVynResources();
    QTranslator translator;
    if (translator.load(QStringLiteral(":/translations/vyn_zh_CN.qm")))
        app.installTranslator(&translator);

    ThreadManager::GetInstance();
    RegisterLoginThreads();
    DataCenter *dataCenter = DataCenter::GetInstance();
    dataCenter->InitLabelColors();
    dataCenter->InitPixmaps();
    InstallWidgetHooks();
    // Built here, before any worker thread can ask for them.
    dataCenter->GetUserAgent();
    dataCenter->GetWebUserAgent();
    ThreadManager::GetInstance()->Init();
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
