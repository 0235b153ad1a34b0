/*
 * Turns reply bytes into a JSON object and reads single fields from it with fixed fallbacks.
 */
#include "ReplyFields.h"

#include <QJsonDocument>

bool ReplyFields::Parse(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
    // *object keeps its former content on this path.
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = doc.object();
    return true;
}

QString ReplyFields::Text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

bool ReplyFields::IsTrue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() != 0;
}

qint64 ReplyFields::Size(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    // " 42 " gives 42; "12.5" is no whole number and gives 0.
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}
