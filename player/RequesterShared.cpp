/*
 * Holds the steps that the Requester's operations have in common. An operation takes the login
 * from CurrentLogin, builds address, headers and body from it, and passes the reply through
 * ParseObject before StateIsTrue and Text look into it. The login source is the only shared state
 * and has no lock, so it must be set before requests run.
 */
#include "RequesterShared.h"

#include "DataCenter.h"
#include "common/ServiceHosts.h"

#include <QJsonDocument>
#include <QUrl>

namespace player::RequesterShared {

namespace {
std::function<Login()> s_loginSource;
} // namespace

void SetLoginSource(std::function<Login()> source)
{
    s_loginSource = std::move(source);
}

Login CurrentLogin()
{
    if (s_loginSource)
        return s_loginSource();
    Login login;
    DataCenter::GetInstance()->GetLoginInfo(&login.headers, &login.userId);
    return login;
}

QString ApiUrl(const QString &path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, path);
}

QString Query(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray Form(const QStringList &namesAndValues)
{
    QByteArray body;
    // Steps through pairs; a last name without a value is dropped, so "id", "7", "x" gives id=7.
    // Names are written unencoded and must not contain reserved characters.
    for (int i = 0; i + 1 < namesAndValues.size(); i += 2) {
        if (!body.isEmpty())
            body += '&';
        body += namesAndValues.at(i).toUtf8() + '='
                + QUrl::toPercentEncoding(namesAndValues.at(i + 1));
    }
    return body;
}

QMap<QString, QString> FormHeaders(const Login &login)
{
    QMap<QString, QString> headers = login.headers;
    // Works on a copy, so the login keeps its own headers; insert replaces an entry of the same
    // name.
    headers.insert(QStringLiteral("Content-Type"),
                   QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
    return headers;
}

bool ParseObject(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

bool StateIsTrue(const QJsonObject &reply)
{
    // Only a JSON true counts: a missing "state", the number 1 or the text "true" all give false.
    return reply.value(QStringLiteral("state")).toBool();
}

QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace player::RequesterShared
