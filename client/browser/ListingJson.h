#pragma once

#include "client/records/LabelInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// How the listing parsers read a reply: with Qt's JSON conversions, so that a
// missing key or a value of another type reads as an empty text or 0 and is
// never an error.
namespace ListingJson {
QString Text(const QJsonObject &object, const char *key);
int Int(const QJsonObject &object, const char *key);
// A decimal text read as a number.
int TextInt(const QJsonObject &object, const char *key);
qint64 TextSize(const QJsonObject &object, const char *key);
// A number, cut to its whole part.
int Truncated(const QJsonObject &object, const char *key);
// A number at 64-bit width, as for times and sizes.
qint64 Wide(const QJsonObject &object, const char *key);
// An id given as text, or as a number when the text is empty.
QString IdText(const QJsonObject &object, const char *key);
// A name without its line breaks.
QString Name(const QJsonObject &object, const char *key);
// The labels of an item ("fl"); the two default labels count as default
// whatever the reply says.
QList<LabelInfo> Labels(const QJsonObject &item);
} // namespace ListingJson

// The text of url from its last "?" on; the whole text when it has none.
QString QueryPartOfUrl(QString url);
