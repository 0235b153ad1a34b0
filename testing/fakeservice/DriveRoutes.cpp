/*
 * Answers the drive's download routes from the service's shared state. The two walk routes list
 * the folders or files below a pick code in pages; the address route hands out a file's address
 * with a cookie signed over its pick code; the file route serves the bytes when that cookie comes
 * back. Register draws the signing secret and copies it into the last two handlers, so a cookie
 * holds only within one registration. What the handlers need from the state is copied out inside
 * service->Edit, before the reply is written.
 */
#include "DriveRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

using FakeDriveItems::Overlay;
using FakeRouteHelpers::PickCodeOf;
using FakeRouteHelpers::Sha1Of;

namespace {
const QByteArray kAddressCookie = "DLS";

QJsonObject FolderJson(const FakeEntry &entry)
{
    return Overlay({{QStringLiteral("fn"), entry.name},
                    {QStringLiteral("fid"), QString::number(entry.id)},
                    {QStringLiteral("pid"), QString::number(entry.parentId)}},
                   entry);
}

QJsonObject FileJson(const FakeEntry &entry)
{
    return Overlay({{QStringLiteral("pc"), PickCodeOf(entry)},
                    {QStringLiteral("fid"), QString::number(entry.id)},
                    {QStringLiteral("pid"), QString::number(entry.parentId)},
                    {QStringLiteral("sha1"), Sha1Of(entry)},
                    {QStringLiteral("fs"), double(FakeDriveItems::Size(entry))}},
                   entry);
}

// Leaves the HTTP status as it is: a refusal shows in the JSON body alone, with the same text
// under "error" and "msg".
void Refuse(FakeReply &reply, int number, const QString &text)
{
    reply.SetJson({{QStringLiteral("state"), false},
                   {QStringLiteral("errno"), number},
                   {QStringLiteral("error"), text},
                   {QStringLiteral("msg"), text}});
}

// What ReadWalk gathers: entries holds the whole list, and AnswerWalk cuts the asked page from it.
struct WalkPage
{
    QJsonObject root;
    QJsonArray entries;
};

// Returns false, with walk untouched, when the pick code finds nothing or names a file. The JSON
// is built within the callback, so that no pointer into the state is used after Edit returns.
bool ReadWalk(FakeService *service, const FakeRequest &request, bool folders, WalkPage *walk)
{
    const QString pick = request.params.value(QStringLiteral("pickcode"));
    return service->Edit([&](FakeState &state) {
        const FakeEntry *folder = FakeRouteHelpers::FindByPickCode(state, request.userId, pick);
        if (!folder || !folder->folder)
            return false;
        walk->root = Overlay({{QStringLiteral("fn"), folder->name},
                              {QStringLiteral("fid"), QString::number(folder->id)}},
                             *folder);
        // One pass serves both walks: the flag picks the kind to keep, and the order is the one
        // Descendants gives.
        for (const FakeEntry *entry : state.Descendants(request.userId, folder->id)) {
            if (entry->folder == folders)
                walk->entries.append(folders ? FolderJson(*entry) : FileJson(*entry));
        }
        return true;
    });
}

void AnswerWalk(
    FakeService *service, int pageLimit, bool folders, const FakeRequest &request, FakeReply &reply)
{
    WalkPage walk;
    if (!ReadWalk(service, request, folders, &walk)) {
        Refuse(reply, 70004, QStringLiteral("目录不存在"));
        return;
    }
    // toInt gives 0 for a missing or unreadable value, which then gets the full limit. With a
    // limit of 5000, per_page=9000 is cut to 5000 and per_page=100 stays.
    int perPage = request.params.value(QStringLiteral("per_page")).toInt();
    if (perPage <= 0 || perPage > pageLimit)
        perPage = pageLimit;
    const int page = qMax(1, request.params.value(QStringLiteral("page")).toInt());
    // Pages count from 1. With 250 entries and 100 per page, page 3 starts at 200, lists 50
    // entries and has no next page, since 300 is not below 250. A page past the end gets an empty
    // list, not a refusal.
    const int start = (page - 1) * perPage;
    QJsonArray list;
    for (int i = start; i < qMin(start + perPage, walk.entries.size()); ++i)
        list.append(walk.entries.at(i));
    QJsonObject data{{QStringLiteral("has_next_page"), start + perPage < walk.entries.size()},
                     {QStringLiteral("list"), list}};
    // The asked folder itself goes out only with the folder walk; the file walk's answer has no
    // "root" key.
    if (folders)
        data.insert(QStringLiteral("root"), walk.root);
    reply.SetJson({{QStringLiteral("state"), true}, {QStringLiteral("data"), data}});
}

// Ties a cookie to one pick code. AnswerAddress and AnswerBytes both compute it from the secret,
// so nothing is stored between the two requests, and the cookie of one file does not fit another.
QByteArray AddressSign(const QByteArray &secret, const QString &pick)
{
    return QCryptographicHash::hash(secret + pick.toUtf8(), QCryptographicHash::Sha1).toHex();
}

// A file marked as a violation or in review still gets its name, size and hash; only its address
// is emptied. "can_appeal" is passed on and does not empty the address by itself.
QJsonObject DownloadInfo(const FakeEntry &entry, const QString &address)
{
    const bool violation = entry.fields.value(QStringLiteral("is_violation")).toBool();
    const bool inReview = entry.fields.value(QStringLiteral("is_inreview")).toBool();
    const QJsonObject url{
        {QStringLiteral("url"), violation || inReview ? QString() : address},
        {QStringLiteral("is_violation"), violation},
        {QStringLiteral("is_inreview"), inReview},
        {QStringLiteral("can_appeal"), entry.fields.value(QStringLiteral("can_appeal")).toBool()},
        {QStringLiteral("want_appeal_id"), 0}};
    return {{QStringLiteral("file_name"), entry.name},
            {QStringLiteral("file_size"), double(FakeDriveItems::Size(entry))},
            {QStringLiteral("sha1"), Sha1Of(entry)},
            {QStringLiteral("url"), url}};
}

void AnswerAddress(FakeService *service,
                   const QByteArray &secret,
                   const FakeRequest &request,
                   FakeReply &reply)
{
    // A body that is not a JSON object gives an empty pick code here, not an error of its own.
    const QString pick = QJsonDocument::fromJson(request.plainBody)
                             .object()
                             .value(QStringLiteral("pickcode"))
                             .toString();
    // Copies the entry out, because it is used after the callback has returned. A folder counts as
    // not found.
    std::optional<FakeEntry> entry = service->Edit([&](FakeState &state) {
        const FakeEntry *found = FakeRouteHelpers::FindByPickCode(state, request.userId, pick);
        return found && !found->folder ? std::optional<FakeEntry>(*found) : std::nullopt;
    });
    // A request that did not come message-encoded gets the same refusal as an unknown pick code.
    if (!request.messageEncoded || !entry) {
        Refuse(reply, 50028, QStringLiteral("文件不存在"));
        return;
    }
    // "t" lies 3600 seconds ahead. AnswerBytes decides by the cookie and reads neither query
    // value.
    QString address
        = QStringLiteral("http://%1.%2/file/%3?c=2&t=%4")
              .arg(QLatin1String(DriveRoutes::kDownloadLabel), ServiceHosts::MainDomain(), pick)
              .arg(QDateTime::currentSecsSinceEpoch() + 3600);
    const QString elsewhere = entry->fields.value(QStringLiteral("download_url")).toString();
    if (!elsewhere.isEmpty())
        address = elsewhere;
    // The answer is an object keyed by the file's id, so a file with id 42 comes as {"42": {...}}.
    // It is encoded as a whole before it goes into "data".
    const QJsonObject info{{QString::number(entry->id), DownloadInfo(*entry, address)}};
    const QByteArray data
        = service->EncodeMessage(request, QJsonDocument(info).toJson(QJsonDocument::Compact));
    reply.SetJson(
        {{QStringLiteral("state"), true}, {QStringLiteral("data"), QString::fromLatin1(data)}});
    // Set along with every address, even an emptied one or one taken from "download_url".
    reply.SetCookie(kAddressCookie, AddressSign(secret, pick));
}

void AnswerBytes(FakeService *service,
                 const QByteArray &secret,
                 const FakeRequest &request,
                 FakeReply &reply)
{
    const QString pick = QString::fromLatin1(request.path.mid(int(strlen("/file/"))));
    // The address is the only credential: any account's file may be asked for.
    const FakeEntry file = service->Edit([&](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            if (!entry.folder && PickCodeOf(entry) == pick)
                return entry;
        }
        return FakeEntry();
    });
    reply.contentType = "application/octet-stream";
    // Checked before content is put into the reply, so a wrong or missing cookie gets 403 whether
    // or not the file exists.
    if (request.Cookies().value(kAddressCookie) != AddressSign(secret, pick)) {
        reply.status = 403;
        return;
    }
    reply.body = file.content;
    reply.bodyFile = file.sourceFile;
    // The listener cuts the body to the asked range and answers 416 for one it cannot serve.
    if (!request.Header("Range").isEmpty())
        reply.status = 206;
}
} // namespace

void DriveRoutes::Register(FakeService *service, int pageLimit)
{
    const QString api = QString::fromLatin1(ServiceHosts::kApi);
    const QString get = QStringLiteral("GET");
    // Uninitialized memory is fine here only because the loop below fills all 16 bytes before the
    // handlers copy them.
    QByteArray secret(16, Qt::Uninitialized);
    for (char &byte : secret)
        byte = char(QRandomGenerator::global()->bounded(256));
    // The handlers run after Register has returned, so they capture by value; the service is held
    // as a plain pointer and has to outlive its routes.
    service->AddRoute(get, api, "/pc/ufile/downfolders", [=](const FakeRequest &q, FakeReply &r) {
        AnswerWalk(service, pageLimit, true, q, r);
    });
    service->AddRoute(get, api, "/pc/ufile/downfiles", [=](const FakeRequest &q, FakeReply &r) {
        AnswerWalk(service, pageLimit, false, q, r);
    });
    service->AddRoute(
        QStringLiteral("POST"), api, "/pc/ufile/downurl", [=](const FakeRequest &q, FakeReply &r) {
            AnswerAddress(service, secret, q, r);
        });
    // The host label is the one AnswerAddress puts at the front of its addresses, so the two must
    // stay the same.
    service->AddRoute(
        get,
        QString::fromLatin1(kDownloadLabel),
        "/file/*",
        [=](const FakeRequest &q, FakeReply &r) { AnswerBytes(service, secret, q, r); },
        FakeService::Access::Open);
}
