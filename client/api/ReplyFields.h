#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading the service's JSON replies the same way everywhere: a field of the
// wrong type reads as empty, false or 0 instead of as something else.
namespace ReplyFields {
// False when the bytes are not JSON; a JSON array gives an empty object.
bool Parse(const QByteArray &reply, QJsonObject *object);
QString Text(const QJsonObject &object, const QString &key);
// true, or a number other than 0; text never counts as true.
bool IsTrue(const QJsonValue &value);
// A number, or a decimal text; anything else is 0.
qint64 Size(const QJsonValue &value);
} // namespace ReplyFields
