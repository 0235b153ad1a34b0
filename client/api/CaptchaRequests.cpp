/*
 * Gets a captcha signature with one exchange and sends the solved answer with another, both
 * through Requester::Send. Each sending function hands a delivered reply to its own parser, which
 * does no network work, and both parsers judge the reply by the same "state" test. Nothing is kept
 * between the calls, so the caller carries the sign from the first exchange to the second.
 */
#include "CaptchaRequests.h"

#include "Requester.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kVerifyAttempts = 2;
const char *const kCaptchaVerifyPath = "/pc/1.0/user/captcha";

// A reply that is no JSON object leaves object untouched, which ParseStateOrError relies on.
bool ParseState(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    // toBool gives false for a missing or non-boolean value, so "state": 1 counts as a refusal.
    return object->value(QStringLiteral("state")).toBool();
}

bool ParseStateOrError(const QByteArray &reply, QJsonObject *object, QString *error)
{
    if (ParseState(reply, object))
        return true;
    // A refusal has filled object by now. An empty one means that nothing readable came, so the
    // earlier error text stays.
    if (!object->isEmpty())
        *error = object->value(QStringLiteral("error")).toString();
    return false;
}
} // namespace

bool CaptchaRequests::FetchSign(qint64 unixSeconds, QString *sign, QString *error)
{
    Requester::ApiCall call;
    call.url = QStringLiteral("%1t=sign&ac=code&_=%2")
                   .arg(ServiceHosts::Url(ServiceHosts::kCaptcha, QStringLiteral("/?")))
                   .arg(unixSeconds);
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "url is %s\nresponse is %s", qPrintable(call.url), reply.constData());
    if (result != 0)
        return false;
    return ParseSign(reply, sign, error);
}

bool CaptchaRequests::ParseSign(const QByteArray &reply, QString *sign, QString *error)
{
    QJsonObject object;
    if (!ParseStateOrError(reply, &object, error))
        return false;
    *sign = object.value(QStringLiteral("sign")).toString();
    return true;
}

bool CaptchaRequests::PostVerify(const QString &userId,
                                 const QString &code,
                                 const QString &sign,
                                 const QString &deviceId,
                                 QString *error)
{
    const QJsonObject body{{QStringLiteral("user_id"), userId},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("sign"), sign},
                           {QStringLiteral("device_id"), deviceId}};
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(kCaptchaVerifyPath));
    call.method = 1;
    call.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    call.encodeBodyAsData = true;
    Logger::GetInstance()->Write(LOG_DEBUG, "strjson = %s", call.body.constData());
    QByteArray reply;
    int result = -1;
    // The starting -1 lets the first pass run. Only a failed exchange is repeated: results -1 and
    // then 0 mean two sends and a parse of the second reply, while a refusal arrives with result 0
    // and is final.
    for (int attempt = 0; attempt < kVerifyAttempts && result != 0; ++attempt) {
        reply.clear();
        result = Requester::Send(call, &reply);
        Logger::GetInstance()->Write(
            LOG_DEBUG, "MainWindow::PostChineseVerify response is %s", reply.constData());
    }
    if (result != 0)
        return false;
    return ParseVerify(reply, error);
}

bool CaptchaRequests::ParseVerify(const QByteArray &reply, QString *error)
{
    QJsonObject object;
    return ParseStateOrError(reply, &object, error);
}
