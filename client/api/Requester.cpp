/*
 * Carries out one HTTP exchange per ApiCall and supplies helpers for form bodies and "state"
 * replies. Send merges the headers and creates the CRequestHttps, Exchange ties it to the abort
 * handle, and SendBare or SendWithRules copies the call into the matching request type. The client
 * lives on Send's stack, so concurrent calls do not share one.
 */
#include "Requester.h"

#include "AbortHandle.h"
#include "CRequestHttps.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "common/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

Requester *Requester::GetInstance()
{
    static Requester *instance = new Requester;
    return instance;
}

Requester::Requester() = default;

int Requester::ParseStateReply(QByteArray reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject())
        return -1;
    const QJsonObject object = doc.object();
    if (object.value(QStringLiteral("state")).toBool())
        return 1;
    Logger::GetInstance()->Write(
        LOG_INFO,
        "parse failed! error is %s",
        object.value(QStringLiteral("error")).toString().toUtf8().constData());
    return -1;
}

namespace {
int SendBare(const Requester::ApiCall &call,
             const QMap<QString, QString> &headers,
             QByteArray *reply,
             CRequestHttps *http)
{
    // This request takes no encoding, address-rewriting, time-out or credential switches, so
    // setting those on a bare call changes nothing.
    MultipartRequestInfo info;
    info.url = call.url;
    info.method = call.method;
    info.headers = headers;
    info.body = call.body;
    info.out = reply;
    info.parts = call.parts;
    info.maxReplyBytes = call.maxReplyBytes;
    return http->RequestMultipart(info);
}

int SendWithRules(const Requester::ApiCall &call,
                  const QMap<QString, QString> &headers,
                  QByteArray *reply,
                  CRequestHttps *http)
{
    // The call's parts are not passed on here; they count only when bare is set.
    HttpRequestInfo info;
    info.url = call.url;
    info.method = call.method;
    info.headers = headers;
    info.body = call.body;
    info.out = reply;
    info.encodeBodyAsData = call.encodeBodyAsData;
    info.rewriteUrl = call.rewriteUrl;
    info.ecAllowed = call.ecAllowed;
    info.useTimeout = call.useTimeout;
    info.maxReplyBytes = call.maxReplyBytes;
    info.carriesCredentials = call.carriesCredentials;
    return http->Request(info);
}
} // namespace

int Requester::Exchange(const ApiCall &call,
                        const QMap<QString, QString> &headers,
                        QByteArray *reply,
                        CRequestHttps *http)
{
    // When the handle refuses to attach, nothing is sent and the result is 1, the same as for an
    // exchange ended midway.
    if (call.abort && !call.abort->Attach(http))
        return 1;
    const int result = call.bare ? SendBare(call, headers, reply, http)
                                 : SendWithRules(call, headers, reply, http);
    // The handle must let go before Send returns, because http is destroyed there and an abort
    // from another thread would reach a dead object.
    if (call.abort)
        call.abort->Detach();
    return result;
}

int Requester::Send(const ApiCall &call,
                    QByteArray *reply,
                    QString *messageKey,
                    QList<QNetworkCookie> *cookies)
{
    QMap<QString, QString> headers;
    if (call.signedIn) {
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        headers = login.cookies;
    }
    // Inserted after the login's headers so that the call's own value wins. Keys are compared
    // case-sensitively, so a different spelling adds a second entry.
    for (auto it = call.headers.cbegin(); it != call.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    CRequestHttps http;
    const int result = Exchange(call, headers, reply, &http);
    // Read whatever the result was, and before http goes out of scope.
    if (messageKey)
        *messageKey = http.GetMessageKey();
    if (cookies)
        *cookies = http.GetCookies();
    return result;
}

bool Requester::PublicGet(const QString &url, QByteArray *reply, qint64 maxReplyBytes)
{
    ApiCall call;
    call.url = url;
    call.signedIn = false;
    call.ecAllowed = false;
    call.maxReplyBytes = maxReplyBytes;
    return Send(call, reply) == 0;
}

QString Requester::FormText(const QList<QPair<QString, QString>> &fields)
{
    QStringList pairs;
    for (const auto &field : fields) {
        // Only values are encoded, "a+b&c" becoming "a%2Bb%26c"; the names go in as they are and
        // must need no encoding.
        pairs.append(field.first + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(field.second)));
    }
    return pairs.join(QLatin1Char('&'));
}
