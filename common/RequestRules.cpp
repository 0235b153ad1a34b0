/*
 * Decides what an HTTP exchange may send, where it may be redirected and how its reply is read and
 * logged. Cookie headers, and redirects of exchanges that carry secrets, are tied to the hosts
 * ServiceHosts accepts. Headers that could break out of their line are refused, and logged
 * addresses lose their query. The checks on a reply's meaning share FailureObject, which parses
 * the body as JSON and passes on only objects that don't report success.
 */
#include "RequestRules.h"

#include "Logger.h"
#include "ServiceHosts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>

namespace {
const QString kCookieKey = QStringLiteral("cookie");

bool SchemeIs(const QUrl &url, const char *scheme)
{
    return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

bool EndsLine(const QString &text)
{
    // QChar() is the null character, refused along with the two line breaks.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
           || text.contains(QChar());
}

// An object whose "state" does not report success; false for anything else.
bool FailureObject(const QByteArray &body, QJsonObject *object)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    // A boolean counts as it stands, a whole number as success unless it is 0. A missing state or
    // a string reads as 0, so {"state":"1"} is a failure too.
    const QJsonValue state = object->value(QStringLiteral("state"));
    return !(state.isBool() ? state.toBool() : state.toInt() != 0);
}
} // namespace

void RequestRules::KeepCookieHome(const QString &url, QMap<QString, QString> *headers)
{
    if (ServiceHosts::IsServiceHost(QUrl(url, QUrl::TolerantMode).host()))
        return;
    // The map keeps Cookie and cookie as separate keys, so the loop goes on after a match. erase
    // returns the next entry, which is why only the other branch advances.
    for (auto it = headers->begin(); it != headers->end();) {
        if (it.key().compare(kCookieKey, Qt::CaseInsensitive) == 0)
            it = headers->erase(it);
        else
            ++it;
    }
}

bool RequestRules::AllowRedirect(const QUrl &from, const QUrl &to, bool carriesSecrets)
{
    // This holds with or without secrets: https may not fall back to another scheme, while a step
    // from http up to https passes on to the host rule.
    if (SchemeIs(from, "https") && !SchemeIs(to, "https"))
        return false;
    return !carriesSecrets || ServiceHosts::IsServiceHost(to.host());
}

QString RequestRules::UnsafeHeader(const QMap<QString, QString> &headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (EndsLine(it.key()) || EndsLine(it.value()))
            return it.key().simplified();
    }
    return QString();
}

bool RequestRules::HeadersAreSafe(const QMap<QString, QString> &headers)
{
    const QString unsafe = UnsafeHeader(headers);
    if (unsafe.isEmpty())
        return true;
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "RequestHttps refused: header %s holds a line break",
                                 unsafe.toUtf8().constData());
    return false;
}

bool RequestRules::BodyIsWhole(const QNetworkReply *reply)
{
    // Codes below 200 are the transport's; above are answers of the server.
    const int error = reply->error();
    // A 404 is Qt error 203, and its body still counts as whole. A connection closed early is
    // error 2: its body may be cut short although a status already arrived.
    const bool transportFailed = error > QNetworkReply::NoError && error < 200;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !transportFailed
           && reply->isFinished();
}

QString RequestRules::LoggedUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

void RequestRules::LogFailedReply(const QNetworkReply *reply)
{
    const QString address = LoggedUrl(reply->url());
    QString reason = reply->errorString();
    // Qt's error text often quotes the full address, which would put the query back into the log.
    reason.replace(reply->url().toString(), address);
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "url is %s, status %d, error is %d: %s",
                                 qPrintable(address),
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                 int(reply->error()),
                                 qPrintable(reason));
}

void RequestRules::GuardRedirects(QNetworkReply *reply, bool carriesSecrets)
{
    // Qt waits for redirectAllowed only under its user-verified redirect policy, so the request
    // has to be sent with that one. The reply is also the connection's context, so the handler
    // goes when the reply does.
    QObject::connect(
        reply, &QNetworkReply::redirected, reply, [reply, carriesSecrets](const QUrl &target) {
            if (AllowRedirect(reply->url(), target, carriesSecrets))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
}

bool RequestRules::AsksSecurityCheck(const QByteArray &body, QString *url)
{
    QJsonObject reply;
    if (!FailureObject(body, &reply))
        return false;
    // The code may stand under either key; a missing one reads as 0 and doesn't match.
    if (reply.value(QStringLiteral("code")).toInt() != 911
        && reply.value(QStringLiteral("errcode")).toInt() != 911) {
        return false;
    }
    *url = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString();
    return true;
}

bool RequestRules::EndsSignIn(const QByteArray &body, Logout *logout)
{
    QJsonObject reply;
    if (!FailureObject(body, &reply))
        return false;
    // Filled in for any failure object, so the caller can read the error even when the result is
    // false. A body that isn't one leaves logout untouched.
    logout->errNo = reply.value(QStringLiteral("errno")).toInt();
    logout->errNoLong = reply.value(QStringLiteral("errNo")).toInt();
    logout->error = reply.contains(QStringLiteral("error"))
                        ? reply.value(QStringLiteral("error")).toString()
                        : reply.value(QStringLiteral("error_msg")).toString();
    // Number and text must both match: errno 99 with some other message doesn't end the sign-in.
    return (logout->errNo == 99 || logout->errNoLong == 990001)
           && logout->error.contains(QStringLiteral("重新登录"));
}
