/*
 * Builds the JSON text a query is answered with, from the inside out: Face and Vip shape the inner
 * fields, Entry adds the type and the outer wrapper, and List joins the entries into one answer.
 */
#include "FakeMessages.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject FakeMessages::Entry(const QJsonValue &type, const QJsonObject &inner)
{
    QJsonObject data = inner;
    // Inserted last, so the given type replaces a "t" already present in the inner fields.
    data.insert(QStringLiteral("t"), type);
    return {{QStringLiteral("t"), 599999}, {QStringLiteral("data"), data}};
}

QJsonObject FakeMessages::Face(const QString &url)
{
    return Entry(138, {{QStringLiteral("face_l"), url}, {QStringLiteral("data"), QJsonObject()}});
}

QJsonObject FakeMessages::Vip(const QJsonValue &mark, const QJsonValue &expire)
{
    const QJsonObject vip{{QStringLiteral("mark"), mark}, {QStringLiteral("expire"), expire}};
    // Seen from the finished entry, the level sits at data.data.vip_info.vip[0].mark.
    const QJsonObject vipInfo{{QStringLiteral("vip"), QJsonArray{vip}}};
    return Entry(138,
                 {{QStringLiteral("data"), QJsonObject{{QStringLiteral("vip_info"), vipInfo}}}});
}

QByteArray FakeMessages::List(const QList<QJsonObject> &entries, int code)
{
    QJsonArray list;
    for (const QJsonObject &entry : entries)
        list.append(entry);
    const QJsonObject answer{{QStringLiteral("code"), code},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("list"), list}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}
