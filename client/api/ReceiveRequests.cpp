/*
 * Reads another user's share from the API host into a ShareSnapInfo or a CDirNode with children,
 * and posts the request that saves chosen files. FetchShareDetail, FetchSharePage and PostReceive
 * build an ApiCall, send it through Requester::Send and hand the reply bytes to their Parse
 * counterparts, which do no network work themselves. Nothing is kept between calls: results go to
 * the caller's pointers, which are used without a null check and so must be valid.
 */
#include "ReceiveRequests.h"

#include "Requester.h"
#include "RequesterHelpers.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <memory>

namespace {
// A missing key or a value of another type gives an empty object, so a nested read such as data,
// userinfo, user_id needs no check at each level.
QJsonObject Object(const QJsonObject &parent, const char *key)
{
    return parent.value(QLatin1String(key)).toObject();
}

QString Text(const QJsonObject &object, const char *key)
{
    // Numbers are not converted: "user_id": 12 reads as empty, "user_id": "12" as 12.
    return object.value(QLatin1String(key)).toString();
}

// A number, or a number written as text: the service sends "fc" and "fs"
// as text, but a number must not turn a file into a folder.
qint64 Number(const QJsonObject &object, const char *key)
{
    return RequesterHelpers::Size(object.value(QLatin1String(key)));
}

// A number or a numeric text, bounded to int.
int BoundedInt(const QJsonObject &object, const char *key)
{
    const qint64 value = Number(object, key);
    // Clamped before the cast, so that 3000000000 becomes 2147483647 and does not wrap to a
    // negative number.
    return int(qBound<qint64>(INT_MIN, value, INT_MAX));
}

// A JSON number only; text counts 0.
int Int(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? JsonNumbers::ToInt(value.toDouble()) : 0;
}
} // namespace

bool ReceiveRequests::FetchShareDetail(const QString &shareCode,
                                       const QString &receiveCode,
                                       ShareSnapInfo *info,
                                       int *errorCode,
                                       QString *errorText)
{
    using RequesterHelpers::QueryValue;
    Requester::ApiCall call;
    // limit=1 keeps the file list short, since ParseShareDetail does not read it. The placeholders
    // are filled from the lowest number up: %2 takes the share code, %3 the access code.
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/share/snap?"))
               + QStringLiteral("share_code=%2&offset=0&limit=1&receive_code=%3&cid=")
                     .arg(QueryValue(shareCode), QueryValue(receiveCode));
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result == 0 && ParseShareDetail(reply, info, errorCode, errorText))
        return true;
    // Failed exchanges and refused or unreadable replies both end here; a logged 0 means that the
    // exchange worked but the reply was not accepted.
    Logger::GetInstance()->Write(LOG_DEBUG, "get share detail failed:%d!", result);
    return false;
}

bool ReceiveRequests::ParseShareDetail(const QByteArray &reply,
                                       ShareSnapInfo *info,
                                       int *errorCode,
                                       QString *errorText)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // *errorCode and *errorText are not written on this path, so the caller has to set both
    // beforehand to values that mean failure.
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonObject data = Object(root, "data");
    // Read whatever "state" says: a refusal still tells who shared and how
    // long the access code is.
    const QJsonObject user = Object(data, "userinfo");
    info->user_id = Text(user, "user_id");
    info->user_name = Text(user, "user_name");
    info->face = Text(user, "face");
    const QJsonObject share = Object(data, "shareinfo");
    info->recvcode_len = BoundedInt(share, "recvcode_len");
    info->receive_code = Text(share, "receive_code");
    info->have_vio_file = Number(share, "have_vio_file") == 1;
    info->can_global_appeal = Number(Object(data, "user_appeal"), "can_global_appeal") == 1;
    // Only a JSON true counts; the number 1 reads as false and takes the refusal path. On a
    // refusal the fields set in this block keep whatever *info held before.
    if (root.value(QStringLiteral("state")).toBool()) {
        info->share_title = Text(share, "share_title");
        info->share_state = BoundedInt(share, "share_state");
        info->forbid_reason = Text(share, "forbid_reason");
        info->expire_time = Number(share, "expire_time");
        info->snap_id = Text(share, "snap_id");
        return true;
    }
    *errorCode = BoundedInt(root, "errno");
    // An empty text would read as success to the callers: theirs stays.
    const QString error = Text(root, "error");
    if (!error.isEmpty())
        *errorText = error;
    Logger::GetInstance()->Write(LOG_INFO, "parse failed! error is %s", qPrintable(error));
    return false;
}

bool ReceiveRequests::FetchSharePage(const QString &shareCode,
                                     const QString &receiveCode,
                                     const QString &cid,
                                     int page,
                                     int pageSize,
                                     CDirNode *loaded)
{
    using RequesterHelpers::QueryValue;
    Requester::ApiCall call;
    // Pages count from 0: page 2 with a pageSize of 50 asks for offset=100.
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/share/snap?"))
               + QStringLiteral("share_code=%2&offset=%3&limit=%4&receive_code=%5&cid=%6")
                     .arg(QueryValue(shareCode))
                     .arg(page * pageSize)
                     .arg(pageSize)
                     .arg(QueryValue(receiveCode), QueryValue(cid));
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result == 0 && ParseSharePage(reply, cid, page, loaded))
        return true;
    Logger::GetInstance()->Write(LOG_DEBUG, "get share detail failed:%d!", result);
    return false;
}

bool ReceiveRequests::ParseSharePage(const QByteArray &reply,
                                     const QString &cid,
                                     int page,
                                     CDirNode *loaded)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("state")).toBool()) {
        Logger::GetInstance()->Write(
            LOG_INFO, "parse failed! error is %s", qPrintable(Text(root, "error")));
        return false;
    }
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    // Must precede the loop, because ParseShareFileItem takes each entry's parent id from
    // loaded->GetId().
    loaded->SetId(cid);
    loaded->SetTotalCount(Int(data, "count"));
    // An entry that is not an object reads as an empty one and is still added, without a name or
    // id.
    for (const QJsonValue &item : data.value(QStringLiteral("list")).toArray())
        ParseShareFileItem(item.toObject(), page, loaded);
    return true;
}

void ReceiveRequests::ParseShareFileItem(const QJsonObject &item, int page, CDirNode *loaded)
{
    // 0 marks a folder, any other value a file. Only a file gets the extension, hash, media and
    // picture fields.
    const bool isFolder = Number(item, "fc") == 0;
    std::unique_ptr<CNode> node;
    if (isFolder) {
        node = std::make_unique<CDirNode>();
    } else {
        auto file = std::make_unique<CFileNode>();
        file->SetFileExt(Text(item, "ico"));
        file->SetSha1(Text(item, "sha1"));
        // A play length marks media and def2 tells the kind: play_long 120 with def2 3 is a video,
        // with def2 0 an audio file; play_long 0 is neither. Both must be JSON numbers, since Int
        // reads the text "120" as 0.
        const int playLong = Int(item, "play_long");
        if (playLong != 0) {
            const int definition = Int(item, "def2");
            if (definition != 0) {
                file->SetVideo(true);
                file->SetDefinition(definition);
            } else {
                file->SetAudio(true);
            }
            file->SetPlayLong(playLong);
        }
        const QString thumb = Text(item, "thumb");
        const QString ico = Text(item, "ico");
        // The extension is compared case-sensitively. The media fields play no part in this test,
        // so a video with a thumb is marked as a picture too.
        if (!thumb.isEmpty() && ico != QLatin1String("raw") && ico != QLatin1String("svg")) {
            file->SetThumbUrl(thumb);
            file->SetPicture(true);
        }
        node = std::move(file);
    }
    node->SetName(Text(item, "fn"));
    node->SetId(Text(item, "fid"));
    node->SetParentId(loaded->GetId());
    node->SetType(isFolder ? 0 : 1);
    node->SetUpdateTime(Text(item, "uppt"));
    node->SetPage(page);
    node->SetSize(Number(item, "fs"));
    // AddChild gets a borrowed pointer: node keeps ownership and deletes the object when this
    // function returns.
    loaded->AddChild(node.get());
}

bool ReceiveRequests::PostReceive(const QString &userId,
                                  const QString &shareCode,
                                  const QString &receiveCode,
                                  const QString &target,
                                  const QStringList &ids,
                                  QString *error)
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/share/receive"));
    call.method = 1;
    // The ids share one field: a and b go out as file_id=a%2Cb, because FormText encodes the comma
    // too. An empty list still sends the request, with an empty file_id.
    call.body = Requester::FormText({{QStringLiteral("user_id"), userId},
                                     {QStringLiteral("share_code"), shareCode},
                                     {QStringLiteral("cid"), target},
                                     {QStringLiteral("receive_code"), receiveCode},
                                     {QStringLiteral("file_id"), ids.join(QLatin1Char(','))}})
                    .toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "post receive failed:%d!", result);
        *error = QStringLiteral("网络异常，请刷新重试");
        return false;
    }
    return ParseReceiveReply(reply, error);
}

// Every false return leaves a non-empty *error that can be shown as it is; success does not touch
// it.
bool ReceiveRequests::ParseReceiveReply(const QByteArray &reply, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject()) {
        *error = QStringLiteral("解析接收接口失败！");
        return false;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    *error = object.value(QStringLiteral("error")).toString();
    Logger::GetInstance()->Write(LOG_INFO, "parse failed! error is %s", qPrintable(*error));
    // Filled in after the logging, so the log shows what the service really sent, even when that
    // was empty.
    if (error->isEmpty())
        *error = QStringLiteral("网络异常，请刷新重试");
    return false;
}
