/*
 * Asks the update host for the version on offer. QueryVersion sends the address built by CheckUrl
 * and lets ParseVersionReply fill the VersionInfo. The time is handed in by the caller and goes
 * both into the address and into its token, so one time always gives the same address for the same
 * settings and system.
 */
#include "UpgradeRequests.h"

#include "Requester.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Sent as app_os and also hashed into the token, so both change together.
const char *const kPlatformWord = "window_Vyn";

// The SHA-1 of the platform word, the salt and the seconds, joined in this order without
// separators, as 40 hex digits. Another order or a separator gives a different token.
QString Token(qint64 unixSeconds)
{
    const QByteArray text = QByteArray(kPlatformWord)
                            + SettingManager::GetInstance()->GetUpdateSalt().toLatin1()
                            + QByteArray::number(unixSeconds);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
} // namespace

QString UpgradeRequests::CheckUrl(qint64 unixSeconds)
{
    const QString time = QString::number(unixSeconds);
    // arg() with several texts fills the markers in one pass, so a "%" followed by a digit inside
    // one of the values is not taken for a marker.
    return QStringLiteral("%1ac=get&os_ver=%2&app_os=%3&time=%4&token=%5")
        .arg(ServiceHosts::Url(ServiceHosts::kUpdate, QStringLiteral("/1/pc/1.0/api/getVer?")),
             GetKernelVersion(),
             QString::fromLatin1(kPlatformWord),
             time,
             Token(unixSeconds));
}

bool UpgradeRequests::QueryVersion(qint64 unixSeconds, VersionInfo *info)
{
    QByteArray reply;
    // The check is signed by its token, not by the login.
    Requester::ApiCall call;
    call.url = CheckUrl(unixSeconds);
    call.signedIn = false;
    const int result = Requester::Send(call, &reply);
    if (result == 0 && ParseVersionReply(reply, info))
        return true;
    // A logged 0 means the host answered but ParseVersionReply turned the answer down.
    Logger::GetInstance()->Write(LOG_DEBUG, "check update failed:%d!", result);
    return false;
}

bool UpgradeRequests::ParseVersionReply(const QByteArray &reply, VersionInfo *info)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    // toBool() is true only for a JSON true; a state of 1 or "true" is refused like a missing one.
    if (!root.value(QStringLiteral("state")).toBool()) {
        Logger::GetInstance()->Write(
            LOG_DEBUG,
            "userinfor:%s",
            root.value(QStringLiteral("message")).toString().toUtf8().constData());
        return false;
    }
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    info->version_code = data.value(QStringLiteral("version_code")).toString();
    info->version_url = data.value(QStringLiteral("version_url")).toString();
    // Only a text holds the size; a number reads as 0 and so checks nothing.
    info->version_size
        = qint64(data.value(QStringLiteral("version_size")).toString().toULongLong());
    info->version_desc = data.value(QStringLiteral("version_desc")).toString();
    info->version_type = uint8_t(data.value(QStringLiteral("version_type")).toInt());
    info->version_sha256 = data.value(QStringLiteral("version_sha256")).toString();
    return true;
}
