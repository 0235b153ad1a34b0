// Requester: the watch history of videos.
#include "CFileNode.h"
#include "CRequestHttps.h"
#include "Requester.h"
#include "RequesterShared.h"
#include "common/JsonNumbers.h"

#include <QJsonArray>

namespace player {

using namespace RequesterShared;

namespace {
// Turns one record of the history list into a new node that the caller must delete. Fields that
// are missing or of another type become empty texts, zero or false instead of failing the record.
CFileNode *ReadRecord(const QJsonObject &record)
{
    auto *node = new CFileNode;
    node->SetHistoryId(Text(record, "id"));
    node->SetName(Text(record, "file_name"));
    node->SetPickCode(Text(record, "pick_code"));
    node->SetSha1(Text(record, "sha1"));
    node->SetId(Text(record, "file_id"));
    node->SetDefinition(record.value(QStringLiteral("vdi")).toInt());
    // A negative position is raised to 0, so the node never holds one before the start.
    const int current = qMax(0, record.value(QStringLiteral("current_time")).toInt());
    // Read as a double because QJsonValue::toInt gives 0 for a number with a fraction: a length of
    // 61.5 would be lost before the conversion.
    const int playLong = JsonNumbers::ToInt(record.value(QStringLiteral("play_long")).toDouble());
    node->SetLastPosition(current);
    node->SetPlayLong(playLong);
    // A record counts as watched to the end when its position equals its length, as 300 of 300
    // does; at 299 the service's own flag decides.
    node->SetPlayedEnd(playLong == current || record.value(QStringLiteral("played_end")).toBool());
    return node;
}

// Does no encoding itself, so callers pass free values through Query before they put them into the
// query text.
QString HistoryUrl(const QString &query)
{
    return ApiUrl(QStringLiteral("/pc/history?") + query);
}
} // namespace

// Reports the position, and whether the end was reached, as a GET whose data all sits in the
// query. The reply body is not read: 0 says that the service answered, not that it accepted the
// change.
int Requester::UpdatePlayHistory(const QString &pickCode, int time, bool watchEnd)
{
    if (time < 0)
        return 0;
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    return http.RequestMultipart(
        HistoryUrl(
            QStringLiteral("user_id=%1&action=update&category=1&time=%2&watch_end=%3"
                           "&pick_code=%4")
                .arg(Query(login.userId))
                .arg(time)
                .arg(watchEnd ? QStringLiteral("true") : QStringLiteral("false"), Query(pickCode))),
        0,
        login.headers,
        QByteArray(),
        &reply,
        nullptr);
}

// Reads the stored position of one video. A refusal by the service also returns 0, so the caller
// recognises a missing position by the values it preset, not by the result.
int Requester::GetPlayHistory(const QString &pickCode, int *time, bool *watchEnd)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    // Both values go in through one arg call, which substitutes in a single pass, so a percent
    // escape in the user id is not mistaken for the second place marker.
    const int result
        = http.RequestMultipart(HistoryUrl(QStringLiteral("user_id=%1&action=get_one&pick_code=%2")
                                               .arg(Query(login.userId), Query(pickCode))),
                                0,
                                login.headers,
                                QByteArray(),
                                &reply,
                                nullptr);
    QJsonObject object;
    if (result != 0 || !ParseObject(reply, &object) || !StateIsTrue(object))
        return result;
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    const QJsonValue position = data.value(QStringLiteral("time"));
    // Only a JSON null keeps the caller's value. A missing key is undefined rather than null, so
    // it sets -1, as does a time sent as text such as "120".
    if (!position.isNull())
        *time = position.isDouble() ? position.toInt() : -1;
    const QJsonValue ended = data.value(QStringLiteral("watch_end"));
    // The same distinction holds here: null keeps the preset, while a missing key reads as false.
    if (!ended.isNull())
        *watchEnd = ended.toBool();
    return result;
}

int Requester::GetPlayHistoryList(QList<CFileNode *> *list)
{
    const Login login = CurrentLogin();
    if (login.headers.isEmpty())
        return -1;
    QByteArray reply;
    CRequestHttps http;
    const int result = http.RequestMultipart(
        ApiUrl(QStringLiteral("/pc/history/list?type=3&offset=0&limit=%1").arg(kHistoryListLimit)),
        0,
        login.headers,
        QByteArray(),
        &reply,
        nullptr);
    QJsonObject object;
    // A refused or unreadable reply returns the request's own result, so 0 can come back with
    // nothing appended.
    if (result < 0 || !ParseObject(reply, &object) || !StateIsTrue(object))
        return result;
    const QJsonArray records
        = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
    // The list is not cleared first: new nodes follow whatever it already holds, in the order of
    // the reply.
    for (const QJsonValue &record : records)
        list->append(ReadRecord(record.toObject()));
    return result;
}

// The result is the HTTP client's alone; the reply is received but not examined, so a refusal does
// not show.
int Requester::DeletePlayHistory(const QString &id)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    return http.RequestMultipart(
        ApiUrl("/pc/history/delete"), 1, FormHeaders(login), Form({"id", id}), &reply, nullptr);
}

int Requester::ClearPlayHistory()
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    // Sends the same "type" value, 3, that GetPlayHistoryList asks for.
    return http.RequestMultipart(
        ApiUrl("/pc/history/clean"), 1, FormHeaders(login), Form({"type", "3"}), &reply, nullptr);
}

} // namespace player
