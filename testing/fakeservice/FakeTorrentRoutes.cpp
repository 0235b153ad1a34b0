/*
 * Plays the three hosts of a torrent upload: the web host names the torrent folder, the broker
 * gives out form parameters, and the store takes the form post. AnswerInit invents an object name,
 * remembers the user and target folder under it in Memory, and signs a policy that fixes the key,
 * target, name and largest size. AnswerPost checks the form against signature and policy, takes
 * the remembered entry out and adds the file to the state. Memory has its own mutex, apart from
 * the state that service.Edit gives access to.
 */
#include "FakeTorrentRoutes.h"

#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <memory>

namespace {
const QByteArray kAccessId = "FAKEFORMACCESSID";
// Keys the signature in Sign and is not put in any answer; the client gets only the finished
// signature to send back.
const QByteArray kSecret = "fake-form-secret";
const QString kTorrentFolder = QStringLiteral("云下载种子");
const QString kTargetPrefix = QStringLiteral("U_1_");
// AnswerPost compares the whole list of part names with this one, so a missing, extra, repeated or
// swapped part is refused.
const QList<QByteArray> kFieldOrder{"name",
                                    "target",
                                    "key",
                                    "policy",
                                    "OSSAccessKeyId",
                                    "success_action_status",
                                    "callback",
                                    "signature",
                                    "file"};

// A form post the broker allowed, by object name.
struct Pending
{
    // The post arrives without a login cookie, so this entry is what tells AnswerPost whose drive
    // the file belongs to.
    qint64 userId = 0;
    qint64 folderId = 0;
};

struct Memory
{
    // Guards pending, which AnswerInit fills and AnswerPost empties, possibly for different
    // requests at the same time.
    QMutex mutex;
    QMap<QString, Pending> pending;
};

// Used both to write the callback and to check it, so the two cannot drift apart.
QString CallbackUrl()
{
    return ServiceHosts::Url(ServiceHosts::kUploadBroker,
                             QStringLiteral("/3.0/torrentcallback.php"));
}

// Signs the base64 text, not the JSON inside it, so the client must send the policy back character
// for character. The HMAC's 20 bytes become 28 base64 characters.
QByteArray Sign(const QByteArray &policy)
{
    return QMessageAuthenticationCode::hash(policy, kSecret, QCryptographicHash::Sha1).toBase64();
}

QByteArray Base64Json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64();
}

// The code and message go into the XML unescaped, so they must not contain markup characters; the
// callers here pass plain literals.
void AnswerError(FakeReply &reply, int status, const QByteArray &code, const QByteArray &message)
{
    reply.status = status;
    reply.contentType = "application/xml";
    reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code
                 + "</Code><Message>" + message + "</Message></Error>";
}

QJsonObject TorrentFolder(FakeState &state, const FakeRequest &request)
{
    const QMap<QString, QString> &params = request.params;
    if (params.value(QStringLiteral("ct")) != QLatin1String("lixian")
        || params.value(QStringLiteral("ac")) != QLatin1String("get_id")
        || params.value(QStringLiteral("torrent")) != QLatin1String("1")) {
        return FakeRouteHelpers::Failure(QStringLiteral("error"), QStringLiteral("未知操作"));
    }
    // 0 stands for "not found yet", which cannot be mistaken for a folder found here because 0 is
    // the root's own id. The folder is made on the first request, and later requests find it by
    // name.
    qint64 id = 0;
    for (const FakeEntry *child : state.ChildEntries(request.userId, 0)) {
        if (child->folder && child->name == kTorrentFolder)
            id = child->id;
    }
    if (id == 0)
        id = FakeRouteHelpers::AddFolder(state, request.userId, 0, kTorrentFolder);
    return {{QStringLiteral("state"), true}, {QStringLiteral("cid"), QString::number(id)}};
}

// The folder of a "U_1_<id>" target (the root without an id), or -1.
qint64 TargetFolder(FakeState &state, qint64 userId, const QString &target)
{
    if (!target.startsWith(kTargetPrefix))
        return -1;
    // "U_1_" and "U_1_0" both mean the root; "U_1_57" looks up entry 57.
    const QString id = target.mid(kTargetPrefix.size());
    if (id.isEmpty() || id == QLatin1String("0"))
        return 0;
    const FakeEntry *folder = FakeRouteHelpers::OwnEntry(state, userId, id.toLongLong());
    // The id of a file gives -1 as well, since only a folder can take the upload.
    return folder && folder->folder ? folder->id : -1;
}

void AnswerInit(FakeService &service, Memory *memory, const FakeRequest &request, FakeReply &reply)
{
    const QMap<QString, QString> &form = request.form;
    const QString name = form.value(QStringLiteral("filename"));
    const QString target = form.value(QStringLiteral("target"));
    const qint64 size = form.value(QStringLiteral("filesize")).toLongLong();
    // The form repeats the user id, and it must be that of the user the request belongs to.
    if (form.value(QStringLiteral("userid")) != QString::number(request.userId) || name.isEmpty()) {
        reply.SetJson(
            FakeRouteHelpers::Failure(QStringLiteral("message"), QStringLiteral("参数错误")));
        return;
    }
    // Only the folder's id leaves the Edit call, not a pointer into the state. AnswerPost later
    // uses this id without looking at the target again.
    const qint64 folder = service.Edit(
        [&](FakeState &state) { return TargetFolder(state, request.userId, target); });
    if (folder < 0) {
        reply.SetJson(
            FakeRouteHelpers::Failure(QStringLiteral("message"), QStringLiteral("目标目录不存在")));
        return;
    }
    // The 64-bit random number is padded to 16 hex digits, so for user 7 the name looks like
    // "torrent/7/" followed by 16 digits.
    const QString object
        = QStringLiteral("torrent/%1/%2")
              .arg(request.userId)
              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    {
        // The entry has to be in place before the reply leaves, or a quick post could find its
        // object unknown.
        QMutexLocker lock(&memory->mutex);
        memory->pending.insert(object, {request.userId, folder});
    }
    // Each "eq" names a form field after a "$" and the value it must have. The announced file size
    // is the upper limit only, so a smaller file passes; a size that is no number becomes 0 and
    // admits just an empty file.
    const QJsonArray conditions{
        QJsonArray{QStringLiteral("eq"), QStringLiteral("$key"), object},
        QJsonArray{QStringLiteral("eq"), QStringLiteral("$target"), target},
        QJsonArray{QStringLiteral("eq"), QStringLiteral("$name"), name},
        QJsonArray{QStringLiteral("content-length-range"), 0, double(size)}};
    const QByteArray policy
        = Base64Json({{QStringLiteral("expiration"),
                       QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)},
                      {QStringLiteral("conditions"), conditions}});
    // The "${...}" marks are sent as they stand and not filled in here. AnswerPost reads only
    // callbackUrl from this and builds the callback's answer itself.
    const QByteArray callback
        = Base64Json({{QStringLiteral("callbackUrl"), CallbackUrl()},
                      {QStringLiteral("callbackBody"),
                       QStringLiteral("object=${object}&size=${size}&name=${x:name}")}});
    reply.SetJson({{QStringLiteral("accessid"), QString::fromLatin1(kAccessId)},
                   {QStringLiteral("host"),
                    QStringLiteral("http://") + FakeTorrentRoutes::BucketHost() + QLatin1Char('/')},
                   {QStringLiteral("object"), object},
                   {QStringLiteral("policy"), QString::fromLatin1(policy)},
                   {QStringLiteral("signature"), QString::fromLatin1(Sign(policy))},
                   {QStringLiteral("callback"), QString::fromLatin1(callback)},
                   {QStringLiteral("expire"), double(QDateTime::currentSecsSinceEpoch() + 3600)}});
}

// The policy's conditions against the form's fields and the file's size.
bool PolicyHolds(const QByteArray &policy, const QMap<QByteArray, QByteArray> &fields, qint64 size)
{
    // Broken base64 or JSON ends as an empty object, so it is refused below for having no
    // conditions.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromBase64(policy)).object();
    const QJsonArray conditions = object.value(QStringLiteral("conditions")).toArray();
    if (conditions.isEmpty())
        return false;
    for (const QJsonValue &value : conditions) {
        const QJsonArray condition = value.toArray();
        const QString kind = condition.at(0).toString();
        if (kind == QLatin1String("eq")) {
            // Drops the "$", so "$key" is compared with the form's "key" field.
            const QByteArray field = condition.at(1).toString().mid(1).toUtf8();
            if (fields.value(field) != condition.at(2).toString().toUtf8())
                return false;
        } else if (kind == QLatin1String("content-length-range")) {
            // Both ends are included: with a range of 0 to 5000 a file of 5000 bytes passes and
            // one of 5001 does not.
            if (size < qint64(condition.at(1).toDouble())
                || size > qint64(condition.at(2).toDouble()))
                return false;
        } else {
            // An unknown kind fails the post, so a new kind of condition in AnswerInit needs its
            // own branch here.
            return false;
        }
    }
    return true;
}

void AnswerPost(FakeService &service, Memory *memory, const FakeRequest &request, FakeReply &reply)
{
    if (!request.Header("Cookie").isEmpty()) {
        AnswerError(reply, 403, "AccessDenied", "The request must not carry cookies.");
        return;
    }
    // The list keeps order and repeats, which the map loses. Once the list has been compared, each
    // expected field is known to be in the map exactly once.
    QList<QByteArray> names;
    QMap<QByteArray, QByteArray> fields;
    for (const FakePart &part : request.parts) {
        names.append(part.name);
        fields.insert(part.name, part.content);
    }
    if (names != kFieldOrder) {
        AnswerError(reply, 400, "InvalidArgument", "The form fields are not as expected.");
        return;
    }
    const QByteArray policy = fields.value("policy");
    // Checked before the policy is decoded, so that PolicyHolds works on conditions this side has
    // signed.
    if (fields.value("OSSAccessKeyId") != kAccessId || fields.value("signature") != Sign(policy)) {
        AnswerError(reply, 403, "SignatureDoesNotMatch", "The signature does not match.");
        return;
    }
    const QByteArray content = fields.value("file");
    if (!PolicyHolds(policy, fields, content.size())) {
        AnswerError(reply, 403, "AccessDenied", "Invalid according to Policy.");
        return;
    }
    const QJsonObject callback
        = QJsonDocument::fromJson(QByteArray::fromBase64(fields.value("callback"))).object();
    // The signature covers the policy alone, and no condition in it speaks of the callback, so its
    // address is compared on its own.
    if (callback.value(QStringLiteral("callbackUrl")).toString() != CallbackUrl()) {
        AnswerError(reply, 400, "InvalidArgument", "The callback is not valid.");
        return;
    }
    const QString object = QString::fromUtf8(fields.value("key"));
    Pending pending;
    {
        // Looking up and taking happen under one lock, so of two posts for the same object only
        // one gets the entry and the other is answered 403. A post refused by an earlier check
        // leaves the entry in place and may be tried again.
        QMutexLocker lock(&memory->mutex);
        if (!memory->pending.contains(object)) {
            AnswerError(reply, 403, "AccessDenied", "The object was not allowed.");
            return;
        }
        pending = memory->pending.take(object);
    }
    const QString name = QString::fromUtf8(fields.value("name"));
    // The callback's answer, as the service gives it to the store.
    reply.SetJson(service.Edit([&](FakeState &state) {
        FakeEntry entry;
        entry.userId = pending.userId;
        entry.parentId = pending.folderId;
        entry.name = name;
        entry.content = content;
        const qint64 id = state.AddEntry(entry);
        // The entry is read back because the pick code and hash are asked of the stored one. The
        // pointer is used only inside this Edit call.
        const FakeEntry *stored = state.Entry(id);
        return QJsonObject{
            {QStringLiteral("state"), true},
            {QStringLiteral("message"), QString()},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("file_id"), QString::number(id)},
                         {QStringLiteral("file_name"), name},
                         {QStringLiteral("file_size"), double(content.size())},
                         {QStringLiteral("cid"), QString::number(pending.folderId)},
                         {QStringLiteral("pick_code"), FakeRouteHelpers::PickCodeOf(*stored)},
                         {QStringLiteral("sha1"), FakeRouteHelpers::Sha1Of(*stored)}}}};
    }));
}
} // namespace

QString FakeTorrentRoutes::BucketHost()
{
    // Serves both as the route's host and in the address AnswerInit gives out, so a post sent
    // there reaches AnswerPost.
    return QStringLiteral("vyn-torrents.") + ServiceHosts::ObjectStorageEndpoint();
}

void FakeTorrentRoutes::Register(FakeService &service)
{
    // The broker's and the store's handlers each hold a share, which keeps the Memory alive after
    // this function returns and lets one see what the other wrote.
    auto memory = std::make_shared<Memory>();
    service.AddRoute(QStringLiteral("POST"),
                     QString::fromLatin1(ServiceHosts::kWeb),
                     "/",
                     FakeRouteHelpers::StateRoute(service, TorrentFolder));
    service.AddRoute(QStringLiteral("POST"),
                     QString::fromLatin1(ServiceHosts::kUploadBroker),
                     "/3.0/sampleinitupload.php",
                     [&service, memory](const FakeRequest &q, FakeReply &r) {
                         AnswerInit(service, memory.get(), q, r);
                     });
    // The route is open because AnswerPost refuses a request with a cookie; the user comes from
    // the Pending entry instead.
    service.AddRoute(
        QStringLiteral("POST"),
        BucketHost(),
        "/",
        [&service, memory](const FakeRequest &q, FakeReply &r) {
            AnswerPost(service, memory.get(), q, r);
        },
        FakeService::Access::Open);
}
