/*
 * Builds two paged listings from the account's state: the recycle bin and the files received from
 * others. Both check the user id in the query, put a copy of the records in order with the newest
 * first, cut out a page and join each record with its drive entry. The record supplies what
 * belongs to the event, such as its time, and the entry supplies name, size and codes. Overlay
 * comes last in each item, so that an entry's own fields can override the computed values. Nothing
 * here changes the state.
 */
#include "FakeListRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"

#include <algorithm>

using namespace FakeDriveItems;
using FakeRouteHelpers::PickCodeOf;
using FakeRouteHelpers::Sha1Of;

namespace {
const QString kMismatch = QStringLiteral("用户不匹配");

// A missing or malformed number counts as 0, so a listing without an offset starts at the first
// item.
int Offset(const FakeRequest &request)
{
    return request.params.value(QStringLiteral("offset")).toInt();
}

int Limit(const FakeRequest &request)
{
    return request.params.value(QStringLiteral("limit")).toInt();
}

bool SameUser(const FakeRequest &request)
{
    return request.params.value(QStringLiteral("user_id")).toLongLong() == request.userId;
}

// These lists' refusals name the error in a text "errno".
QJsonObject TextRefusal(const QString &number, const QString &text)
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("errno"), number},
            {QStringLiteral("error"), text}};
}

// Gives an empty text when the user has no such entry, for example when the folder has since been
// deleted for good.
QString EntryName(FakeState &state, qint64 userId, qint64 id)
{
    const FakeEntry *entry = FakeRouteHelpers::OwnEntry(state, userId, id);
    return entry ? entry->name : QString();
}

// The folder shown is the one the entry left, taken from the bin's record, because the entry's own
// parent id now marks it as deleted. Type "2" is a folder and "1" a file.
QJsonObject RecycledItem(FakeState &state, const FakeRecycled &recycled, const FakeEntry &entry)
{
    return Overlay(
        {{QStringLiteral("id"), QString::number(entry.id)},
         {QStringLiteral("file_name"), entry.name},
         {QStringLiteral("type"), entry.folder ? "2" : "1"},
         {QStringLiteral("cid"), QString::number(recycled.formerParentId)},
         {QStringLiteral("parent_name"), EntryName(state, entry.userId, recycled.formerParentId)},
         {QStringLiteral("dtime"), QString::number(recycled.deletedAt)},
         {QStringLiteral("file_size"), QString::number(Size(entry))},
         {QStringLiteral("pick_code"), PickCodeOf(entry)},
         {QStringLiteral("sha1"), entry.folder ? QString() : Sha1Of(entry)},
         {QStringLiteral("ico"), Extension(entry.name)},
         {QStringLiteral("thumb_url"), ThumbUrl(entry)},
         {QStringLiteral("play_long"), PlayLength(entry)},
         {QStringLiteral("def2"), Definition(entry)}},
        entry);
}

// Newest deletion first.
QJsonObject RecycleBin(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return TextRefusal(QStringLiteral("990002"), kMismatch);
    const FakeUserRecord &record = state.Record(request.userId);
    QList<FakeRecycled> recycled = record.recycleBin;
    // The reversal gives the newest first only as long as deletions are appended to the bin in
    // order; the times themselves are not compared. It works on a copy, so the stored order stays.
    std::reverse(recycled.begin(), recycled.end());
    QJsonArray data;
    for (const FakeRecycled &item : Page(recycled, Offset(request), Limit(request))) {
        // A record whose entry no longer exists is left out of the page, though "count" still
        // includes it.
        if (const FakeEntry *entry = state.Entry(item.entryId))
            data.append(RecycledItem(state, item, *entry));
    }
    // Here "errno" is the number 0, while a refusal carries it as text. "count" is the size of the
    // whole bin, not of the page.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("errno"), 0},
            {QStringLiteral("count"), QString::number(recycled.size())},
            {QStringLiteral("rb_pass"), record.recyclePassword ? 1 : 0},
            {QStringLiteral("offset"), Offset(request)},
            {QStringLiteral("data"), data}};
}

// "id" is the number of the history record and "file_id" that of the entry. The parent is the
// entry's present one, so a file that has been moved since is shown where it is now. Unlike in the
// bin, a folder is 0 and a file 1.
QJsonObject ReceivedItem(FakeState &state,
                         qint64 userId,
                         const FakeHistoryEntry &record,
                         const FakeEntry &entry)
{
    return Overlay({{QStringLiteral("id"), QString::number(record.id)},
                    {QStringLiteral("file_id"), QString::number(entry.id)},
                    {QStringLiteral("file_category"), entry.folder ? 0 : 1},
                    {QStringLiteral("file_name"), entry.name},
                    {QStringLiteral("parent_id"), QString::number(entry.parentId)},
                    {QStringLiteral("parent_name"), EntryName(state, userId, entry.parentId)},
                    {QStringLiteral("create_time"), double(record.createTime)},
                    {QStringLiteral("file_size"), double(Size(entry))},
                    {QStringLiteral("share_state"), QString::number(record.shareState)},
                    {QStringLiteral("pick_code"), PickCodeOf(entry)},
                    {QStringLiteral("isp"), IsHidden(entry) ? 1 : 0},
                    {QStringLiteral("ism"), IsStarred(entry) ? "1" : "0"},
                    {QStringLiteral("sha1"), entry.folder ? QString() : Sha1Of(entry)},
                    {QStringLiteral("ico"), Extension(entry.name)},
                    {QStringLiteral("thumb"), ThumbUrl(entry)},
                    {QStringLiteral("vdi"), Definition(entry)},
                    {QStringLiteral("play_long"), PlayLength(entry)}},
                   entry);
}

QJsonObject Received(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return FakeRouteHelpers::Failure(QStringLiteral("error"), kMismatch);
    QList<FakeHistoryEntry> records;
    for (const FakeHistoryEntry &record : state.Record(request.userId).receiveHistory) {
        // Records of other types, or whose entry the user no longer has, drop out before sorting
        // and paging. "total" therefore counts just what can be listed, and the loop below can use
        // each entry without a test for null.
        if ((record.type == 1 || record.type == 7)
            && FakeRouteHelpers::OwnEntry(state, request.userId, record.fileId)) {
            records.append(record);
        }
    }
    // Records of the same second keep the order they have in the history.
    std::stable_sort(
        records.begin(), records.end(), [](const FakeHistoryEntry &a, const FakeHistoryEntry &b) {
            return a.createTime > b.createTime;
        });
    QJsonArray list;
    for (const FakeHistoryEntry &record : Page(records, Offset(request), Limit(request))) {
        const FakeEntry *entry = state.Entry(record.fileId);
        list.append(ReceivedItem(state, request.userId, record, *entry));
    }
    return FakeRouteHelpers::Success(
        QJsonObject{{QStringLiteral("total"), records.size()}, {QStringLiteral("list"), list}});
}
} // namespace

void AddListRoutes(FakeService &service)
{
    using FakeRouteHelpers::ApiLabel;
    using FakeRouteHelpers::StateRoute;
    service.AddRoute("GET", ApiLabel(), "/pc/rb", StateRoute(service, RecycleBin));
    service.AddRoute("GET", ApiLabel(), "/pc/history/receive_list", StateRoute(service, Received));
}
