/*
 * Turns reply text into a JSON object, writing the output only on success.
 */
#include "OfflineReply.h"

#include <QJsonDocument>
#include <QJsonParseError>

bool OfflineReply::ParseObject(const QByteArray &text, QJsonObject *object, QString &error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return false;
    }
    // A valid text such as "[1]" parses without error but holds an array, so it fails here with no
    // message.
    if (!doc.isObject())
        return false;
    *object = doc.object();
    return true;
}
