/*
 * Reads and changes the shortcut list through a single service address. GetShortcutList sends a
 * GET; adding, deleting, moving to the top and sorting post an "op" field with the ids through
 * PostShortcutChange. All replies are judged by ChangeSucceeded with "error" as the message key,
 * so the five methods report failures alike.
 */
#include "Requester.h"
#include "RequesterHelpers.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

namespace {
const QString kErrorKey = QStringLiteral("error");

QString ShortcutUrl()
{
    return ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/category/shortcut"));
}

bool PostShortcutChange(const QList<QPair<QString, QString>> &fields, QString *error)
{
    QByteArray reply;
    const int result = RequesterHelpers::Post(ShortcutUrl(), Requester::FormText(fields), &reply);
    return RequesterHelpers::ChangeSucceeded(result, reply, kErrorKey, error);
}

ShortcutInfo ShortcutFrom(const QJsonObject &item)
{
    ShortcutInfo info;
    info.name = item.value(QStringLiteral("file_name")).toString();
    info.id = item.value(QStringLiteral("file_id")).toString();
    // The service sends the key as text; anything else reads as 0.
    info.sort = item.value(QStringLiteral("sort")).toString().toDouble();
    return info;
}
} // namespace

bool Requester::GetShortcutList(QList<ShortcutInfo> *list, QString *error)
{
    QByteArray reply;
    const int result = RequesterHelpers::Get(ShortcutUrl(), &reply);
    if (!RequesterHelpers::ChangeSucceeded(result, reply, kErrorKey, error))
        return false;
    QJsonObject object;
    // Parsed a second time because ChangeSucceeded does not hand out its object; this cannot fail,
    // as it accepted the same bytes.
    RequesterHelpers::ParseObject(reply, &object);
    const QJsonValue data = object.value(QStringLiteral("data"));
    const QJsonValue items = data.toObject().value(QStringLiteral("list"));
    // A successful reply without a "list" array counts as an empty list, not as an error.
    if (!data.isObject() || !items.isArray())
        return true;
    // Entries are appended, so a caller that wants only the current ones passes an empty list.
    for (const QJsonValue &item : items.toArray())
        list->append(ShortcutFrom(item.toObject()));
    return true;
}

// Several ids share one field, as "12,34". An empty list is not caught here and is still posted.
bool Requester::AddShortcut(QStringList ids, QString *error)
{
    return PostShortcutChange({{QStringLiteral("file_id"), ids.join(QLatin1Char(','))},
                               {QStringLiteral("op"), QStringLiteral("add")}},
                              error);
}

bool Requester::DeleteShortcut(QStringList ids, QString *error)
{
    return PostShortcutChange({{QStringLiteral("file_id"), ids.join(QLatin1Char(','))},
                               {QStringLiteral("op"), QStringLiteral("delete")}},
                              error);
}

bool Requester::SetShortcutTop(QString id, QString *error)
{
    return PostShortcutChange(
        {{QStringLiteral("file_id"), id}, {QStringLiteral("op"), QStringLiteral("top")}}, error);
}

bool Requester::SortShortcut(QString id, double sort, QString *error)
{
    // Fixed point with six decimals, as the service reads the key.
    return PostShortcutChange({{QStringLiteral("file_id"), id},
                               {QStringLiteral("op"), QStringLiteral("sort")},
                               {QStringLiteral("sort"), QString::asprintf("%lf", sort)}},
                              error);
}
