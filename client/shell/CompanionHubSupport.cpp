// The message client: kept running and connected while a user is signed in,
// handed the sign-in data after each connect, and heard for what it reports.
#include "CompanionChannel.h"
#include "CompanionHub.h"
#include "CompanionStarter.h"
#include "QtSingleApplication.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "common/CompanionStartup.h"
#include "common/LockFiles.h"
#include "common/Logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {
// Used twice in AwaitSupport: as the wait on our own process and as the pause between looks at
// another's lock.
constexpr int kSupportPollMs = 20;
} // namespace

// Meant to be called once: each call adds a connection, and a second one would run onStartService
// twice for every drop.
void CompanionHub::StartSupport()
{
    // Any channel that drops brings this again.
    connect(this, &CompanionHub::startservice, this, &CompanionHub::onStartService);
    // Reaches onStartService through the connection just made, so the first start takes the same
    // path as a restart.
    emit startservice();
}

void CompanionHub::onStartService()
{
    if (m_supportEnded)
        return;
    LogoutInfo logout;
    DataCenter::GetInstance()->GetLogoutInfo(&logout);
    // After a logout a dropped channel does not bring the message client back.
    if (logout.logout)
        return;
    Requester::GetInstance()->StartSupport();
    // Also true when the channel was up already, as after a viewer's drop; the message is then
    // scheduled again.
    if (m_supportChannel->ConnectServer()) {
        QTimer::singleShot(m_timing.supportFirstMessageMs, this, &CompanionHub::onSendDataToServer);
        return;
    }
    // The old timer is ended before its id is overwritten; otherwise it would keep firing with
    // nothing left to stop it by.
    if (m_supportRetryTimer != 0)
        killTimer(m_supportRetryTimer);
    m_supportRetryTimer = startTimer(m_timing.supportRetryMs, Qt::CoarseTimer);
}

bool CompanionHub::ConnectSupport()
{
    if (m_supportEnded)
        return false;
    Requester::GetInstance()->StartSupport();
    // A connect still in progress counts as a failed step. Once it has completed, the next tick
    // gets true here and schedules the message, and timerEvent then stops the timer.
    if (!m_supportChannel->ConnectServer())
        return false;
    QTimer::singleShot(m_timing.supportFirstMessageMs, this, &CompanionHub::onSendDataToServer);
    return true;
}

// One just started listens a moment later, and may not even hold its lock
// yet: while it runs, its channel is worth waiting for.
bool CompanionHub::AwaitSupport(int waitMs)
{
    const QString lock = CompanionLockPath(CompanionProgram::Support);
    // The deadline is tested after a connect try, so even a wait of 0 gets one. The wait ends
    // early when neither our own process nor the lock shows a running message client, so an exit
    // without one is not held up.
    const QDeadlineTimer deadline(waitMs);
    while (!m_supportChannel->ConnectServer()) {
        if (deadline.hasExpired())
            return false;
        // Ours is waited on, so that its end shows at once; another by its lock.
        if (CompanionStarter::Instance()->SupportProcessRuns(kSupportPollMs))
            continue;
        if (!IsLockHeld(lock))
            return false;
        QThread::msleep(kSupportPollMs);
    }
    return true;
}

void CompanionHub::StopSupportRetry()
{
    if (m_supportRetryTimer != 0)
        killTimer(m_supportRetryTimer);
    m_supportRetryTimer = 0;
}

QJsonObject CompanionHub::SupportFirstMessage()
{
    DataCenter *data = DataCenter::GetInstance();
    LoginInfo login;
    data->GetLoginInfo(&login);
    SettingManager *settings = SettingManager::GetInstance();
    // Null when the application object is of another class; the lock file name is then sent empty.
    auto *app = qobject_cast<QtSingleApplication *>(QCoreApplication::instance());
    // The values are read when the message is built, so a reconnect hands over the current sign-in
    // and settings, not those of the first start.
    return QJsonObject{
        {QStringLiteral("user_id"), login.userId},
        {QStringLiteral("cookie"), login.cookies.value(QStringLiteral("cookie"))},
        {QStringLiteral("setting"), settings->GetFlags()},
        {QStringLiteral("user_agent"), data->GetUserAgent()},
        {QStringLiteral("pid"), qint64(QCoreApplication::applicationPid())},
        {QStringLiteral("lockfile"), app ? app->lockFileName() : QString()},
        {QStringLiteral("loglevel"), settings->GetLogLevel()},
    };
}

void CompanionHub::onSendDataToServer()
{
    // The exit may come during the pause between connect and message, and nothing must follow it
    // on the channel.
    if (m_supportEnded)
        return;
    m_supportChannel->sendMessage(
        QJsonDocument(SupportFirstMessage()).toJson(QJsonDocument::Compact));
}

void CompanionHub::HandleServieData(QByteArray ba)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "read from support data is %s", ba.constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(ba, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    // A logout ends the handling, and other keys in the same object are ignored. The remaining
    // reports are independent, so one object may carry several.
    if (object.contains(QStringLiteral("logout"))) {
        const QString reason = object.value(QStringLiteral("logout")).toString();
        Logger::GetInstance()->Write(LOG_DEBUG, "user is logout, reason is %s", qPrintable(reason));
        // Stored before the signal, so that onStartService already sees the logout if the channel
        // drops while listeners react.
        DataCenter::GetInstance()->SetLogoutInfo(true, QString());
        emit logout(0, reason);
        return;
    }
    if (object.contains(QStringLiteral("net_error")))
        emit neterror(object.value(QStringLiteral("net_error")).toBool(false));
    if (object.contains(QStringLiteral("user_face"))) {
        Logger::GetInstance()->Write(LOG_DEBUG, "user face change...");
        emit userFaceChanged(object.value(QStringLiteral("user_face")).toString());
    }
    if (object.contains(QStringLiteral("vip_level"))) {
        Logger::GetInstance()->Write(LOG_DEBUG, "vip change...");
        // Only a JSON number is taken; a missing or textual expire time is reported as 0.
        const QJsonValue expire = object.value(QStringLiteral("expire_time"));
        emit vipChanged(object.value(QStringLiteral("vip_level")).toInt(0),
                        expire.isDouble() ? qlonglong(expire.toDouble()) : 0);
    }
}
