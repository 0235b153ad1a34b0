#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

// Entries of the message server's list, as a query's answer carries them.
namespace FakeMessages {
// A message of the given inner type, with the inner fields given.
QJsonObject Entry(const QJsonValue &type, const QJsonObject &inner = {});
// Type 138 with the user's new picture.
QJsonObject Face(const QString &url);
// Type 138 with a membership level (number or text) and expiry.
QJsonObject Vip(const QJsonValue &mark, const QJsonValue &expire);
// The answer's text: {"code":code,"data":{"list":[...]}}.
QByteArray List(const QList<QJsonObject> &entries, int code = 0);
} // namespace FakeMessages
