#include "Adapter.h"

#include "CMainAppDetectThread.h"
#include "DataCenter.h"
#include "Intervals.h"
#include "ThreadManager.h"
#include "common/AppIds.h"
#include "common/Communication.h"
#include "common/CompanionPrograms.h"
#include "common/LockFiles.h"
#include "common/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimerEvent>

namespace support {
namespace {
const QString kLongConnect = QStringLiteral("LongConnect");
const QString kMainAppDetect = QStringLiteral("MainAppDetect");

Logger *Log()
{
    return Logger::GetInstance();
}
} // namespace

Adapter::Adapter()
    : m_server(new Communication(this, AppIds::kSupport))
    , m_assembler(RecordAssembler::ForJson())
{
    m_server->SetLogTraffic(true);
    const Intervals intervals = Intervals::Get();
    m_livenessTimer = startTimer(intervals.livenessMs);
    m_reportTimer = startTimer(intervals.reportMs);
}

Adapter::~Adapter()
{
    m_server->Close();
    if (m_livenessTimer)
        killTimer(m_livenessTimer);
    if (m_reportTimer)
        killTimer(m_reportTimer);
    ThreadManager::GetInstance()->StopAll();
}

bool Adapter::start()
{
    if (!m_server->Listen()) {
        Log()->Write(LOG_ERROR, "communication start failed!");
        return false;
    }
    // Until the main client connects, its own lock is all that shows it runs:
    // one that ends before its first connection would leave this program behind.
    DataCenter::GetInstance()->SetMainAppLockFile(
        LockFilePath(QLatin1String(kMainProgramName), AppIds::kMain));
    ThreadManager::GetInstance()->StartThread(ThreadManager::MainAppDetect, kMainAppDetect);
    return true;
}

void Adapter::onConnected()
{
    ThreadManager::GetInstance()->StopThread(ThreadManager::MainAppDetect, kMainAppDetect);
}

void Adapter::onDisconnected()
{
    // A document cut off by the disconnection never completes.
    m_assembler.Clear();
    ThreadManager::GetInstance()->StartThread(ThreadManager::MainAppDetect, kMainAppDetect);
}

void Adapter::onReadyRead(QByteArray ba)
{
    // The local socket splits and joins writes: only whole documents are read.
    const QList<QByteArray> documents = m_assembler.Append(ba);
    for (const QByteArray &document : documents)
        HandleDocument(document);
}

void Adapter::HandleDocument(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(document, &error).object();
    // The document carries the login cookie: its keys and size are logged, not its values.
    Log()->Write(LOG_DEBUG,
                 "read from Vyn data is %d bytes, keys %s",
                 int(document.size()),
                 qPrintable(object.keys().join(QLatin1Char(','))));
    if (error.error != QJsonParseError::NoError)
        return;
    if (object.contains(QStringLiteral("exit"))) {
        if (object.value(QStringLiteral("exit")).toBool())
            Finish(0);
        return;
    }
    ApplySettings(object);
}

void Adapter::ApplySettings(const QJsonObject &settings)
{
    DataCenter *hub = DataCenter::GetInstance();
    LoginInfo login;
    login.cookies.insert(QStringLiteral("cookie"),
                         settings.value(QStringLiteral("cookie")).toString());
    login.userId = settings.value(QStringLiteral("user_id")).toString();
    hub->SetLoginInfo(login);
    hub->SetSettingFlags(settings.value(QStringLiteral("setting")).toInt());
    hub->SetUserAgent(settings.value(QStringLiteral("user_agent")).toString());
    hub->SetMainAppPid(settings.value(QStringLiteral("pid")).toInt());
    QString lockFile = settings.value(QStringLiteral("lockfile")).toString();
    if (!lockFile.isEmpty() && !CMainAppDetectThread::IsUsableLockPath(lockFile)) {
        // The watchdog would create and lock whatever file is named here.
        Log()->Write(LOG_INFO, "lock file outside the runtime folder ignored");
        lockFile.clear();
    }
    hub->SetMainAppLockFile(lockFile);
    hub->SetLogLevel(settings.value(QStringLiteral("loglevel")).toInt());
    hub->SetMainAppAlive(true);
    hub->SetLogoutInfo(false, QString());
    Log()->Init();
    ThreadManager::GetInstance()->StartThread(ThreadManager::LongConnect, kLongConnect);
}

void Adapter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_livenessTimer) {
        if (DataCenter::GetInstance()->GetMainAppAlive()) {
            ThreadManager::GetInstance()->ClearFinishedThreads();
        } else {
            Log()->Write(LOG_INFO, "Vyn is not exist, exit app");
            Finish(0);
        }
    } else if (event->timerId() == m_reportTimer) {
        if (SendLogout())
            Finish(0);
        else
            SendStatus();
    }
}

void Adapter::Finish(int exitCode)
{
    // Nothing is reported once the end is decided.
    killTimer(m_livenessTimer);
    killTimer(m_reportTimer);
    m_livenessTimer = 0;
    m_reportTimer = 0;
    emit quit(exitCode);
}

bool Adapter::SendLogout()
{
    const LogoutInfo logout = DataCenter::GetInstance()->GetLogoutInfo();
    if (!logout.logout)
        return false;
    Log()->Write(LOG_INFO, "user is logout! message is %s", qPrintable(logout.message));
    Send({{QStringLiteral("logout"), logout.message}});
    return true;
}

void Adapter::SendStatus()
{
    DataCenter *hub = DataCenter::GetInstance();
    QJsonObject status;
    const bool networkDown = hub->IsNetworkDown();
    if (networkDown != m_lastNetworkReport) {
        Log()->Write(LOG_DEBUG, "network down changed to %d", int(networkDown));
        m_lastNetworkReport = networkDown;
        status.insert(QStringLiteral("net_error"), networkDown);
    }
    const QString face = hub->TakeUserFace();
    if (!face.isEmpty())
        status.insert(QStringLiteral("user_face"), face);
    int level = -1;
    qint64 expiry = -1;
    if (hub->TakeVipInfo(level, expiry)) {
        status.insert(QStringLiteral("vip_level"), level);
        status.insert(QStringLiteral("expire_time"), expiry);
    }
    if (!status.isEmpty())
        Send(status);
}

void Adapter::Send(const QJsonObject &document)
{
    m_server->sendMessage(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

} // namespace support
