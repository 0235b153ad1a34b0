/*
 * Creates offline download tasks from links or a torrent, reads the quota and the unfinished
 * count, and deletes or clears tasks. Each request is split in two: one method builds and sends
 * it, and a parser that needs no network reads the reply. Task creation posts encoded JSON and
 * gets its answer in an encoded "data" member, so the message key passed to Send is needed again
 * for parsing. A torrent file goes through SampleInitUpload, whose form fields NormalUpload posts
 * with the file; the pick code and SHA-1 then set on the node are the kind of values
 * FetchTorrentInfo asks for.
 */
#include "OfflineRequests.h"

#include "HttpFormParts.h"
#include "Requester.h"
#include "RequesterHelpers.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {
// Shared by the steps from FetchTorrentCid to FetchTorrentInfo; NormalUpload also reports it when
// the local file cannot be opened.
const QString kBtNetworkError = QStringLiteral("网络异常, 创建BT任务失败！");
// Shared by DeleteTasks and ClearTasks for a request that Send could not complete.
const QString kListNetworkError = QStringLiteral("网络异常，删除失败！");
// Padding entries that some torrent makers insert to align files to piece boundaries.
// ParseTorrentInfo drops paths that begin with this text.
const QString kPadPrefix = QStringLiteral("_____padding_file_");

using OfflineRequests::LinkTaskReply;

// Reads strings only: a missing member or a number, as in {"cid":12}, comes back as an empty text
// and not as "12".
QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// The object of a JSON text; false with the parser's message when it is no
// JSON, false with the message left alone when it is no object.
bool ParseObject(const QByteArray &text, QJsonObject *object, QString &error)
{
    // The two failures differ for the caller: broken JSON such as "{" sets error, while valid JSON
    // such as "[]" returns false with error as it was. A result can therefore fail without a text
    // to show.
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return false;
    }
    if (!doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

QString TaskUrl(const QString &pathAndQuery)
{
    return ServiceHosts::Url(ServiceHosts::kOfflineTask, pathAndQuery);
}

// An encoded JSON task on the task host's "lixianssp" path.
int SendTask(const QString &action, const QJsonObject &task, QByteArray *reply, QString *messageKey)
{
    Requester::ApiCall call;
    call.url = TaskUrl(QStringLiteral("/lixianssp/?ac=") + action);
    call.method = 1;
    call.body = QJsonDocument(task).toJson(QJsonDocument::Compact);
    call.encodeBodyAsData = true;
    // The key given here must be the one the reply's "data" is later decoded with, so callers pass
    // the same messageKey on to their parser.
    return Requester::Send(call, reply, messageKey);
}

// "state" true; otherwise the refusal's text becomes the error.
bool BtStateTrue(const QJsonObject &object, QString &error)
{
    // toBool() takes only a JSON true; a 1, the text "true" or a missing member counts as a
    // refusal. ParseBtTaskReply applies this check to the outer reply and again to the decoded
    // object.
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    error = object.value(QStringLiteral("error_msg")).toString();
    Logger::GetInstance()->Write(
        LOG_INFO,
        "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errno is %d",
        qPrintable(error),
        object.value(QStringLiteral("errno")).toInt());
    return false;
}

// Takes the "data" text of an outer reply and decodes it with the key of that exchange. No status
// is returned: the callers hand the result to ParseObject, which reports text that is no JSON.
QByteArray Decoded(const QJsonObject &outer, const QString &messageKey)
{
    QByteArray plain;
    StringEncrypt::GetInstance()->MDecode(
        outer.value(QStringLiteral("data")).toString().toUtf8(), plain, messageKey);
    return plain;
}
} // namespace

// Sends the links as one task request. messageKey must not be null, as it is dereferenced for the
// parser once Send has succeeded; after a failed Send the reply is not parsed and the network text
// is returned.
LinkTaskReply OfflineRequests::AddLinkTasks(const QString &userId,
                                            const QString &saveId,
                                            const QStringList &links,
                                            QString *messageKey)
{
    QJsonObject task{{QStringLiteral("uid"), userId},
                     {QStringLiteral("savepath"), QString()},
                     {QStringLiteral("wp_path_id"), saveId},
                     {QStringLiteral("ac"), QStringLiteral("add_task_urls")},
                     {QStringLiteral("app_ver"), GetAppVersion()}};
    int placed = 0;
    // The counter moves only for links that are placed, so the keys have no gaps: "a", "", "b"
    // become url[0]=a and url[1]=b. It also ends up as the number of links for the log.
    for (const QString &link : links) {
        if (!link.isEmpty())
            task.insert(QStringLiteral("url[%1]").arg(placed++), link);
    }
    // Links can carry "user:password@": the log gets their number only.
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "newlink: %d links, %d bytes",
                                 placed,
                                 int(QJsonDocument(task).toJson(QJsonDocument::Compact).size()));
    QByteArray reply;
    const int result = SendTask(QStringLiteral("add_task_urls"), task, &reply, messageKey);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "CreateMultiOfflineTask failed:%d!", result);
        LinkTaskReply parsed;
        parsed.error = QStringLiteral("网络出现异常");
        return parsed;
    }
    return ParseLinkTaskReply(reply, *messageKey);
}

// Passes through two layers, each with its own "state": the plain outer object, then the object
// decoded from its "data". Any failure returns early with ok still unset.
LinkTaskReply OfflineRequests::ParseLinkTaskReply(const QByteArray &reply,
                                                  const QString &messageKey)
{
    LinkTaskReply parsed;
    QJsonObject outer;
    if (!ParseObject(reply, &outer, parsed.error))
        return parsed;
    // Only a refusal in the outer layer fills errorCode. A refusal in the decoded layer below sets
    // the error text and merely logs its "errcode", so callers cannot rely on the code for both.
    if (!outer.value(QStringLiteral("state")).toBool()) {
        parsed.error = outer.value(QStringLiteral("error_msg")).toString();
        parsed.errorCode = outer.value(QStringLiteral("errcode")).toInt();
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errno is %d",
            qPrintable(parsed.error),
            outer.value(QStringLiteral("errno")).toInt());
        return parsed;
    }
    QJsonObject data;
    if (!ParseObject(Decoded(outer, messageKey), &data, parsed.error))
        return parsed;
    if (!data.value(QStringLiteral("state")).toBool()) {
        parsed.error = data.value(QStringLiteral("error_msg")).toString();
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseOfflineResult parse failed! error is %s, errcode is %d",
            qPrintable(parsed.error),
            data.value(QStringLiteral("errcode")).toInt());
        return parsed;
    }
    // The request as a whole was accepted, but each link has its own state. With three results of
    // which one is refused, failed gets that one's URL and reason.
    for (const QJsonValue &value : data.value(QStringLiteral("result")).toArray()) {
        const QJsonObject link = value.toObject();
        if (!link.value(QStringLiteral("state")).toBool())
            parsed.failed.append({link.value(QStringLiteral("url")).toString(),
                                  link.value(QStringLiteral("error_msg")).toString()});
    }
    // Set even when some links, or all of them, were refused; a caller has to look at failed as
    // well as ok.
    parsed.ok = true;
    return parsed;
}

// Sends the chosen files of a torrent as one task. As in AddLinkTasks, messageKey must not be
// null, and a transport failure returns before anything is parsed.
LinkTaskReply OfflineRequests::AddBtTask(const QString &userId,
                                         const QString &parentId,
                                         const QString &infoHash,
                                         const QStringList &ids,
                                         const QString &subFolder,
                                         QString *messageKey)
{
    // Empty ids are dropped before joining, since they would leave stray commas: "0", "", "2"
    // become "0,2" and not "0,,2". When no id remains, "wanted" is still sent, as an empty text.
    QStringList wanted;
    for (const QString &id : ids) {
        if (!id.isEmpty())
            wanted.append(id);
    }
    QJsonObject task{{QStringLiteral("uid"), userId},
                     {QStringLiteral("wp_path_id"), parentId},
                     {QStringLiteral("info_hash"), infoHash},
                     {QStringLiteral("ac"), QStringLiteral("add_task_bt")},
                     {QStringLiteral("app_ver"), GetAppVersion()},
                     {QStringLiteral("wanted"), wanted.join(QLatin1Char(','))}};
    // The member is left out altogether without a subfolder, unlike in AddLinkTasks, which sends
    // "savepath" empty.
    if (!subFolder.isEmpty())
        task.insert(QStringLiteral("savepath"), subFolder);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "newlink=%s", QJsonDocument(task).toJson(QJsonDocument::Compact).constData());
    QByteArray reply;
    const int result = SendTask(QStringLiteral("add_task_bt"), task, &reply, messageKey);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "CreateMultiOfflineTask failed:%d!", result);
        LinkTaskReply parsed;
        parsed.error = QStringLiteral("网络异常, 创建云下载失败！");
        return parsed;
    }
    return ParseBtTaskReply(reply, *messageKey);
}

// Like ParseLinkTaskReply it checks the outer and the decoded state, but it reads no per-file
// results and sets no error code.
LinkTaskReply OfflineRequests::ParseBtTaskReply(const QByteArray &reply, const QString &messageKey)
{
    LinkTaskReply parsed;
    QJsonObject object;
    if (!ParseObject(reply, &object, parsed.error) || !BtStateTrue(object, parsed.error))
        return parsed;
    QJsonObject data;
    // The order matters: the decoded text must be an object before its state is read, and && stops
    // at the first failure, so the error kept is that of the step that failed.
    parsed.ok = ParseObject(Decoded(object, messageKey), &data, parsed.error)
                && BtStateTrue(data, parsed.error);
    return parsed;
}

// Returns false without a text, both when Send fails and when the reply is no JSON; *quota is
// untouched in both cases.
bool OfflineRequests::FetchQuota(QuotaInfo *quota)
{
    Requester::ApiCall call;
    call.url = TaskUrl(QStringLiteral("/lixian/?ct=lixian&ac=get_quota_package_info"));
    QByteArray reply;
    if (Requester::Send(call, &reply) != 0)
        return false;
    return ParseQuota(reply, quota);
}

// Only a JSON syntax error fails. Valid JSON without the expected members, or that is no object,
// succeeds with zero counts and no packages.
bool OfflineRequests::ParseQuota(const QByteArray &reply, QuotaInfo *quota)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &parse);
    if (parse.error != QJsonParseError::NoError)
        return false;
    const QJsonObject object = doc.object();
    quota->count = object.value(QStringLiteral("count")).toInt();
    quota->surplus = object.value(QStringLiteral("surplus")).toInt();
    // Emptied first so that a quota object used for a second fetch does not gather the packages
    // twice.
    quota->packages.clear();
    const QJsonObject packages = object.value(QStringLiteral("package")).toObject();
    // "package" is an object keyed "0", "1" and so on, without gaps. Looking the keys up by number
    // keeps their numeric order, whereas iterating the object would put "10" before "2".
    for (int i = 0; i < packages.size(); ++i) {
        const QJsonObject member = packages.value(QString::number(i)).toObject();
        QuotaPackage package;
        package.count = member.value(QStringLiteral("count")).toInt();
        package.surplus = member.value(QStringLiteral("surplus")).toInt();
        package.name = member.value(QStringLiteral("name")).toString();
        // Drops packages with a count of zero; a key that is missing reads as an empty object and
        // is dropped by the same test.
        if (package.count != 0)
            quota->packages.append(package);
    }
    return true;
}

// Posts without a body, as the whole request is in the query. cid is written only when a JSON
// object came back.
bool OfflineRequests::FetchTorrentCid(QString &cid, QString &error)
{
    Requester::ApiCall call;
    call.url
        = ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/?ct=lixian&ac=get_id&torrent=1"));
    call.method = 1;
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "GetTorrentCid failed:%d!", result);
        error = kBtNetworkError;
        return false;
    }
    return ParseTorrentCid(reply, cid, error);
}

bool OfflineRequests::ParseTorrentCid(const QByteArray &reply, QString &cid, QString &error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        // A text the caller already placed in error is kept; the general one only fills an empty
        // error.
        if (error.isEmpty())
            error = QStringLiteral("解析接收接口失败！");
        return false;
    }
    // A reply without "cid" still counts as success and leaves cid empty, so callers that need the
    // id must test it.
    cid = Text(doc.object(), "cid");
    return true;
}

// First half of the upload: announces the file's name and size and receives the form fields that
// NormalUpload needs. The file's content is not read here.
bool OfflineRequests::SampleInitUpload(const QString &userId,
                                       const QString &path,
                                       const QString &target,
                                       UploadFormInfo *info,
                                       QString &error)
{
    const QFileInfo file(path);
    // Every value escaped, so that a "&" or "=" in the name adds no field.
    const QString body
        = Requester::FormText({{QStringLiteral("userid"), userId},
                               {QStringLiteral("filename"), file.fileName()},
                               {QStringLiteral("filesize"), QString::number(file.size())},
                               {QStringLiteral("target"), target}});
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kUploadBroker,
                                 QStringLiteral("/3.0/sampleinitupload.php"));
    call.method = 1;
    call.body = body.toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "SampleInitUpload failed:%d!", result);
        error = kBtNetworkError;
        return false;
    }
    return ParseSampleInitUpload(reply, info, error);
}

bool OfflineRequests::ParseSampleInitUpload(const QByteArray &reply,
                                            UploadFormInfo *info,
                                            QString &error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &parse);
    // Broken JSON replaces error with the parser's message, while valid JSON that is no object
    // fills error only when it is empty. info is left alone in both cases.
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return false;
    }
    if (!doc.isObject()) {
        if (error.isEmpty())
            error = QStringLiteral("解析初始化上传接口失败！");
        return false;
    }
    const QJsonObject object = doc.object();
    // None of these fields is required here: one that is absent becomes empty and the method still
    // returns true, leaving the upload itself to fail.
    info->accessid = Text(object, "accessid");
    info->callback = Text(object, "callback");
    info->host = Text(object, "host");
    info->object = Text(object, "object");
    info->policy = Text(object, "policy");
    info->signature = Text(object, "signature");
    return true;
}

// Second half of the upload: posts the file with the fields from SampleInitUpload. info must come
// from a call for the same file and target, since its object name, policy and signature go into
// the form as they are.
bool OfflineRequests::NormalUpload(const QString &path,
                                   const QString &target,
                                   const UploadFormInfo &info,
                                   const QMap<QString, QString> &headers,
                                   CFileNode *node,
                                   QString &error)
{
    // Declared before the parts, which point to it, so that it is destroyed after them.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::GetInstance()->Write(LOG_DEBUG, "NormalUpload failed:%d!", -1);
        error = kBtNetworkError;
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // The parts are sent in this order, and the file has to stay last: an OSS form upload expects
    // its fields before the file.
    QList<QHttpPart> parts{
        CreateTextPart(QStringLiteral("name"), name),
        CreateTextPart(QStringLiteral("target"), target),
        CreateTextPart(QStringLiteral("key"), info.object),
        CreateTextPart(QStringLiteral("policy"), info.policy),
        CreateTextPart(QStringLiteral("OSSAccessKeyId"), info.accessid),
        CreateTextPart(QStringLiteral("success_action_status"), QStringLiteral("200")),
        CreateTextPart(QStringLiteral("callback"), info.callback),
        CreateTextPart(QStringLiteral("signature"), info.signature),
        CreateFilePart(name, &file)};
    QByteArray reply;
    Requester::ApiCall call;
    // The address is the one the upload form named, used as it stands and not built by
    // ServiceHosts as in the other requests.
    call.url = info.host;
    call.method = 1;
    // The exchange keeps the login cookie away from a host outside the service.
    call.headers = headers;
    call.signedIn = false;
    call.bare = true;
    // Send receives pointers to the list and, through it, to the open file; both must outlive the
    // call.
    call.parts = &parts;
    const int result = Requester::Send(call, &reply);
    // Closed only after Send has returned, because the body is read from the file during the
    // exchange.
    file.close();
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "NormalUpload failed:%d!", result);
        error = kBtNetworkError;
        return false;
    }
    return ParseNormalUpload(reply, node, error);
}

// Fills the node only on a true "state". A missing "data" then gives empty values and still
// returns true; on failure the node is untouched and error is never left empty.
bool OfflineRequests::ParseNormalUpload(const QByteArray &reply, CFileNode *node, QString &error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    const QJsonObject object = doc.object();
    if (doc.isObject() && object.value(QStringLiteral("state")).toBool()) {
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        node->SetRealFileId(Text(data, "file_id"));
        node->SetPickCode(Text(data, "pick_code"));
        node->SetSha1(Text(data, "sha1"));
        return true;
    }
    if (doc.isObject()) {
        error = Text(object, "message");
        Logger::GetInstance()->Write(
            LOG_INFO,
            "NewLinkTaskDialog::ParseNormalUpload parse failed! error is %s",
            qPrintable(error));
    }
    // Covers a refusal without a "message" as well as a reply that is no object; in the latter
    // case a text the caller had set stays.
    if (error.isEmpty())
        error = QStringLiteral("解析上传接口失败！");
    return false;
}

// *code is written only when the service refuses. After a transport failure or an unreadable reply
// it keeps the caller's value, so it should be initialised before the call.
bool OfflineRequests::FetchTorrentInfo(const QString &pickCode,
                                       const QString &sha1,
                                       const QString &userId,
                                       CDirNode *torrent,
                                       QString *error,
                                       int *code)
{
    Requester::ApiCall call;
    call.url = TaskUrl(QStringLiteral("/lixian/?ct=lixian&ac=torrent"));
    call.method = 1;
    call.body = Requester::FormText({{QStringLiteral("pickcode"), pickCode},
                                     {QStringLiteral("sha1"), sha1},
                                     {QStringLiteral("uid"), userId}})
                    .toUtf8();
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "GetTorrentInfo failed:%d!", result);
        *error = kBtNetworkError;
        return false;
    }
    return ParseTorrentInfo(reply, torrent, error, code);
}

// error, code and torrent must not be null. The torrent node is filled only after "state" has
// proved true, so a refusal leaves it as it was.
bool OfflineRequests::ParseTorrentInfo(const QByteArray &reply,
                                       CDirNode *torrent,
                                       QString *error,
                                       int *code)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        if (error->isEmpty())
            *error = QStringLiteral("解析获取torrent id接口失败！");
        return false;
    }
    const QJsonObject object = doc.object();
    if (!object.value(QStringLiteral("state")).toBool()) {
        *error = object.value(QStringLiteral("error_msg")).toString();
        *code = JsonNumbers::ToInt(object.value(QStringLiteral("errcode")).toDouble());
        Logger::GetInstance()->Write(LOG_INFO,
                                     "ParseTorrentInfo parse failed! error is %s, errorno is %d",
                                     qPrintable(*error),
                                     *code);
        return false;
    }
    torrent->SetName(object.value(QStringLiteral("torrent_name")).toString());
    // The info hash is kept in the node's pick code; a caller that wants it for AddBtTask finds it
    // there.
    torrent->SetPickCode(object.value(QStringLiteral("info_hash")).toString());
    const QJsonArray files = object.value(QStringLiteral("torrent_filelist_web")).toArray();
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject entry = files.at(i).toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        if (path.startsWith(kPadPrefix))
            continue;
        CFileNode file;
        file.SetType(1);
        // The id is the position in the service's list, padding included. If entry 1 of three is
        // padding, the remaining files get ids "0" and "2"; numbering them afresh would point to
        // other files.
        file.SetId(QString::number(i));
        file.SetSize(RequesterHelpers::Size(entry.value(QStringLiteral("size"))));
        file.SetName(path);
        // The node's private value carries the service's "wanted" mark for this file.
        file.SetPrivate(JsonNumbers::ToInt(entry.value(QStringLiteral("wanted")).toDouble()));
        torrent->AddChild(&file);
    }
    // Counted from the children and not from the reply's array, because skipped padding entries
    // must not be included.
    torrent->SetTotalCount(torrent->GetChildren().size());
    return true;
}

// Returns Send's result, where 0 is success. The body is sent as given, so callers must have
// encoded its values already; action goes into the query unencoded and is a fixed word in the
// calls here.
int OfflineRequests::PostToTaskHost(const QString &action, const QString &body, QByteArray *reply)
{
    Requester::ApiCall call;
    call.url = TaskUrl(QStringLiteral("/lixian/?ct=lixian&ac=") + action);
    call.method = 1;
    call.body = body.toUtf8();
    return Requester::Send(call, reply);
}

// A result of 0 means no unfinished task or a request that failed; callers cannot tell the two
// apart.
int OfflineRequests::FetchUnfinishedCount()
{
    QByteArray reply;
    if (PostToTaskHost(QStringLiteral("get_task_cnt"), QStringLiteral("flag=0"), &reply) != 0)
        return 0;
    return ParseUnfinishedCount(reply);
}

int OfflineRequests::ParseUnfinishedCount(const QByteArray &reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    const QJsonObject object = doc.object();
    // object() on a document that is no object yields an empty one, so reading it beforehand is
    // harmless.
    if (!doc.isObject() || !object.value(QStringLiteral("state")).toBool())
        return 0;
    return object.value(QStringLiteral("cnt")).toInt();
}

bool OfflineRequests::DeleteTasks(const QStringList &hashes, bool deleteSource, QString *error)
{
    // Ids come from the service: encoded, so that none can add a field.
    QString body;
    for (int i = 0; i < hashes.size(); ++i) {
        // The number goes in first and the encoded hash last. In the other order, a "%1" inside an
        // encoded value such as "%1F" would be taken for a marker.
        body += QStringLiteral("hash[%1]=%2&")
                    .arg(i)
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(hashes.at(i))));
    }
    // Each hash ends in "&", so the flag can follow directly: two hashes with their source give
    // "hash[0]=A&hash[1]=B&flag=1". An empty list sends the flag alone.
    body += QStringLiteral("flag=%1").arg(deleteSource ? 1 : 0);
    QByteArray reply;
    if (PostToTaskHost(QStringLiteral("task_del"), body, &reply) != 0) {
        *error = kListNetworkError;
        return false;
    }
    return ParseStateReply(reply, error);
}

// flag is passed on unchecked, and its meaning is left to the service. Failures are reported as in
// DeleteTasks.
bool OfflineRequests::ClearTasks(int flag, QString *error)
{
    QByteArray reply;
    if (PostToTaskHost(QStringLiteral("task_clear"), QStringLiteral("flag=%1").arg(flag), &reply)
        != 0) {
        *error = kListNetworkError;
        return false;
    }
    return ParseStateReply(reply, error);
}

// Shared by DeleteTasks and ClearTasks. Success leaves *error as it was, and a refusal without
// "error_msg" makes it empty, so the return value decides and not the text.
bool OfflineRequests::ParseStateReply(const QByteArray &reply, QString *error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        *error = QStringLiteral("解析接口数据出错！");
        return false;
    }
    const QJsonObject object = doc.object();
    if (object.value(QStringLiteral("state")).toBool())
        return true;
    *error = object.value(QStringLiteral("error_msg")).toString();
    Logger::GetInstance()->Write(LOG_INFO, "parse failed! error is %s", qPrintable(*error));
    return false;
}
