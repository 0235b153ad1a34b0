/*
 * Answers the HTTP requests of an upload: limits, storage credentials, the init request and the
 * storage's completion callback. An init request passes its signature checks first, then the
 * refusal list, then a search for content already held. Held content must be proved with a hash of
 * a random byte range, and then becomes a new entry without any transfer. Otherwise a pending
 * upload is recorded under an object key, and ReceiveCallback turns it into an entry once the
 * object has arrived. Entries, pending uploads and keys live in the service's state and are
 * reached through Edit, while open proofs are kept in a separate Memory with its own mutex.
 */
#include "UploadRoutes.h"

#include "BodyCodec.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <atomic>
#include <memory>

namespace {
const QString kTargetPrefix = QStringLiteral("U_1_");
// The longest byte range a client is asked to hash: 131072 bytes.
constexpr qint64 kProofSpan = 128 * 1024;

// One challenge given to a client: the file it is about, the inclusive byte range in the
// "first-last" form sent as sign_check, and the SHA-1 expected for those bytes.
struct Proof
{
    QString sha1;
    QString range;
    QString answer;
};

// Numbered across registrations, so that every set of credentials differs.
std::atomic<int> s_tokens{0};

// What the routes remember between requests.
struct Memory
{
    // Guards proofs, which one init request writes and a later one reads.
    QMutex mutex;
    QMap<QString, Proof> proofs; // by sign key
};

// The form fields of an init request after parsing, with the account taken from the request
// itself. The sign_ fields are for the second round, when the client answers a challenge; an empty
// signVal marks the first round.
struct InitRequest
{
    qint64 userId = 0;
    // Upper-cased by ReadInit, so comparisons with stored hashes do not depend on the client's
    // spelling.
    QString sha1;
    qint64 size = 0;
    QString name;
    QString target;
    // Folder names below the target, separated by slashes; empty when the file goes straight into
    // the target.
    QString path;
    QString signKey;
    QString signVal;
    QString signCheck;
    QString sig;
    QString token;
    QString time;
    QString appVersion;
};

QString RandomHex(int bytes)
{
    // Each byte becomes two hex characters, so RandomHex(8) gives 16. The array starts
    // uninitialized because the loop writes every byte.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString JsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void Answer(FakeReply &reply, int statuscode, const QString &message, QJsonObject more = {})
{
    // Inserted after the caller's fields, so these two keys win over any of the same name. The
    // object is taken by value and the caller's copy does not change.
    more.insert(QStringLiteral("statuscode"), statuscode);
    more.insert(QStringLiteral("statusmsg"), message);
    reply.SetJson(more);
}

void AnswerToken(FakeService *service, const FakeRequest &request, FakeReply &reply)
{
    // The atomic increment gives each request its own number, even when several run at once; the
    // first gets "STS.id1", "secret1" and "token1".
    const QString n = QString::number(++s_tokens);
    const FakeOssKey key{QStringLiteral("secret") + n, QStringLiteral("token") + n, request.userId};
    // The key is registered before the reply is filled in, so a client can use its credentials as
    // soon as it has them. The key also carries the account it was given to.
    service->Edit([&](FakeState &state) {
        state.AddOssKey(QStringLiteral("STS.id") + n, key);
        return true;
    });
    reply.SetJson({{QStringLiteral("StatusCode"), QStringLiteral("200")},
                   {QStringLiteral("AccessKeyId"), QStringLiteral("STS.id") + n},
                   {QStringLiteral("AccessKeySecret"), key.secret},
                   {QStringLiteral("SecurityToken"), key.token},
                   {QStringLiteral("Expiration"),
                    QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)}});
}

void AnswerRefusal(const InitRequest &init, int appealId, FakeReply &reply)
{
    // An appeal id above zero marks the refusal as open to appeal; with 0 the reply says there is
    // none.
    const QJsonObject data{{QStringLiteral("is_appeal"), appealId > 0 ? 1 : 0},
                           {QStringLiteral("want_appeal_id"), appealId},
                           {QStringLiteral("failure_type"), 3},
                           {QStringLiteral("failure_label"), QStringLiteral("violation")},
                           {QStringLiteral("doubt_file_name"), init.name},
                           {QStringLiteral("file_name"), init.name},
                           {QStringLiteral("file_size"), double(init.size)},
                           {QStringLiteral("file_type"), 0},
                           {QStringLiteral("sha1"), init.sha1}};
    Answer(reply, 414, QString(), {{QStringLiteral("data"), data}});
}

// A file the service holds with that hash and size (its bytes, or the
// file on disk they are in); an empty file is always held.
std::optional<FakeEntry> HeldContent(FakeState &state, const InitRequest &init)
{
    // An empty file matches without any entry behind it, and the default entry returned stands for
    // its missing bytes. A size of 0 with another hash falls through to the search.
    if (init.size == 0 && init.sha1 == FakeRouteHelpers::Sha1Hex(QByteArray()))
        return FakeEntry();
    // The search does not look at the owner, so content held by one account also serves another.
    // Size is compared before the hash, which spares hashing files that cannot match.
    for (const FakeEntry &entry : state.Entries()) {
        if (!entry.folder && FakeRouteHelpers::HeldBytes(entry) == init.size
            && FakeRouteHelpers::Sha1Of(entry) == init.sha1) {
            return entry;
        }
    }
    return std::nullopt;
}

QByteArray EntryBytes(const FakeEntry &entry, qint64 first, qint64 length)
{
    // Entries keep their bytes either in memory or in a file on disk. For a file only the wanted
    // range is read, and one that cannot be opened or positioned gives an empty array.
    if (entry.sourceFile.isEmpty())
        return entry.content.mid(int(first), int(length));
    QFile file(entry.sourceFile);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(first))
        return QByteArray();
    return file.read(length);
}

Proof NewProof(const InitRequest &init, const FakeEntry &held)
{
    // The size must be above zero, because the start is chosen modulo the size; AnswerInit asks
    // for a proof only then.
    const qint64 size = FakeRouteHelpers::HeldBytes(held);
    const qint64 first = qint64(QRandomGenerator::global()->generate64() % quint64(size));
    // Both ends are inclusive and the range is cut at the end of the file. With 1000 bytes and a
    // start of 900 it is "900-999", 100 bytes; with 1000000 bytes and a start of 200000 it is
    // "200000-331071", the full span.
    const qint64 last = qMin(first + kProofSpan, size) - 1;
    const QByteArray part = EntryBytes(held, first, last - first + 1);
    return {
        init.sha1, QStringLiteral("%1-%2").arg(first).arg(last), FakeRouteHelpers::Sha1Hex(part)};
}

bool ProofHolds(Memory *memory, const InitRequest &init)
{
    // The lock is held through the comparisons because the iterator points into the shared map. An
    // unknown key fails, and so does an answer given for another file or another range. The proof
    // stays in the map after a match, so repeating the same request succeeds again.
    QMutexLocker lock(&memory->mutex);
    const auto it = memory->proofs.constFind(init.signKey);
    return it != memory->proofs.constEnd() && it->sha1 == init.sha1 && it->range == init.signCheck
           && it->answer == init.signVal.toUpper();
}

// The folders of the request's path below its target, made where missing:
// their targets, deepest last, and the deepest folder's id; false for a
// target that is not one of the account's folders.
bool PlaceFolders(FakeState &state, const InitRequest &init, QStringList *targets, qint64 *folderId)
{
    if (!init.target.startsWith(kTargetPrefix))
        return false;
    // "U_1_U_1_5" names no folder: the prefix is given once.
    bool number = false;
    *folderId = init.target.mid(kTargetPrefix.size()).toLongLong(&number);
    if (!number)
        return false;
    // Id 0 is the account's top level and needs no entry, so "U_1_0" is a valid target. Every
    // check that can fail stands before the loop, so a rejected target leaves no folders behind.
    const FakeEntry *top = FakeRouteHelpers::OwnEntry(state, init.userId, *folderId);
    if (*folderId != 0 && (!top || !top->folder))
        return false;
    // Empty parts are skipped, so "a//b/" means the same as "a/b".
    for (const QString &name : init.path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Zero stands for "not found". An existing folder of that name is reused, so uploading to
        // the same path again does not create a second tree.
        qint64 next = 0;
        for (const FakeEntry &child : state.Children(init.userId, *folderId)) {
            if (child.folder && child.name == name)
                next = child.id;
        }
        if (next == 0)
            next = FakeRouteHelpers::AddFolder(state, init.userId, *folderId, name);
        *folderId = next;
        // Each level is recorded as it is reached. If "a/b" below the target leads to folders 7
        // and 9, the list is "U_1_7", "U_1_9" and folderId ends as 9.
        targets->append(kTargetPrefix + QString::number(next));
    }
    return true;
}

QJsonObject UploadFields(const InitRequest &init, const QString &target, const QString &object)
{
    // The ${...} placeholders stay as they are here, for the storage side to fill in when the
    // object is complete; those with "x:" take their values from the variables below.
    // ReceiveCallback finds the pending upload by the object field of this body.
    const QJsonObject callback{
        {QStringLiteral("callbackUrl"),
         ServiceHosts::Url(ServiceHosts::kUploadBroker,
                           QString::fromLatin1(UploadRoutes::kCallbackPath))},
        {QStringLiteral("callbackBody"),
         QStringLiteral("bucket=${bucket}&object=${object}&etag=${etag}&size=${size}"
                        "&pick_code=${x:pick_code}&user_id=${x:user_id}&target=${x:target}")}};
    // The callback names only the deepest folder: for "U_1_7/U_1_9" the variable is "U_1_9".
    const QJsonObject vars{{QStringLiteral("x:pick_code"), QString()},
                           {QStringLiteral("x:user_id"), QString::number(init.userId)},
                           {QStringLiteral("x:behavior_type"), QStringLiteral("0")},
                           {QStringLiteral("x:source"), QString()},
                           {QStringLiteral("x:target"), target.section(QLatin1Char('/'), -1)},
                           {QStringLiteral("x:task_uid"), QString()}};
    // Both callback values are JSON text inside string fields, not nested objects, so a client has
    // to treat them as strings.
    return {{QStringLiteral("status"), 1},
            {QStringLiteral("pickcode"), QString()},
            {QStringLiteral("target"), target},
            {QStringLiteral("bucket"), QStringLiteral("vyn-fake-bucket")},
            {QStringLiteral("object"), object},
            {QStringLiteral("callback"),
             QJsonObject{{QStringLiteral("callback"), JsonText(callback)},
                         {QStringLiteral("callback_var"), JsonText(vars)}}}};
}

// A file of that folder with that name and SHA-1: a second upload of it
// adds no second entry, whether it comes as a quick upload or completed.
const FakeEntry *SameFile(const FakeState &state,
                          qint64 userId,
                          qint64 folderId,
                          const QString &name,
                          const QString &sha1)
{
    // All three of name, hash and being a file must match. The same bytes under another name, or
    // another version under the same name, count as a different file.
    for (const FakeEntry *child : state.ChildEntries(userId, folderId)) {
        if (!child->folder && child->name == name && FakeRouteHelpers::Sha1Of(*child) == sha1)
            return child;
    }
    return nullptr;
}

// Places the file (a quick upload when content is given) and answers status 1 or 2.
void Accept(FakeService *service,
            const InitRequest &init,
            const std::optional<FakeEntry> &content,
            FakeReply &reply)
{
    QStringList targets;
    qint64 folderId = 0;
    QString pickCode;
    // The random tail gives each upload its own object key, such as "5/<SHA-1>/" followed by 12
    // hex characters. Two uploads of the same file by one account thus do not overwrite each
    // other's pending record.
    const QString object = QStringLiteral("%1/%2/%3").arg(init.userId).arg(init.sha1, RandomHex(6));
    // Placing the folders, looking for a duplicate and adding the entry happen in one Edit call,
    // so the folder id found first is still the one used at the end.
    const bool placed = service->Edit([&](FakeState &state) {
        if (!PlaceFolders(state, init, &targets, &folderId))
            return false;
        if (content) {
            if (const FakeEntry *same
                = SameFile(state, init.userId, folderId, init.name, init.sha1)) {
                pickCode = FakeRouteHelpers::PickCodeOf(*same);
                return true;
            }
            // The copy keeps the held bytes, or the path of the file they are in, so nothing is
            // transferred. Identity, owner, place and name are replaced, and the old fields are
            // dropped so that only the hash carries over.
            FakeEntry entry = *content;
            entry.id = 0;
            entry.userId = init.userId;
            entry.parentId = folderId;
            entry.name = init.name;
            entry.fields = {{QStringLiteral("sha1"), init.sha1}};
            const qint64 id = state.AddEntry(entry);
            pickCode = FakeRouteHelpers::PickCodeOf(*state.Entry(id));
        } else {
            // Nothing shows up in the folder yet. The hash and size declared here are what
            // ReceiveCallback later holds the arrived object against.
            state.SetPendingUpload(object,
                                   {init.userId, folderId, init.name, init.sha1, init.size});
        }
        return true;
    });
    if (!placed) {
        Answer(reply, 1, QStringLiteral("目标目录不存在"));
        return;
    }
    // With a path, the reply lists the target of every folder on the way, joined by slashes, as in
    // "U_1_7/U_1_9"; without one, the client's own target is returned unchanged.
    const QString target = init.path.isEmpty() ? init.target : targets.join(QLatin1Char('/'));
    // Both outcomes carry statuscode 0, and the status field tells them apart: 1 means the client
    // must send the bytes, 2 that the file is already in place.
    if (!content) {
        Answer(reply, 0, QString(), UploadFields(init, target, object));
        return;
    }
    Answer(reply,
           0,
           QString(),
           {{QStringLiteral("status"), 2},
            {QStringLiteral("pickcode"), pickCode},
            {QStringLiteral("target"), target}});
}

// The request's "sig" (over the account's user key) and its token (over
// the upload's fields) must both hold.
bool Vouched(FakeService *service, const FakeRequest &request, const InitRequest &init)
{
    const QString userKey = service->Edit(
        [&](FakeState &state) { return state.Record(init.userId).profile.userKey; });
    // The file id is taken from the form as sent, not from the upper-cased init.sha1, because the
    // client signed its own spelling. A lower-case id would otherwise never match. The same holds
    // for the token below.
    const QString expected = UploadRoutes::ExpectedSig(QString::number(init.userId),
                                                       userKey,
                                                       request.form.value(QStringLiteral("fileid")),
                                                       init.target);
    if (init.sig != expected)
        return false;
    BodyCodec::UploadFields fields;
    fields.userId = quint32(init.userId);
    fields.time = init.time.toInt();
    fields.fileSize = quint64(init.size);
    fields.fileId = request.form.value(QStringLiteral("fileid")).toUtf8();
    // The signed part is the challenge key followed by the answer, and it is empty in the first
    // round. A token made for the first request therefore does not fit the second, and the client
    // has to compute a new one.
    fields.sign = init.signVal.isEmpty() ? QByteArray() : (init.signKey + init.signVal).toUtf8();
    fields.data = init.appVersion.toUtf8();
    return service->Codec()->CheckUploadToken(init.token.toUtf8(), fields);
}

InitRequest ReadInit(const FakeRequest &request)
{
    const QMap<QString, QString> &form = request.form;
    InitRequest init;
    // The account comes from the request, not from a form field, so a client cannot name another
    // one here.
    init.userId = request.userId;
    init.sha1 = form.value(QStringLiteral("fileid")).toUpper();
    // Text that is not a number becomes 0.
    init.size = form.value(QStringLiteral("filesize")).toLongLong();
    init.name = form.value(QStringLiteral("filename"));
    init.target = form.value(QStringLiteral("target"));
    init.path = form.value(QStringLiteral("path"));
    init.signKey = form.value(QStringLiteral("sign_key"));
    init.signVal = form.value(QStringLiteral("sign_val"));
    init.signCheck = form.value(QStringLiteral("sign_check"));
    init.sig = form.value(QStringLiteral("sig"));
    init.token = form.value(QStringLiteral("token"));
    init.time = form.value(QStringLiteral("t"));
    init.appVersion = form.value(QStringLiteral("appversion"));
    return init;
}

void AnswerInit(FakeService *service,
                const UploadRoutes::Options &options,
                Memory *memory,
                const FakeRequest &request,
                FakeReply &reply)
{
    const InitRequest init = ReadInit(request);
    // These three are required, as no entry can be placed without them; an empty path or missing
    // sign_ fields are normal.
    if (init.sha1.isEmpty() || init.name.isEmpty() || init.target.isEmpty()) {
        Answer(reply, 1, QStringLiteral("参数错误"));
        return;
    }
    if (!Vouched(service, request, init)) {
        Answer(reply, 990001, QStringLiteral("上传签名错误"));
        return;
    }
    // Checked before the search for held content, so a listed hash is refused even if the service
    // already has the file. Keys of the list must be upper-case, as init.sha1 is.
    if (options.refused.contains(init.sha1)) {
        AnswerRefusal(init, options.refused.value(init.sha1), reply);
        return;
    }
    // The result is a copy of the entry, so it can still be read after Edit has returned, as
    // NewProof does.
    const std::optional<FakeEntry> held
        = service->Edit([&](FakeState &state) { return HeldContent(state, init); });
    // Empty files are exempt: they have no byte range to ask for.
    const bool proofNeeded = held && FakeRouteHelpers::HeldBytes(*held) > 0;
    // First round: the client knows the hash but has not yet shown that it has the bytes. It gets
    // a key and a range, and repeats the request with the hash of that range as sign_val.
    if (proofNeeded && init.signVal.isEmpty()) {
        const QString key = RandomHex(8);
        const Proof proof = NewProof(init, *held);
        {
            // The proof is computed before the lock is taken, so reading the file does not hold up
            // other requests.
            QMutexLocker lock(&memory->mutex);
            memory->proofs.insert(key, proof);
        }
        Answer(reply,
               701,
               QString(),
               {{QStringLiteral("sign_key"), key}, {QStringLiteral("sign_check"), proof.range}});
        return;
    }
    if (proofNeeded && !ProofHolds(memory, init)) {
        Answer(reply, 1, QStringLiteral("文件校验失败"));
        return;
    }
    // An empty held leads to a pending upload with status 1; otherwise the entry is made at once
    // with status 2.
    Accept(service, init, held, reply);
}
} // namespace

QString UploadRoutes::ExpectedSig(const QString &userId,
                                  const QString &userKey,
                                  const QString &fileId,
                                  const QString &target)
{
    // The outer hash runs over the 40 lower-case hex characters of the inner one, not over its 20
    // raw bytes, while the final result is upper-case. Changing either case gives a different
    // signature, and Vouched compares exactly.
    const QByteArray inner
        = QCryptographicHash::hash((userId + fileId + target + QLatin1Char('0')).toUtf8(),
                                   QCryptographicHash::Sha1)
              .toHex();
    return QString::fromLatin1(
        QCryptographicHash::hash(userKey.toUtf8() + inner + kSigSuffix, QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
}

void UploadRoutes::ReceiveCallback(FakeService *service,
                                   const QByteArray &body,
                                   const QString &objectFile,
                                   const QString &objectSha1,
                                   FakeReply &reply)
{
    const QMap<QString, QString> form = FakeRequest::ParseForm(body);
    const QString object = form.value(QStringLiteral("object"));
    const QString &sha1 = objectSha1;
    // The size is measured on the stored file rather than read from the callback's form, so the
    // check covers what really arrived. A missing file counts as 0 bytes.
    const qint64 size = QFileInfo(objectFile).size();
    QString pickCode;
    bool held = false;
    // The lambda returns 0 on success, 404 for an object key with no pending upload and 409 when
    // hash or size differ. The pick code and held are passed out through the captured variables.
    const int code = service->Edit([&](FakeState &state) {
        // Only a refused object is removed: only then is it asked who holds it.
        const auto refuse = [&](int refusal) {
            for (const FakeEntry &entry : state.Entries())
                held = held || entry.sourceFile == objectFile;
            return refusal;
        };
        const FakePendingUpload *pending = state.PendingUpload(object);
        if (!pending)
            return refuse(404);
        // The pending record stays in place after a mismatch, so a later callback for the same
        // object key can still complete it.
        if (pending->sha1 != sha1 || pending->size != size)
            return refuse(409);
        if (const FakeEntry *same
            = SameFile(state, pending->userId, pending->folderId, pending->name, sha1)) {
            // Its bytes stay where they are, the object's too.
            pickCode = FakeRouteHelpers::PickCodeOf(*same);
            state.RemovePendingUpload(object);
            return 0;
        }
        // Everything needed from the pending record is copied before that record is removed. The
        // entry refers to the object's file instead of loading it, so the file must stay on disk
        // for as long as the entry uses it.
        FakeEntry entry;
        entry.userId = pending->userId;
        entry.parentId = pending->folderId;
        entry.name = pending->name;
        entry.sourceFile = objectFile;
        entry.fields = {{QStringLiteral("sha1"), sha1}};
        const qint64 id = state.AddEntry(entry);
        pickCode = FakeRouteHelpers::PickCodeOf(*state.Entry(id));
        state.RemovePendingUpload(object);
        return 0;
    });
    if (code != 0) {
        // A refused object goes; bytes an entry of the drive holds never do.
        if (!held)
            QFile::remove(objectFile);
        // Only a 409 reports a failed file check; the other refusal, 404, is reported as an upload
        // that is no longer valid.
        reply.SetJson(
            {{QStringLiteral("state"), false},
             {QStringLiteral("code"), code},
             {QStringLiteral("message"),
              code == 409 ? QStringLiteral("文件校验失败") : QStringLiteral("上传已失效")}});
        return;
    }
    reply.SetJson({{QStringLiteral("state"), true},
                   {QStringLiteral("code"), 0},
                   {QStringLiteral("message"), QString()},
                   {QStringLiteral("data"),
                    QJsonObject{{QStringLiteral("pick_code"), pickCode},
                                {QStringLiteral("file_size"), double(size)},
                                {QStringLiteral("sha1"), sha1}}}});
}

void UploadRoutes::Register(FakeService *service, const Options &options)
{
    const QString api = QString::fromLatin1(ServiceHosts::kApi);
    const QString broker = QString::fromLatin1(ServiceHosts::kUploadBroker);
    const QString get = QStringLiteral("GET");
    // Shared ownership keeps the proofs alive for as long as the init route holds its copy of the
    // pointer, well after this function has returned. Each registration starts with no proofs,
    // unlike the token counter, which runs on.
    auto memory = std::make_shared<Memory>();
    service->AddRoute(get, api, "/app/uploadinfo", [options](const FakeRequest &, FakeReply &r) {
        r.SetJson({{QStringLiteral("state"), true},
                   {QStringLiteral("size_limit"), double(options.sizeLimit)},
                   {QStringLiteral("max_file_num"), options.maxFileCount}});
    });
    // This route is registered with open access and its answer depends on no account. The token
    // and init routes do use the request's account.
    service->AddRoute(
        get,
        broker,
        "/3.0/getuploadinfo.php",
        [](const FakeRequest &, FakeReply &r) {
            r.SetJson({{QStringLiteral("endpoint"), QStringLiteral("oss-named.storage.example")},
                       {QStringLiteral("gettokenurl"),
                        ServiceHosts::Url(ServiceHosts::kUploadBroker,
                                          QString::fromLatin1(kTokenPath))}});
        },
        FakeService::Access::Open);
    service->AddRoute(get, broker, kTokenPath, [service](const FakeRequest &q, FakeReply &r) {
        AnswerToken(service, q, r);
    });
    // The options are captured by value, so later changes to the caller's object have no effect on
    // the route. The service is captured as a plain pointer and has to be alive whenever the route
    // runs.
    service->AddRoute(QStringLiteral("POST"),
                      broker,
                      kInitPath,
                      [service, options, memory](const FakeRequest &q, FakeReply &r) {
                          AnswerInit(service, options, memory.get(), q, r);
                      });
}
