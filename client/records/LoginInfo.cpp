/*
 * Converts the sign-in record to and from a JSON object holding "uid" and a nested "cookie"
 * object; passwdReset is not written.
 */
#include "LoginInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

bool LoginInfo::FromJson(QString json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // A parse error leaves the record untouched, but from here on even a false result may have
    // changed it. JSON that is no object reads as an empty one, so userId ends up empty.
    const QJsonObject object = doc.object();
    userId = object.value(QStringLiteral("uid")).toString();
    const QJsonObject cookieObject = object.value(QStringLiteral("cookie")).toObject();
    for (auto it = cookieObject.begin(); it != cookieObject.end(); ++it)
        cookies.insert(it.key(), it.value().toString());
    return !userId.isEmpty() && !cookies.isEmpty();
}

QString LoginInfo::ToJson() const
{
    QJsonObject cookieObject;
    for (auto it = cookies.begin(); it != cookies.end(); ++it)
        cookieObject.insert(it.key(), it.value());
    QJsonObject object;
    object.insert(QStringLiteral("uid"), userId);
    object.insert(QStringLiteral("cookie"), cookieObject);
    return QString::fromUtf8(QJsonDocument(object).toJson());
}
