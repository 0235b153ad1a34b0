// Requester: the transcoding state of videos and pushing them to transcoding.
#include "CRequestHttps.h"
#include "Requester.h"
#include "RequesterShared.h"
#include "common/JsonNumbers.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>

namespace player {

using namespace RequesterShared;

namespace {
// A change whose reply is read for its "state" only; false on any failure.
bool PostForState(const QString &path, const QByteArray &body)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    QJsonObject object;
    // The tests run left to right and stop at the first failure: the request must return 0, then
    // the reply must parse, and only then is its state read from the filled object.
    return http.RequestMultipart(ApiUrl(path), 1, FormHeaders(login), body, &reply, nullptr) == 0
           && ParseObject(reply, &object) && StateIsTrue(object);
}

// Ids come as texts or as 64-bit numbers.
QString IdText(const QJsonValue &value)
{
    // toString() gives an empty text for anything but a JSON string, so numbers take the second
    // path. Going through a 64-bit integer keeps the digits: 123456789012 stays as it is, where
    // printing the double directly would give 1.23457e+11.
    const QString text = value.toString();
    return text.isEmpty() && value.isDouble()
               ? QString::number(JsonNumbers::ToInt64(value.toDouble()))
               : text;
}
} // namespace

// Fills info only when the request returns 0 and the reply parses; otherwise info keeps what it
// held. The return value is the request's result alone. Fields absent from the reply become 0, and
// fileId is left to the caller.
int Requester::CheckTranscodeJob(const QString &sha1, TranscodeInfo *info)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    const int result = http.RequestMultipart(
        ServiceHosts::Url(ServiceHosts::kTranscode,
                          QStringLiteral("/api/1.0/pc/1.0/trans_code/check_transcode_job?sha1=")
                              + Query(sha1)),
        0,
        login.headers,
        QByteArray(),
        &reply,
        nullptr);
    QJsonObject object;
    if (result != 0 || !ParseObject(reply, &object))
        return result;
    info->result = object.value(QStringLiteral("result")).toInt();
    info->status = object.value(QStringLiteral("status")).toInt();
    info->priority = object.value(QStringLiteral("priority")).toInt();
    info->time = object.value(QStringLiteral("time")).toInt();
    info->count = object.value(QStringLiteral("count")).toInt();
    return result;
}

bool Requester::PushTranscode(const QString &pickCode)
{
    return PostForState(
        QStringLiteral("/pc/ufile/video_push"),
        Form({"user_id", CurrentLogin().userId, "op", "vip_push", "pickcode", pickCode}));
}

bool Requester::BatchPushTranscode(const QStringList &fileIds)
{
    // The ids travel as one field, "11" and "22" as "11,22", so an id must not contain a comma.
    return PostForState(
        QStringLiteral("/pc/video/batch_push"),
        Form({"user_id", CurrentLogin().userId, "file_ids", fileIds.join(QLatin1Char(','))}));
}

// Appends to ids instead of replacing its content, so one list can gather several folders. Without
// a readable reply whose state is 1, count and ids stay as they were.
int Requester::GetUntranscodedFiles(const QString &folderId, int *count, QStringList *ids)
{
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    const int result = http.RequestMultipart(ApiUrl("/pc/video/is_transcoded"),
                                             1,
                                             FormHeaders(login),
                                             Form({"user_id", login.userId, "fid", folderId}),
                                             &reply,
                                             nullptr);
    QJsonObject object;
    if (result < 0 || !ParseObject(reply, &object)
        || object.value(QStringLiteral("state")).toInt() != 1) {
        return result;
    }
    *count = object.value(QStringLiteral("count")).toInt();
    for (const QJsonValue &value : object.value(QStringLiteral("data")).toArray()) {
        const QString id = IdText(value);
        // Empty ids and ids already in the list are skipped, so the size of ids can differ from
        // count, which is the service's own number.
        if (!id.isEmpty() && !ids->contains(id))
            ids->append(id);
    }
    return result;
}

} // namespace player
