#include "StartupSequence.h"

#include "CompanionStarter.h"
#include "MainLogConfig.h"
#include "ShutdownManager.h"
#include "UpgradeDlg.h"
#include "client/api/RequestFlowContrl.h"
#include "client/api/Requester.h"
#include "client/browser/BrowserThreads.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/login/LoginThreads.h"
#include "client/records/OssCredentials.h"
#include "client/share/CloudFileOpener.h"
#include "client/share/ShareDialogSetup.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/ObjectStorageSigner.h"
#include "client/transfer/TransferThreads.h"
#include "client/transferui/NewLinkTaskDialog.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/WidgetSetup.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "common/widgets/AppFont.h"
#include "platform/crashreport/CrashReport.h"
#include "resources/VynResources.h"

#include <QApplication>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTranslator>

namespace {
// In the user's own data folder: a report names the user's files in its memory map.
void InstallCrashFilter(SettingManager *settings)
{
    CrashReport::Install(QFile::encodeName(settings->GetUserDataPath()).toStdString(),
                         "%s-%04d%02d%02d-%02d%02d%02d-Vyn.dmp");
}

void LogSslSupport()
{
    Logger::GetInstance()->Write(LOG_INFO,
                                 "%d %s %s",
                                 int(QSslSocket::supportsSsl()),
                                 QSslSocket::sslLibraryBuildVersionString().toUtf8().constData(),
                                 QSslSocket::sslLibraryVersionString().toUtf8().constData());
}

void NoteVirtualMachine()
{
    const bool virtualMachine = CUtility::IsInVirtualMachine();
    Logger::GetInstance()->Write(
        LOG_INFO, "!!! running in virtual env : %d", static_cast<int>(virtualMachine));
    DataCenter::GetInstance()->SetVirtualMachine(virtualMachine);
}

void LoadTranslations(QApplication &app)
{
    LogSslSupport();
    SetApplicationFont();
    // Qt's own texts first, then the program's; a missing file translates nothing.
    for (const char *file : {":/translations/qt_zh_CN.qm", ":/translations/vyn_zh_CN.qm"}) {
        auto *translator = new QTranslator(&app);
        translator->load(QString::fromLatin1(file));
        app.installTranslator(translator);
    }
}

// False when the user took the upgrade (or left a forced one): the program ends.
bool RunStartupUpgrade()
{
    UpgradeDlg dialog(nullptr, UpgradeDlg::StartupMode);
    if (!dialog.NeedShow() || dialog.exec() != QDialog::Accepted)
        return true;
    Logger::GetInstance()->Write(LOG_DEBUG, "Vyn is need upgrade!");
    return false;
}
} // namespace

void InitClientResources()
{
    InitVynResources();
    DataCenter::GetInstance()->InitPixmaps();
    InstallWidgetHooks();
}

void InstallLayerHooks()
{
    InstallWidgetHooks();
    Requester::SetUpgradeVipDialog(&CUpgrateVipDlg::Run);
    DataCenter::GetInstance()->SetOssTokenFetch(
        [] { return Requester::GetInstance()->FetchOssCredentials(); });
    DataCenter::SetTaskEndHook([] { ShutdownManager::GetInstance()->ArmShutdown(); });
    RegisterBrowserThreads();
    RegisterTransferThreads();
    InstallShareDialogs();
    CloudFileOpener::Install();
    CompanionStarter::Install();
    SetDocViewerStarter([](QString url, QString extra) {
        return Requester::GetInstance()->StartDocViewer(
            QString(), QString(), QString(), url, extra);
    });
    // The offline-task dialog sits below the file browser, whose picker it runs.
    NewLinkTaskDialog::SetFolderPicker([](QWidget *parent, QString *folderId) {
        const QStringList chosen = CloudFolderPicker::Pick(parent);
        if (chosen.isEmpty())
            return false;
        *folderId = chosen.constFirst();
        return true;
    });
}

bool InitProcessServices(QApplication &app, SettingManager *settings)
{
    Logger::GetInstance()->Configure(MainLogConfig());
    Logger::GetInstance()->Init();
    InstallCrashFilter(settings);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Before the start-up upgrade offer, the first window.
    InitClientResources();
    LoadTranslations(app);

    DataCenter *dataCenter = DataCenter::GetInstance();
    dataCenter->InitLabelColors();

    // The codec first: the update check's request is encoded like any other.
    StringEncrypt::Configure(CodecConfig(settings));
    StringEncrypt::GetInstance()->Init();
    if (!RunStartupUpgrade())
        return false;
    Requester::GetInstance();
    InstallLayerHooks();
    RequestFlowContrl::GetInstance();
    // Built here, before any worker thread can ask for them.
    dataCenter->GetUserAgent();
    dataCenter->GetWebUserAgent();
    InitOssSubResources();
    NoteVirtualMachine();
    // Last: this starts the task-queue threads.
    RegisterLoginThreads();
    ThreadManager::GetInstance()->Init();
    return true;
}
