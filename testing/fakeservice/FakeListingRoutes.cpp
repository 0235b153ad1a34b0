/*
 * Answers the drive's folder listing, its search and the request that stores a folder's order, all
 * as JSON built from FakeState. Files and Search refuse a foreign "user_id" or folder first, then
 * gather entries (Selected or Matches), pass them through Ordered and let Page cut the slice that
 * is turned into items. Ordering must come before paging, or pages would not fit together.
 * SetOrder writes the caller's folderOrders, which Files reads back when the request names no
 * order itself.
 */
#include "FakeListingRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"

#include <algorithm>

using namespace FakeDriveItems;
using FakeRouteHelpers::PickCodeOf;
using FakeRouteHelpers::Sha1Of;

namespace {
using Entries = QList<const FakeEntry *>;

// Refusal shape of Files and Search; SetOrder answers through FakeRouteHelpers::Failure instead.
QJsonObject Refusal(int number, const QString &text)
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("errno"), number},
            {QStringLiteral("error"), text}};
}

// A missing parameter reads as an empty text, which the callers' number conversions turn into 0:
// no "cid" means the root, no "type" means no kind filter.
QString Param(const FakeRequest &request, const char *name)
{
    return request.params.value(QString::fromLatin1(name));
}

// A missing or unreadable "user_id" counts as 0, so it is refused for a caller whose id is not 0.
bool SameUser(const FakeRequest &request)
{
    return Param(request, "user_id").toLongLong() == request.userId;
}

// Null for the root, which is no entry.
bool FindFolder(FakeState &state, const FakeRequest &request, qint64 cid, FakeEntry **folder)
{
    *folder = nullptr;
    if (cid == 0)
        return true;
    *folder = FakeRouteHelpers::OwnEntry(state, request.userId, cid);
    // The id of a file is refused too, but *folder then still points at that file: look at the
    // result before the pointer.
    return *folder && (*folder)->folder;
}

// The fields folders and files share in a listing.
QJsonObject ListedItem(const FakeUserRecord &record, const FakeEntry &entry)
{
    // Value types differ from field to field and are part of the reply's shape: ids, "fc" and
    // "ism" are texts, "isp" and "opt" are numbers.
    return {{QStringLiteral("fc"), entry.folder ? QStringLiteral("0") : QStringLiteral("1")},
            {QStringLiteral("fid"), QString::number(entry.id)},
            {QStringLiteral("fn"), entry.name},
            {QStringLiteral("uet"), UpdateTime(entry)},
            {QStringLiteral("pc"), PickCodeOf(entry)},
            {QStringLiteral("pid"), QString::number(entry.parentId)},
            {QStringLiteral("isp"), IsHidden(entry) ? 1 : 0},
            {QStringLiteral("ism"), IsStarred(entry) ? "1" : "0"},
            {QStringLiteral("opt"), entry.fields.value(QStringLiteral("opt")).toLongLong()},
            {QStringLiteral("ic"), QStringLiteral("0")},
            {QStringLiteral("fl"), Labels(record, entry)}};
}

QJsonObject FolderItem(const FakeUserRecord &record, const FakeEntry &entry)
{
    QJsonObject item = ListedItem(record, entry);
    item.insert(QStringLiteral("fco"), QString());
    return Overlay(item, entry);
}

// A file carries the shared fields plus its own. Overlay comes last so that it works on the
// complete item.
QJsonObject FileItem(const FakeUserRecord &record, const FakeEntry &entry)
{
    QJsonObject item = ListedItem(record, entry);
    const QJsonObject more{{QStringLiteral("sha1"), Sha1Of(entry)},
                           {QStringLiteral("fs"), QString::number(Size(entry))},
                           {QStringLiteral("ico"), Extension(entry.name)},
                           {QStringLiteral("thumb"), ThumbUrl(entry)},
                           {QStringLiteral("muc"), QString()},
                           {QStringLiteral("v_img"), QString()},
                           {QStringLiteral("isv"), IsVideo(entry) ? 1 : 0},
                           {QStringLiteral("def2"), Definition(entry)},
                           {QStringLiteral("play_long"), PlayLength(entry)}};
    for (auto it = more.begin(); it != more.end(); ++it)
        item.insert(it.key(), it.value());
    return Overlay(item, entry);
}

// Search names the same facts differently from a listing, and differently again for folders and
// files. "category_id" is the trap: folder 7 inside folder 3 has "category_id" 7 and "parent_id"
// 3, while file 9 inside folder 7 has "file_id" 9 and "category_id" 7.
QJsonObject SearchItem(const FakeUserRecord &record, const FakeEntry &entry)
{
    const QString id = QString::number(entry.id);
    const QString parent = QString::number(entry.parentId);
    const QString starred = IsStarred(entry) ? QStringLiteral("1") : QStringLiteral("0");
    if (entry.folder) {
        return Overlay({{QStringLiteral("type"), 0},
                        {QStringLiteral("category_name"), entry.name},
                        {QStringLiteral("category_id"), id},
                        {QStringLiteral("parent_id"), parent},
                        {QStringLiteral("utime"), UpdateTime(entry)},
                        {QStringLiteral("pick_code"), PickCodeOf(entry)},
                        {QStringLiteral("is_mark"), starred},
                        {QStringLiteral("is_private"), IsHidden(entry) ? 1 : 0},
                        {QStringLiteral("ico"), QString()},
                        {QStringLiteral("fl"), Labels(record, entry)}},
                       entry);
    }
    return Overlay({{QStringLiteral("type"), 1},
                    {QStringLiteral("file_name"), entry.name},
                    {QStringLiteral("file_id"), id},
                    {QStringLiteral("category_id"), parent},
                    {QStringLiteral("user_utime"), UpdateTime(entry)},
                    {QStringLiteral("pick_code"), PickCodeOf(entry)},
                    {QStringLiteral("is_mark"), starred},
                    {QStringLiteral("is_private"), IsHidden(entry) ? 1 : 0},
                    {QStringLiteral("sha1"), Sha1Of(entry)},
                    {QStringLiteral("ico"), Extension(entry.name)},
                    {QStringLiteral("file_size"), QString::number(Size(entry))},
                    {QStringLiteral("thumb_url"), ThumbUrl(entry)},
                    {QStringLiteral("muc"), QString()},
                    {QStringLiteral("video_img_url"), QString()},
                    {QStringLiteral("is_video"), IsVideo(entry) ? 1 : 0},
                    {QStringLiteral("definition2"), Definition(entry)},
                    {QStringLiteral("play_long"), PlayLength(entry)},
                    {QStringLiteral("fl"), Labels(record, entry)}},
                   entry);
}

// Strictly less, so equal entries are before each other in neither direction. Any order besides
// name and size compares extensions; Ordered calls this for "file_type" only in that case.
bool Before(const FakeEntry *a, const FakeEntry *b, const QString &order)
{
    if (order == QStringLiteral("file_name"))
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    if (order == QStringLiteral("file_size"))
        return Size(*a) < Size(*b);
    return Extension(a->name) < Extension(b->name);
}

// Folders first; each group in the asked order. Entries arrive by ascending
// id, which is the order by age, so only the other orders sort.
Entries Ordered(Entries entries, const QString &order, bool ascending)
{
    static const QStringList sorted{"file_name", "file_size", "file_type"};
    if (sorted.contains(order)) {
        // Descending swaps the arguments instead of reversing the result, so ties stay in id order
        // both ways: ids 1, 2, 3 with sizes 5, 5, 9 come out as 3, 1, 2, where a reversal would
        // give 3, 2, 1.
        std::stable_sort(
            entries.begin(), entries.end(), [&](const FakeEntry *a, const FakeEntry *b) {
                return ascending ? Before(a, b, order) : Before(b, a, order);
            });
    } else if (!ascending) {
        std::reverse(entries.begin(), entries.end());
    }
    // Has to run after the sort or reversal, and has to be stable to keep that order inside each
    // group: file 4, folder 3, file 2, folder 1 becomes 3, 1, 4, 2.
    std::stable_partition(
        entries.begin(), entries.end(), [](const FakeEntry *entry) { return entry->folder; });
    return entries;
}

// Walks from the folder up through its parents, putting each in front, and sets the root before
// them all: folder 7 inside folder 3 gives 0, 3, 7. The walk stops at the first id that has no
// entry or belongs to another user.
QJsonArray PathOf(FakeState &state, qint64 userId, qint64 cid)
{
    QJsonArray path;
    for (const FakeEntry *folder = state.Entry(cid); folder && folder->userId == userId;
         folder = state.Entry(folder->parentId)) {
        path.prepend(QJsonObject{{QStringLiteral("cid"), QString::number(folder->id)},
                                 {QStringLiteral("name"), folder->name}});
    }
    path.prepend(QJsonObject{{QStringLiteral("cid"), QStringLiteral("0")},
                             {QStringLiteral("name"), "根目录"}});
    return path;
}

// What a folder listing shows: the folder's own entries, or with "star" or
// "type" the matching entries anywhere below it.
Entries Selected(FakeState &state, const FakeRequest &request, qint64 cid)
{
    const bool starred = Param(request, "star") == QStringLiteral("1");
    const int kind = Param(request, "type").toInt();
    const Entries candidates = starred || kind > 0 ? state.Descendants(request.userId, cid)
                                                   : state.ChildEntries(request.userId, cid);
    Entries selected;
    for (const FakeEntry *entry : candidates) {
        if (!Listed(state, request.userId, *entry))
            continue;
        // Both filters must hold when both are given: "star=1" with "type=2" keeps only starred
        // entries of kind 2.
        if ((starred && !IsStarred(*entry)) || (kind > 0 && Kind(*entry) != kind))
            continue;
        selected.append(entry);
    }
    return selected;
}

// Builds one page of a folder. The checks run before anything is stamped, so a refused request
// leaves the folder's open time alone.
QJsonObject Files(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Refusal(990002, QStringLiteral("用户不匹配"));
    const qint64 cid = Param(request, "cid").toLongLong();
    FakeEntry *folder = nullptr;
    if (!FindFolder(state, request, cid, &folder))
        return Refusal(20004, QStringLiteral("目录不存在"));
    // The root has no entry to stamp, hence the test for null.
    if (folder && Param(request, "record_open_time") == QStringLiteral("1"))
        StampOpenTime(folder);
    // A folder listed without an order of the request's own lists as its owner chose.
    const FakeFolderOrder stored = state.Record(request.userId).folderOrders.value(cid);
    // The mere presence of "o" sets the stored order aside, even when its value is empty; an empty
    // order then lists by age.
    const bool useStored = !request.params.contains(QStringLiteral("o")) && !stored.order.isEmpty();
    const QString order
        = useStored ? stored.order
                    : request.params.value(QStringLiteral("o"), QStringLiteral("user_ptime"));
    // Direction goes with the order: while the stored order is used, an "asc" in the request has
    // no effect. Without a stored order, all but "0" means ascending, a missing "asc" included.
    const bool ascending
        = useStored ? stored.ascending : Param(request, "asc") != QStringLiteral("0");
    const Entries entries = Ordered(Selected(state, request, cid), order, ascending);
    const FakeUserRecord &record = state.Record(request.userId);
    QJsonArray data;
    for (const FakeEntry *entry :
         Page(entries, Param(request, "offset").toInt(), Param(request, "limit").toInt())) {
        data.append(entry->folder ? FolderItem(record, *entry) : FileItem(record, *entry));
    }
    // "count" is the number of entries before paging, so a client can tell whether more pages
    // follow. "order" and "is_asc" report what was really applied, which may be the stored order.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("errno"), 0},
            {QStringLiteral("cid"), QString::number(cid)},
            {QStringLiteral("count"), entries.size()},
            {QStringLiteral("order"), order},
            {QStringLiteral("is_asc"), ascending ? 1 : 0},
            {QStringLiteral("offset"), Param(request, "offset").toInt()},
            {QStringLiteral("data"), data},
            {QStringLiteral("path"), PathOf(state, request.userId, cid)}};
}

// "file_label" takes precedence: once it is present, "search_value" is not looked at. An empty
// label or text matches nothing rather than everything.
bool Matches(const FakeEntry &entry, const FakeRequest &request)
{
    if (request.params.contains(QStringLiteral("file_label"))) {
        const QString label = Param(request, "file_label");
        const QVariantList labels = entry.fields.value(QStringLiteral("labels")).toList();
        return !label.isEmpty() && labels.contains(label.toLongLong());
    }
    const QString text = Param(request, "search_value");
    return !text.isEmpty() && entry.name.contains(text, Qt::CaseInsensitive);
}

QJsonObject Search(FakeState &state, const FakeRequest &request)
{
    if (!SameUser(request))
        return Refusal(990002, QStringLiteral("用户不匹配"));
    const qint64 cid = Param(request, "cid").toLongLong();
    FakeEntry *folder = nullptr;
    if (!FindFolder(state, request, cid, &folder))
        return Refusal(20004, QStringLiteral("目录不存在"));
    Entries found;
    for (const FakeEntry *entry : state.Descendants(request.userId, cid)) {
        if (Listed(state, request.userId, *entry) && Matches(*entry, request))
            found.append(entry);
    }
    // An empty order with ascending set sorts nothing: the hits keep their order by id and folders
    // only move ahead of files.
    found = Ordered(found, QString(), true);
    const FakeUserRecord &record = state.Record(request.userId);
    QJsonArray data;
    for (const FakeEntry *entry :
         Page(found, Param(request, "offset").toInt(), Param(request, "limit").toInt())) {
        data.append(SearchItem(record, *entry));
    }
    return {{QStringLiteral("state"), true},
            {QStringLiteral("errno"), 0},
            {QStringLiteral("count"), found.size()},
            {QStringLiteral("offset"), Param(request, "offset").toInt()},
            {QStringLiteral("data"), data}};
}
// Stores how a folder of the caller's lists from now on.
QJsonObject SetOrder(FakeState &state, const FakeRequest &request)
{
    static const QStringList orders{"file_name", "file_size", "file_type", "user_ptime"};
    const qint64 cid = request.form.value(QStringLiteral("file_id")).toLongLong();
    FakeEntry *folder = nullptr;
    // An empty "file_id" would convert to 0 and change the root's order, so it is refused before
    // the conversion counts. An explicit "0" does mean the root.
    if (request.form.value(QStringLiteral("file_id")).isEmpty()
        || !FindFolder(state, request, cid, &folder)) {
        return FakeRouteHelpers::Failure(QStringLiteral("error"), QStringLiteral("目录不存在"));
    }
    const QString order = request.form.value(QStringLiteral("user_order"));
    if (!orders.contains(order))
        return FakeRouteHelpers::Failure(QStringLiteral("error"), QStringLiteral("排序方式错误"));
    // Kept per user and folder, the root under key 0, and replaced by a later call. The order was
    // checked against the list above, so Files can tell a stored order from none by its being
    // non-empty.
    state.Record(request.userId).folderOrders[cid]
        = {order, request.form.value(QStringLiteral("user_asc")) != QStringLiteral("0")};
    return FakeRouteHelpers::Success();
}
} // namespace

void AddListingRoutes(FakeService &service)
{
    using FakeRouteHelpers::ApiLabel;
    using FakeRouteHelpers::StateRoute;
    service.AddRoute("GET", ApiLabel(), "/pc/ufile/files", StateRoute(service, Files));
    service.AddRoute("GET", ApiLabel(), "/pc/ufile/search", StateRoute(service, Search));
    service.AddRoute("POST", ApiLabel(), "/pc/ufile/order", StateRoute(service, SetOrder));
}
