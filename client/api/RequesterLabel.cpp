/*
 * Lists, searches, adds, edits and deletes labels through the service's label addresses. The two
 * reading methods share FetchLabels for the request and ParseLabelList for the reply; adding has
 * its own parser, while editing and deleting only judge the reply through ChangeSucceeded. Labels
 * from a reply are appended to the caller's list, which is not cleared here, so a reused list
 * keeps its old entries.
 */
#include "Requester.h"
#include "RequesterHelpers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

namespace {
const QString kMessageKey = QStringLiteral("message");
// The search asks for fewer labels than the list: its result fits a pop-up.
constexpr int kLabelListLimit = 1000;
constexpr int kLabelSearchLimit = 30;

QString LabelUrl(const char *path)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/label/") + path);
}

// The match is exact. LabelFrom uses it to force the default mark, ParseAddLabels to drop the
// color.
bool IsDefaultName(const QString &name)
{
    return name == QStringLiteral("工作") || name == QStringLiteral("个人");
}

// A label of a reply; default names are always default labels.
LabelInfo LabelFrom(const QJsonObject &item)
{
    LabelInfo info;
    info.id = item.value(QStringLiteral("id")).toString();
    info.name = item.value(QStringLiteral("name")).toString();
    info.color = item.value(QStringLiteral("color")).toString();
    // Read as a JSON number, so the text "1" would give 0. The name test below can raise the mark
    // to 1 but does not clear one the service has set.
    info.is_default = item.value(QStringLiteral("is_default")).toInt();
    if (IsDefaultName(info.name))
        info.is_default = 1;
    return info;
}

// operation serves only to name the calling method in the log.
bool FetchLabels(const char *operation, const QString &url, QByteArray *reply)
{
    const int result = RequesterHelpers::Get(url, reply);
    if (result == 0)
        return true;
    Logger::GetInstance()->Write(
        LOG_ERROR, "Requester::%s request failed, error is %s!", operation, reply->constData());
    return false;
}
} // namespace

bool Requester::GetLabelList(QList<LabelInfo> *list)
{
    QByteArray reply;
    // Asks for a single page, newest first: of 1001 labels the oldest would be left out.
    const QString url
        = LabelUrl("list")
          + QStringLiteral("?sort=create_time&order=desc&offset=0&limit=%1").arg(kLabelListLimit);
    return FetchLabels("GetLabelList", url, &reply) && ParseLabelList(reply, list) == 1;
}

bool Requester::SearchLabel(QList<LabelInfo> *list, QString keyword)
{
    QByteArray reply;
    // arg() works on the last literal alone. Run over the whole address, it could take part of the
    // encoded keyword for its marker: the "%1" in an encoded byte such as "%1F" would be replaced
    // by the limit.
    const QString url = LabelUrl("list") + QStringLiteral("?keyword=")
                        + RequesterHelpers::QueryValue(keyword)
                        + QStringLiteral("&limit=%1").arg(kLabelSearchLimit);
    return FetchLabels("SearchLabel", url, &reply) && ParseLabelList(reply, list) == 1;
}

bool Requester::AddLabel(QStringList entries, QList<LabelInfo> *list, QString *error)
{
    // Nothing to add counts as success; no request is sent, and *list and *error stay as they are.
    if (entries.isEmpty())
        return true;
    QList<QPair<QString, QString>> fields;
    // Each entry becomes a field of its own under the same key: two entries give two "name[]"
    // fields, which a map could not hold.
    for (const QString &entry : qAsConst(entries))
        fields.append({QStringLiteral("name[]"), entry});
    QByteArray reply;
    if (RequesterHelpers::Post(LabelUrl("add_multi"), FormText(fields), &reply) != 0) {
        *error = QStringLiteral("网络异常");
        Logger::GetInstance()->Write(LOG_DEBUG, "AddLabel failed!");
        return false;
    }
    return ParseAddLabels(reply, list, error) > 0;
}

bool Requester::EditLabel(QString id, QString name, QString color, QString *error)
{
    // Returns without a request and leaves *error unchanged, so the caller has no message in this
    // case. An empty color is not checked and is sent as it is.
    if (id.isEmpty() || name.isEmpty())
        return false;
    QByteArray reply;
    const int result = RequesterHelpers::Post(LabelUrl("edit"),
                                              FormText({{QStringLiteral("id"), id},
                                                        {QStringLiteral("name"), name},
                                                        {QStringLiteral("color"), color}}),
                                              &reply);
    return RequesterHelpers::ChangeSucceeded(result, reply, kMessageKey, error);
}

bool Requester::DeleteLabel(QString id, QString *error)
{
    // As in EditLabel, the missing id is refused before the request and sets no message.
    if (id.isEmpty())
        return false;
    QByteArray reply;
    const int result = RequesterHelpers::Post(
        LabelUrl("delete"), FormText({{QStringLiteral("id"), id}}), &reply);
    return RequesterHelpers::ChangeSucceeded(result, reply, kMessageKey, error);
}

int Requester::ParseLabelList(QByteArray reply, QList<LabelInfo> *list)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseObject(reply, &object))
        return -1;
    if (!RequesterHelpers::StateIsTrue(object)) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "parse failed! error is %s",
                                     object.value(kMessageKey).toString().toUtf8().constData());
        return -1;
    }
    // toObject() and toArray() give empty values for a missing key or a wrong type, so a reply
    // without this list counts as success with no labels.
    const QJsonArray items
        = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
    for (const QJsonValue &item : items)
        list->append(LabelFrom(item.toObject()));
    return 1;
}

int Requester::ParseAddLabels(QByteArray reply, QList<LabelInfo> *list, QString *error)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseObject(reply, &object))
        return -1;
    if (!RequesterHelpers::StateIsTrue(object)) {
        *error = object.value(kMessageKey).toString();
        return -1;
    }
    // "data" is the array itself here, not an object with a "list" as in ParseLabelList.
    for (const QJsonValue &item : object.value(QStringLiteral("data")).toArray()) {
        LabelInfo info = LabelFrom(item.toObject());
        // Default names lose the color the service sent; ParseLabelList keeps it for the same
        // names.
        if (IsDefaultName(info.name))
            info.color.clear();
        list->append(info);
    }
    return 1;
}
