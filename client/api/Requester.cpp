#include "Requester.h"

#include "CRequestHttps.h"
#include "client/core/DataCenter.h"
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

int Requester::Send(const ApiCall &call,
                    QByteArray *reply,
                    QString *messageKey,
                    QList<QNetworkCookie> *cookies)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    HttpRequestInfo info;
    info.url = call.url;
    info.method = call.method;
    info.headers = login.cookies;
    info.body = call.body;
    info.out = reply;
    info.encodeBodyAsData = call.encodeBodyAsData;
    info.rewriteUrl = call.rewriteUrl;
    info.ecAllowed = call.ecAllowed;
    info.useTimeout = call.useTimeout;
    CRequestHttps http;
    const int result = http.Request(info);
    if (messageKey)
        *messageKey = http.GetMessageKey();
    if (cookies)
        *cookies = http.GetCookies();
    return result;
}

QString Requester::FormText(const QList<QPair<QString, QString>> &fields)
{
    QStringList pairs;
    for (const auto &field : fields) {
        pairs.append(field.first + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(field.second)));
    }
    return pairs.join(QLatin1Char('&'));
}
