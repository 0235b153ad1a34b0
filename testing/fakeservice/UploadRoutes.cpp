#include "UploadRoutes.h"

#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <atomic>
#include <memory>

namespace {
const QString kTargetPrefix = QStringLiteral("U_1_");
constexpr qint64 kProofSpan = 128 * 1024;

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
    QMutex mutex;
    QMap<QString, Proof> proofs; // by sign key
};

struct InitRequest
{
    qint64 userId = 0;
    QString sha1;
    qint64 size = 0;
    QString name;
    QString target;
    QString path;
    QString signKey;
    QString signVal;
    QString signCheck;
};

QString RandomHex(int bytes)
{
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
    more.insert(QStringLiteral("statuscode"), statuscode);
    more.insert(QStringLiteral("statusmsg"), message);
    reply.SetJson(more);
}

void AnswerToken(FakeReply &reply)
{
    const QString n = QString::number(++s_tokens);
    reply.SetJson({{QStringLiteral("StatusCode"), QStringLiteral("200")},
                   {QStringLiteral("AccessKeyId"), QStringLiteral("STS.id") + n},
                   {QStringLiteral("AccessKeySecret"), QStringLiteral("secret") + n},
                   {QStringLiteral("SecurityToken"), QStringLiteral("token") + n},
                   {QStringLiteral("Expiration"),
                    QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)}});
}

void AnswerRefusal(const InitRequest &init, int appealId, FakeReply &reply)
{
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

// The content of a file the service holds with that hash and size.
std::optional<QByteArray> HeldContent(FakeState &state, const InitRequest &init)
{
    for (const FakeEntry &entry : state.Entries()) {
        if (!entry.folder && entry.content.size() == init.size
            && FakeRouteHelpers::Sha1Of(entry) == init.sha1) {
            return entry.content;
        }
    }
    return std::nullopt;
}

Proof NewProof(const InitRequest &init, const QByteArray &content)
{
    const qint64 first = QRandomGenerator::global()->bounded(content.size());
    const qint64 last = qMin(first + kProofSpan, qint64(content.size())) - 1;
    const QByteArray part = content.mid(int(first), int(last - first + 1));
    return {
        init.sha1, QStringLiteral("%1-%2").arg(first).arg(last), FakeRouteHelpers::Sha1Hex(part)};
}

bool ProofHolds(Memory *memory, const InitRequest &init)
{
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
    *folderId = init.target.mid(kTargetPrefix.size()).toLongLong();
    const FakeEntry *top = FakeRouteHelpers::OwnEntry(state, init.userId, *folderId);
    if (*folderId != 0 && (!top || !top->folder))
        return false;
    for (const QString &name : init.path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        qint64 next = 0;
        for (const FakeEntry &child : state.Children(init.userId, *folderId)) {
            if (child.folder && child.name == name)
                next = child.id;
        }
        if (next == 0)
            next = FakeRouteHelpers::AddFolder(state, init.userId, *folderId, name);
        *folderId = next;
        targets->append(kTargetPrefix + QString::number(next));
    }
    return true;
}

QJsonObject UploadFields(const InitRequest &init, const QString &target)
{
    const QJsonObject callback{
        {QStringLiteral("callbackUrl"),
         ServiceHosts::Url(ServiceHosts::kUploadBroker, QStringLiteral("/3.0/callback.php"))},
        {QStringLiteral("callbackBody"),
         QStringLiteral("bucket=${bucket}&object=${object}&etag=${etag}&size=${size}"
                        "&pick_code=${x:pick_code}&user_id=${x:user_id}&target=${x:target}")}};
    const QJsonObject vars{{QStringLiteral("x:pick_code"), QString()},
                           {QStringLiteral("x:user_id"), QString::number(init.userId)},
                           {QStringLiteral("x:behavior_type"), QStringLiteral("0")},
                           {QStringLiteral("x:source"), QString()},
                           {QStringLiteral("x:target"), target.section(QLatin1Char('/'), -1)},
                           {QStringLiteral("x:task_uid"), QString()}};
    return {{QStringLiteral("status"), 1},
            {QStringLiteral("pickcode"), QString()},
            {QStringLiteral("target"), target},
            {QStringLiteral("bucket"), QStringLiteral("vyn-fake-bucket")},
            {QStringLiteral("object"), QStringLiteral("%1/%2").arg(init.userId).arg(init.sha1)},
            {QStringLiteral("callback"),
             QJsonObject{{QStringLiteral("callback"), JsonText(callback)},
                         {QStringLiteral("callback_var"), JsonText(vars)}}}};
}

// Places the file (a quick upload when content is given) and answers status 1 or 2.
void Accept(FakeService *service,
            const InitRequest &init,
            const std::optional<QByteArray> &content,
            FakeReply &reply)
{
    QStringList targets;
    qint64 folderId = 0;
    QString pickCode;
    const bool placed = service->Edit([&](FakeState &state) {
        if (!PlaceFolders(state, init, &targets, &folderId))
            return false;
        if (content) {
            const qint64 id
                = state.AddEntry({0, init.userId, folderId, false, init.name, *content, {}, {}});
            pickCode = FakeRouteHelpers::PickCodeOf(*state.Entry(id));
        }
        return true;
    });
    if (!placed) {
        Answer(reply, 1, QStringLiteral("no such target"));
        return;
    }
    const QString target = init.path.isEmpty() ? init.target : targets.join(QLatin1Char('/'));
    if (!content) {
        Answer(reply, 0, QString(), UploadFields(init, target));
        return;
    }
    Answer(reply,
           0,
           QString(),
           {{QStringLiteral("status"), 2},
            {QStringLiteral("pickcode"), pickCode},
            {QStringLiteral("target"), target}});
}

InitRequest ReadInit(const FakeRequest &request)
{
    const QMap<QString, QString> &form = request.form;
    InitRequest init;
    init.userId = request.userId;
    init.sha1 = form.value(QStringLiteral("fileid")).toUpper();
    init.size = form.value(QStringLiteral("filesize")).toLongLong();
    init.name = form.value(QStringLiteral("filename"));
    init.target = form.value(QStringLiteral("target"));
    init.path = form.value(QStringLiteral("path"));
    init.signKey = form.value(QStringLiteral("sign_key"));
    init.signVal = form.value(QStringLiteral("sign_val"));
    init.signCheck = form.value(QStringLiteral("sign_check"));
    return init;
}

void AnswerInit(FakeService *service,
                const UploadRoutes::Options &options,
                Memory *memory,
                const FakeRequest &request,
                FakeReply &reply)
{
    const InitRequest init = ReadInit(request);
    if (init.sha1.isEmpty() || init.name.isEmpty() || init.target.isEmpty()) {
        Answer(reply, 1, QStringLiteral("missing fields"));
        return;
    }
    if (options.refused.contains(init.sha1)) {
        AnswerRefusal(init, options.refused.value(init.sha1), reply);
        return;
    }
    const std::optional<QByteArray> held
        = service->Edit([&](FakeState &state) { return HeldContent(state, init); });
    if (held && !held->isEmpty() && init.signVal.isEmpty()) {
        const QString key = RandomHex(8);
        const Proof proof = NewProof(init, *held);
        {
            QMutexLocker lock(&memory->mutex);
            memory->proofs.insert(key, proof);
        }
        Answer(reply,
               701,
               QString(),
               {{QStringLiteral("sign_key"), key}, {QStringLiteral("sign_check"), proof.range}});
        return;
    }
    if (held && !held->isEmpty() && !ProofHolds(memory, init)) {
        Answer(reply, 1, QStringLiteral("proof failed"));
        return;
    }
    Accept(service, init, held, reply);
}
} // namespace

void UploadRoutes::Register(FakeService *service, const Options &options)
{
    const QString api = QString::fromLatin1(ServiceHosts::kApi);
    const QString broker = QString::fromLatin1(ServiceHosts::kUploadBroker);
    const QString get = QStringLiteral("GET");
    auto memory = std::make_shared<Memory>();
    service->AddRoute(get, api, "/app/uploadinfo", [options](const FakeRequest &, FakeReply &r) {
        r.SetJson({{QStringLiteral("state"), true},
                   {QStringLiteral("size_limit"), double(options.sizeLimit)},
                   {QStringLiteral("max_file_num"), options.maxFileCount}});
    });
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
    service->AddRoute(
        get, broker, kTokenPath, [](const FakeRequest &, FakeReply &r) { AnswerToken(r); });
    service->AddRoute(QStringLiteral("POST"),
                      broker,
                      kInitPath,
                      [service, options, memory](const FakeRequest &q, FakeReply &r) {
                          AnswerInit(service, options, memory.get(), q, r);
                      });
}
