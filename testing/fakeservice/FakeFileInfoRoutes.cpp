/*
 * Answers the API host's questions about single entries, creates folder paths, exports folder
 * trees and reports supervision results. Export works in two stages: a POST stores a job in the
 * account's record, and GET polls use up its waiting count before one of them writes the tree
 * file. The error replies differ from handler to handler in their keys, so a new failure must take
 * the form of its own route.
 */
#include "FakeFileInfoRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"

#include <QJsonArray>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");

// Counts and sizes of what lies directly in a folder, as texts.
QJsonObject FolderFigures(const FakeState &state, qint64 userId, qint64 folderId)
{
    int folders = 0;
    qint64 bytes = 0;
    const QList<FakeEntry> children = state.Children(userId, folderId);
    for (const FakeEntry &child : children) {
        // "count" covers folders too: two folders and three files give a folder_count of "2" and a
        // count of "5".
        folders += child.folder ? 1 : 0;
        bytes += TreeSize(state, child);
    }
    return {{QStringLiteral("folder_count"), QString::number(folders)},
            {QStringLiteral("count"), QString::number(children.size())},
            {QStringLiteral("size"), SizeText(bytes)},
            {QStringLiteral("og_size"), QString::number(bytes)}};
}

QJsonObject EntryDetail(const FakeState &state, const FakeEntry &entry)
{
    // An upload's bytes stay in the file it came in: the size the list shows.
    const qint64 bytes = FakeDriveItems::Size(entry);
    // A folder's figures come from its children. A file has zero counts and its own size, and only
    // a file gets a "sha1".
    QJsonObject detail = entry.folder
                             ? FolderFigures(state, entry.userId, entry.id)
                             : QJsonObject{{QStringLiteral("folder_count"), QStringLiteral("0")},
                                           {QStringLiteral("count"), QStringLiteral("0")},
                                           {QStringLiteral("size"), SizeText(bytes)},
                                           {QStringLiteral("og_size"), QString::number(bytes)},
                                           {QStringLiteral("sha1"), Sha1Of(entry)}};
    detail.insert(QStringLiteral("file_name"), entry.name);
    detail.insert(QStringLiteral("pick_code"), PickCodeOf(entry));
    detail.insert(QStringLiteral("open_time"), 0);
    // The service keeps one time of an entry: it was put there then.
    detail.insert(QStringLiteral("ptime"), FakeDriveItems::UpdateTime(entry));
    detail.insert(QStringLiteral("play_long"), FakeDriveItems::PlayLength(entry));
    // A hidden entry ("isp" 1 in its listing) says so in its details too.
    detail.insert(QStringLiteral("is_private"),
                  entry.fields.value(QStringLiteral("isp")).toInt() == 1 ? QStringLiteral("1")
                                                                         : QStringLiteral("0"));
    // Comes last so that the entry's fields override the computed values, for example the fixed
    // open_time of 0. Unlike FakeDriveItems::Overlay, this also adds keys the reply did not have.
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it)
        detail.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return detail;
}

// The folders from the root down to the entry's parent.
QJsonArray Paths(FakeState &state, const FakeEntry &entry)
{
    QJsonArray paths;
    // Climbs from the parent by parentId until no entry is found, putting each folder in front. A
    // file in "b" inside "a" thus gives the root, "a", "b"; the entry itself is not part of the
    // list.
    for (const FakeEntry *folder = state.Entry(entry.parentId); folder;
         folder = state.Entry(folder->parentId)) {
        paths.prepend(QJsonObject{{QStringLiteral("file_id"), QString::number(folder->id)},
                                  {QStringLiteral("file_name"), folder->name}});
    }
    // The root has no entry of its own, so it is added by hand.
    paths.prepend(QJsonObject{{QStringLiteral("file_id"), QStringLiteral("0")},
                              {QStringLiteral("file_name"), QStringLiteral("根目录")}});
    return paths;
}

QJsonObject Detail(FakeState &state, const FakeRequest &request)
{
    const QString cid = request.params.value(QStringLiteral("cid"));
    // The root is answered before the lookup, as it has no entry. Its reply holds the figures
    // only, without name, pick code or paths.
    if (cid == QStringLiteral("0"))
        return FolderFigures(state, request.userId, 0);
    const FakeEntry *entry = OwnEntry(state, request.userId, cid.toLongLong());
    if (!entry)
        return Failure(kError, QStringLiteral("文件不存在"));
    QJsonObject detail = EntryDetail(state, *entry);
    // A "paths" field of the entry has already been copied by EntryDetail and must not be
    // overwritten here.
    if (!detail.contains(QStringLiteral("paths")))
        detail.insert(QStringLiteral("paths"), Paths(state, *entry));
    return detail;
}

// This reply's "state" is a number.
QJsonObject FileRecord(FakeState &state, const FakeRequest &request)
{
    // When both are given, file_id decides and pick_code is ignored.
    const QString fileId = request.params.value(QStringLiteral("file_id"));
    const FakeEntry *entry
        = fileId.isEmpty() ? FindByPickCode(
              state, request.userId, request.params.value(QStringLiteral("pick_code")))
                           : OwnEntry(state, request.userId, fileId.toLongLong());
    if (!entry)
        return {{QStringLiteral("state"), 0},
                {QStringLiteral("message"), QStringLiteral("文件不存在")}};
    // Ids and the size go out as texts. The "aid" is "1" unless the entry's fields name another.
    QJsonObject data{
        {QStringLiteral("aid"), entry->fields.value(QStringLiteral("aid"), "1").toString()},
        {QStringLiteral("fid"), QString::number(entry->id)},
        {QStringLiteral("fn"), entry->name},
        {QStringLiteral("pc"), PickCodeOf(*entry)},
        {QStringLiteral("fs"), QString::number(FakeDriveItems::Size(*entry))},
        {QStringLiteral("pid"), QString::number(entry->parentId)}};
    if (!entry->folder)
        data.insert(QStringLiteral("sha1"), Sha1Of(*entry));
    return {{QStringLiteral("state"), 1}, {QStringLiteral("data"), data}};
}

// The error form of add_path, whose success reply carries errCode 0 instead.
QJsonObject PathError(int code, const QString &text)
{
    return {{QStringLiteral("errCode"), code}, {kError, text}};
}

// Reuses the first folder of exactly that name, case included, and creates one otherwise. A file
// of the same name does not count, so the folder is then made beside it.
qint64 ChildFolder(FakeState &state, qint64 userId, qint64 parentId, const QString &name)
{
    for (const FakeEntry &child : state.Children(userId, parentId)) {
        if (child.folder && child.name == name)
            return child.id;
    }
    return AddFolder(state, userId, parentId, name);
}

// Makes every missing folder of the path and answers the last one's id.
QJsonObject AddPath(FakeState &state, const FakeRequest &request)
{
    // The form names the account a second time, and it must be the one the request belongs to. A
    // missing user_id reads as 0.
    if (request.form.value(QStringLiteral("user_id")).toLongLong() != request.userId)
        return PathError(990002, QStringLiteral("用户不匹配"));
    qint64 folderId = request.form.value(QStringLiteral("parent_id")).toLongLong();
    const FakeEntry *parent = OwnEntry(state, request.userId, folderId);
    if (folderId != 0 && (!parent || !parent->folder))
        return PathError(20004, QStringLiteral("父目录不存在"));
    // Empty parts are dropped, so "/a//b/" names the two folders "a" and "b".
    const QStringList names
        = request.form.value(QStringLiteral("path")).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // All names are checked before the first folder is made, so a refused path leaves nothing
    // behind.
    if (names.isEmpty() || names.contains(QStringLiteral("."))
        || names.contains(QStringLiteral("..")))
        return PathError(20001, QStringLiteral("目录名错误"));
    // Each folder found or made becomes the parent of the next name. With "a" present, "a/b" adds
    // only "b", and sending the path again answers the same id.
    for (const QString &name : names)
        folderId = ChildFolder(state, request.userId, folderId, name);
    return {{QStringLiteral("errCode"), 0}, {QStringLiteral("cid"), QString::number(folderId)}};
}

QJsonObject StartExport(FakeState &state, const FakeRequest &request)
{
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_ids")));
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("请选择要导出的文件夹"));
    // One id that is not the account's refuses the whole export before a job is stored.
    for (qint64 id : ids) {
        if (!OwnEntry(state, request.userId, id))
            return Failure(kError, QStringLiteral("文件不存在"));
    }
    FakeUserRecord &record = state.Record(request.userId);
    FakeExport job;
    job.fileIds = ids;
    // Kept as sent; WriteExportFile takes the folder id out of it when the file is written.
    job.target = request.form.value(QStringLiteral("target"));
    const int id = record.nextExportId++;
    record.exports.insert(id, job);
    return Success(QJsonObject{{QStringLiteral("export_id"), id}});
}

// Writes the entry before its children and indents by two spaces a level: "docs" holding "a.txt"
// gives the line "docs" and below it "a.txt" after two spaces.
void AppendTree(const FakeState &state, const FakeEntry &entry, int depth, QString *text)
{
    *text += QString(depth * 2, QLatin1Char(' ')) + entry.name + QLatin1Char('\n');
    for (const FakeEntry &child : state.Children(entry.userId, entry.id))
        AppendTree(state, child, depth + 1, text);
}

// The tree file goes to the folder the target "U_<area>_<folder id>" names.
qint64 WriteExportFile(FakeState &state, qint64 userId, int exportId, const FakeExport &job)
{
    QString tree;
    // The lookup is repeated because an entry may have gone since the export was started; such an
    // entry is left out of the tree.
    for (qint64 id : job.fileIds) {
        if (const FakeEntry *entry = OwnEntry(state, userId, id))
            AppendTree(state, *entry, 0, &tree);
    }
    FakeEntry file;
    file.userId = userId;
    // Sections count from 0, so "U_1_25" gives "25". A target without a third section gives 0, the
    // drive's root.
    file.parentId = job.target.section(QLatin1Char('_'), 2, 2).toLongLong();
    file.name = QStringLiteral("目录树_%1.txt").arg(exportId);
    file.content = tree.toUtf8();
    return state.AddEntry(file);
}

QJsonObject ExportResult(FakeState &state, const FakeRequest &request)
{
    const int exportId = request.params.value(QStringLiteral("export_id")).toInt();
    QMap<int, FakeExport> &exports = state.Record(request.userId).exports;
    // Must come before the access by key, which would insert a job for an unknown id.
    if (!exports.contains(exportId))
        return Failure(kError, QStringLiteral("导出任务不存在"));
    FakeExport &job = exports[exportId];
    // Empty texts under all three keys mean that the export is still running.
    QJsonObject data{{QStringLiteral("file_id"), QString()},
                     {QStringLiteral("file_name"), QString()},
                     {QStringLiteral("pick_code"), QString()}};
    // With pendingPolls at 2, two polls get the empty reply and the third gets the file.
    if (job.pendingPolls > 0) {
        --job.pendingPolls;
        return Success(data);
    }
    // fileId is 0 until the tree file exists. Keeping the new id in the job makes later polls
    // answer the same file instead of writing another.
    if (job.fileId == 0)
        job.fileId = WriteExportFile(state, request.userId, exportId, job);
    const FakeEntry *file = state.Entry(job.fileId);
    data = {{QStringLiteral("file_id"), QString::number(file->id)},
            {QStringLiteral("file_name"), file->name},
            {QStringLiteral("pick_code"), PickCodeOf(*file)}};
    return Success(data);
}

QJsonObject Supervision(FakeState &state, const FakeRequest &request)
{
    const FakeEntry *entry
        = FindByPickCode(state, request.userId, request.form.value(QStringLiteral("pickcode")));
    if (!entry)
        return {{QStringLiteral("code"), 20001},
                {QStringLiteral("msg"), QStringLiteral("文件不存在")}};
    // The result is taken from the entry's "supervision" field, a map. Without that field the
    // reply has code 0 and empty texts.
    const QVariantMap review = entry->fields.value(QStringLiteral("supervision")).toMap();
    return {
        {QStringLiteral("code"), review.value(QStringLiteral("code"), 0).toInt()},
        {QStringLiteral("msg"), review.value(QStringLiteral("msg")).toString()},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("appeal_unique_ids"),
                      review.value(QStringLiteral("appeal_unique_ids")).toString()},
                     {QStringLiteral("label"), review.value(QStringLiteral("label")).toString()}}}};
}
} // namespace

void AddFileInfoRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/category/get", StateRoute(service, Detail));
    service.AddRoute("GET", ApiLabel(), "/pc/ufile/getinfo", StateRoute(service, FileRecord));
    service.AddRoute("POST", ApiLabel(), "/pc/ufile/add_path", StateRoute(service, AddPath));
    service.AddRoute(
        "POST", ApiLabel(), "/pc/2.0/ufile/export_dir", StateRoute(service, StartExport));
    // Shares its path with StartExport; the method decides between starting a job and polling it.
    service.AddRoute(
        "GET", ApiLabel(), "/pc/2.0/ufile/export_dir", StateRoute(service, ExportResult));
    service.AddRoute("POST", ApiLabel(), "/pc/ufile/supervision", StateRoute(service, Supervision));
}
