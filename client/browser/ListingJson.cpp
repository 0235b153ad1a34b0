/*
 * Turns the fields of a JSON reply into plain values, with the readers built on one lookup that
 * yields an undefined value for a missing key. Labels() uses them to build records from an item's
 * array, and QueryPartOfUrl() works on its own on plain text.
 */
#include "ListingJson.h"

#include "common/JsonNumbers.h"

#include <QJsonArray>

namespace {
QJsonValue Value(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}
} // namespace

QString ListingJson::Text(const QJsonObject &object, const char *key)
{
    return Value(object, key).toString();
}

int ListingJson::Int(const QJsonObject &object, const char *key)
{
    // A number with a fraction reads as 0 here, and so does a number sent as text, such as "3";
    // TextInt() reads the latter.
    return Value(object, key).toInt();
}

int ListingJson::TextInt(const QJsonObject &object, const char *key)
{
    return Text(object, key).toInt();
}

qint64 ListingJson::TextSize(const QJsonObject &object, const char *key)
{
    // 64 bits are needed for sizes: "5000000000" would overflow in TextInt() and read as 0.
    return Text(object, key).toLongLong();
}

int ListingJson::Truncated(const QJsonObject &object, const char *key)
{
    return JsonNumbers::ToInt(Value(object, key).toDouble());
}

qint64 ListingJson::Wide(const QJsonObject &object, const char *key)
{
    return JsonNumbers::ToInt64(Value(object, key).toDouble());
}

QString ListingJson::IdText(const QJsonObject &object, const char *key)
{
    const QString text = Text(object, key);
    // 123 and "123" both give "123", but a missing key gives "0", so callers can't detect it by an
    // empty text.
    return text.isEmpty() ? QString::number(Wide(object, key)) : text;
}

QString ListingJson::Name(const QJsonObject &object, const char *key)
{
    QString name = Text(object, key);
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    return name;
}

QList<LabelInfo> ListingJson::Labels(const QJsonObject &item)
{
    QList<LabelInfo> labels;
    for (const QJsonValue &value : Value(item, "fl").toArray()) {
        const QJsonObject object = value.toObject();
        LabelInfo label;
        label.id = Text(object, "id");
        label.name = Text(object, "name");
        label.color = Text(object, "color");
        label.is_default = Int(object, "is_default");
        if (label.name == QStringLiteral("工作") || label.name == QStringLiteral("个人"))
            label.is_default = 1;
        labels.append(label);
    }
    return labels;
}

QString QueryPartOfUrl(QString url)
{
    const int mark = url.lastIndexOf(QLatin1Char('?'));
    // The mark itself is kept: "a?b?c=1" gives "?c=1".
    return mark < 0 ? url : url.mid(mark);
}
