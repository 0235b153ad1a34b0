#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Replies of the offline-task host.
namespace OfflineReply {
// The object of a JSON text; false with the parser's message when it is no
// JSON, false with the message left alone when it is no object.
bool ParseObject(const QByteArray &text, QJsonObject *object, QString &error);
} // namespace OfflineReply
