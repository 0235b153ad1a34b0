/*
 * Builds the requests of the QR sign-in, sends the two that fetch a new code, and turns replies
 * into fields of a QrcodeInfo that the caller owns. That record carries data from step to step:
 * the token reply supplies uid, sign and time, the picture address needs the uid, the status
 * address needs the three together, and the login form sends the uid as its account. So a token
 * has to be parsed before the later addresses mean anything. Sending and parsing are separate
 * calls joined by a raw byte array; the status and login requests are built here without being
 * sent.
 */
#include "QrcodeRequests.h"

#include "client/api/Requester.h"
#include "client/api/RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/QrcodeInfo.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {
constexpr int kPasswordLength = 9;
// The code has expired.
constexpr int kCodeExpired = 40199002;

// The service ignores the password of a QR login but wants one.
QString RandomPassword()
{
    static const QString letters
        = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString password;
    // bounded(n) yields 0 to n-1, here 0 to 61 for the 62 letters and digits, so at() stays inside
    // the string.
    for (int i = 0; i < kPasswordLength; ++i)
        password += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    return password;
}

QString QrcodeUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kQrCode, path);
}

// Touches message and status alone, so a uid or picture already in the record outlives a network
// error.
void MarkNetworkError(QrcodeInfo *info)
{
    info->message = QString::fromUtf8(RequesterHelpers::kNetworkError);
    info->status = -3;
}

// Zero from Send means success; any other result is recorded in info as the network error, logged
// and reported as false. On success info is left alone for the parser to fill.
bool Fetch(const QString &url, QrcodeInfo *info, QByteArray *reply)
{
    const int result = Requester::Send(QrcodeRequests::Get(url), reply);
    if (result == 0)
        return true;
    MarkNetworkError(info);
    Logger::GetInstance()->Write(
        LOG_ERROR, "request failed, request return:%d,error is %s", result, reply->constData());
    return false;
}

// The reply gives the character as a number: 65 becomes "A". A missing or non-numeric value reads
// as 0 and gives a one-character string holding the null character, not an empty string.
QString CharOf(const QJsonValue &value)
{
    return QString(QChar(static_cast<ushort>(value.toInt())));
}
} // namespace

Requester::ApiCall QrcodeRequests::Get(const QString &url)
{
    Requester::ApiCall call;
    call.url = url;
    call.signedIn = false;
    return call;
}

Requester::ApiCall QrcodeRequests::LoginPost(const QString &uid)
{
    Requester::ApiCall call = Get(ServiceHosts::Url(
        ServiceHosts::kPassport, QStringLiteral("/app/1.0/windows/1.0/login/qrcode")));
    call.method = 1;
    call.carriesCredentials = true; // the code's uid signs in whoever sends it
    // Read once because the form sends the same id twice, as device_id and as mac.
    const QString machine = GetMachineId(false);
    call.body = Requester::FormText({{QStringLiteral("account"), uid},
                                     {QStringLiteral("passwd"), RandomPassword()},
                                     {QStringLiteral("network"), QStringLiteral("5")},
                                     {QStringLiteral("app"), QStringLiteral("windows")},
                                     {QStringLiteral("device_id"), machine},
                                     {QStringLiteral("mac"), machine},
                                     {QStringLiteral("device"), GetHostName()}})
                    .toUtf8();
    return call;
}

QString QrcodeRequests::TokenUrl()
{
    return QrcodeUrl(QStringLiteral("/api/1.0/windows/1.0/token"));
}

QString QrcodeRequests::ImageUrl(const QString &uid)
{
    // The path already ends in the question mark, so the pairs from FormText follow it directly as
    // the query.
    return QrcodeUrl(QStringLiteral("/api/1.0/windows/1.0/qrcode?"))
           + Requester::FormText({{QStringLiteral("qrfrom"), QStringLiteral("1")},
                                  {QStringLiteral("client"), QStringLiteral("5")},
                                  {QStringLiteral("uid"), uid},
                                  {QStringLiteral("device_id"), GetMachineId(true)}});
}

QString QrcodeRequests::StatusUrl(const QrcodeInfo &info)
{
    return QrcodeUrl(QStringLiteral("/get/status/?"))
           + Requester::FormText({{QStringLiteral("uid"), info.uid},
                                  {QStringLiteral("sign"), info.sign},
                                  {QStringLiteral("time"), QString::number(info.time)}});
}

bool QrcodeRequests::FetchToken(QrcodeInfo *info, QByteArray *reply)
{
    return Fetch(TokenUrl(), info, reply);
}

bool QrcodeRequests::FetchImage(QrcodeInfo *info, QByteArray *reply)
{
    return Fetch(ImageUrl(info->uid), info, reply);
}

int QrcodeRequests::ParseToken(const QByteArray &reply, QrcodeInfo *info)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        MarkNetworkError(info);
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "ParseToken parse error. error is %s",
                                     error.errorString().toUtf8().constData());
        return -1;
    }
    // Valid JSON that is no object, such as an array, gives an empty object here: state and code
    // read as 0 and the refusal branch runs.
    const QJsonObject object = doc.object();
    const int state = object.value(QStringLiteral("state")).toInt();
    const int code = object.value(QStringLiteral("code")).toInt();
    // Taken before the verdict, so that the text of a refusal reaches the record too.
    info->message = object.value(QStringLiteral("message")).toString();
    Logger::GetInstance()->Write(LOG_INFO,
                                 "get token, state:%d code:%d message:%s",
                                 state,
                                 code,
                                 info->message.toUtf8().constData());
    if (state == 1 && code == 0) {
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        info->uid = data.value(QStringLiteral("uid")).toString();
        info->sign = data.value(QStringLiteral("sign")).toString();
        info->time = data.value(QStringLiteral("time")).toInt();
        info->qrcode = CharOf(data.value(QStringLiteral("qrcode")));
        info->bindCode = CharOf(data.value(QStringLiteral("bind_code")));
    } else {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "ParseToken error is %s",
            object.value(QStringLiteral("error")).toString().toUtf8().constData());
    }
    // The result rests on the uid in the record, not on state or code, so an accepted reply
    // without a uid still gives -1. A refusal does not clear the uid; the record has to come in
    // with an empty one for -1 to mean refusal.
    return info->uid.isEmpty() ? -1 : 1;
}

int QrcodeRequests::ParseImage(const QByteArray &reply, QrcodeInfo *info)
{
    if (reply.isEmpty()) {
        Logger::GetInstance()->Write(LOG_ERROR, "stream size <=0.");
        return -1;
    }
    info->image = reply;
    return 1;
}

int QrcodeRequests::ParseScanState(const QByteArray &reply, QrcodeInfo *info)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    // Both -1 exits leave info untouched, so the status of the previous poll stays in it.
    if (error.error != QJsonParseError::NoError) {
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "CLoginThread::ParseScanState failed, error is %s",
                                     error.errorString().toUtf8().constData());
        return -1;
    }
    if (!doc.isObject())
        return -1;
    const QJsonObject object = doc.object();
    const int state = object.value(QStringLiteral("state")).toInt();
    const int code = object.value(QStringLiteral("code")).toInt();
    Logger::GetInstance()->Write(LOG_DEBUG, "scan state, state:%d code:%d", state, code);
    // State 1 with code 0 takes status and msg from data. State 0 with code 40199002 becomes
    // status -1 with the top-level message. Anything else, such as state 0 with code 5, becomes
    // -3. The function returns 1 in these three cases, so a caller has to look at status to tell
    // them apart.
    if (state == 1 && code == 0) {
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        info->status = data.value(QStringLiteral("status")).toInt();
        info->message = data.value(QStringLiteral("msg")).toString();
    } else if (state == 0 && code == kCodeExpired) {
        info->status = -1;
        info->message = object.value(QStringLiteral("message")).toString();
    } else {
        MarkNetworkError(info);
    }
    return 1;
}

void QrcodeRequests::Store(const QrcodeInfo &info)
{
    // The parsers above never write state, so it passes through as the caller left it.
    DataCenter::GetInstance()->SetQrcodeInfo(info.state,
                                             info.status,
                                             info.message,
                                             info.uid,
                                             info.time,
                                             info.sign,
                                             info.qrcode,
                                             info.bindCode,
                                             info.image);
}
