/*
 * Plays the archive extraction of the API host on archives stored in the account's drive. A push
 * reads the archive and sets its preview to preparing, and FakeExtract::Step brings it to ready,
 * without which neither listing nor extraction is allowed. Starting an extraction only records a
 * task; the polls for its percent move it on, and the poll that reaches 100 creates the drive
 * entries. Previews and tasks live in the account's record, and the password accepted by the push
 * serves the later reads.
 */
#include "FakeExtractRoutes.h"

#include "FakeArchive.h"
#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"

#include <QJsonArray>

using namespace FakeRouteHelpers;

namespace {
const QString kMessage = QStringLiteral("message");
// The name the client gives the archive's top level in "paths".
const QString kTopLevel = QStringLiteral("文件");
constexpr int kSpaceFullCode = 990029;

// GET handlers read the query and the others the form. A missing parameter comes back as an empty
// text, which the number conversions below turn into 0.
QString Param(const FakeRequest &request, const char *name)
{
    const QString key = QLatin1String(name);
    return request.method == QLatin1String("GET") ? request.params.value(key)
                                                  : request.form.value(key);
}

// The folder inside the archive that "paths" and a name address.
QString InnerPath(const QString &paths, const QString &name)
{
    // "文件/a/b" with the name "c" gives "a/b/c", and "文件" alone gives the empty text that stands
    // for the top level. Only the first part is dropped, so a deeper folder of the same name stays
    // in the path.
    QStringList parts = paths.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first() == kTopLevel)
        parts.removeFirst();
    if (!name.isEmpty())
        parts.append(name);
    return parts.join(QLatin1Char('/'));
}

// "a/b.txt" gives "a"; an entry at the top level gives an empty text, the same value InnerPath has
// for that level, so the two can be compared directly.
QString ParentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString NameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The archive's entries, read with the password the preview was opened with.
bool Entries(FakeState &state,
             qint64 userId,
             const QString &pickCode,
             const QString &password,
             QList<FakeArchive::Entry> *entries)
{
    const FakeEntry *file = FindByPickCode(state, userId, pickCode);
    // A missing file, a folder and a failed read all answer false; callers use the list only after
    // true.
    return file && !file->folder
           && FakeArchive::Read(file->content, password, entries) == FakeArchive::ReadResult::Ok;
}

QJsonObject PreviewState(FakeState &state, const FakeRequest &request)
{
    // value() answers a default preview for an archive that was never pushed, and does not store
    // one.
    const FakeExtractPreview preview
        = state.Record(request.userId).extractPreviews.value(Param(request, "pick_code"));
    const QJsonObject status{{QStringLiteral("unzip_status"), preview.status},
                             {QStringLiteral("progress"), preview.progress}};
    return Success(QJsonObject{{QStringLiteral("extract_status"), status}});
}

QJsonObject Push(FakeState &state, const FakeRequest &request)
{
    const QString pickCode = Param(request, "pick_code");
    const FakeEntry *file = FindByPickCode(state, request.userId, pickCode);
    if (!file || file->folder)
        return Failure(kMessage, QStringLiteral("文件不存在"));
    // The first push creates the preview here. The reference makes the changes below stay in the
    // record.
    FakeExtractPreview &preview = state.Record(request.userId).extractPreviews[pickCode];
    // A ready preview is not read again: another push answers 4 and keeps the password that opened
    // it, whatever secret comes along.
    if (preview.status != 4) {
        const QString secret = Param(request, "secret");
        QList<FakeArchive::Entry> entries;
        // The states are 1 for preparing, 4 for ready, 6 for a password needed and 7 for an
        // unsupported archive. After 6 the client can push again with another secret.
        switch (FakeArchive::Read(file->content, secret, &entries)) {
        case FakeArchive::ReadResult::Unsupported:
            preview.status = 7;
            break;
        case FakeArchive::ReadResult::NeedsPassword:
            preview.status = 6;
            break;
        case FakeArchive::ReadResult::Ok:
            // Only a preview that enters the preparing state starts from 0. A repeated push while
            // it stands at 50 leaves it at 50.
            if (preview.status != 1)
                preview.progress = 0;
            preview.status = 1;
            // Kept only after a successful read, because ExtractInfo and the extraction task open
            // the archive with it.
            preview.password = secret;
            break;
        }
    }
    return Success(QJsonObject{{QStringLiteral("unzip_status"), preview.status}});
}

// A folder has category 0 and carries neither size nor icon.
QJsonObject ListItem(const FakeArchive::Entry &entry)
{
    if (entry.folder)
        return {{QStringLiteral("file_name"), NameOf(entry.path)},
                {QStringLiteral("file_category"), 0}};
    return {{QStringLiteral("file_name"), NameOf(entry.path)},
            {QStringLiteral("file_category"), 1},
            {QStringLiteral("size"), double(entry.content.size())},
            {QStringLiteral("ico"), FakeDriveItems::Extension(entry.path)}};
}

QJsonArray PathLevels(const QString &inner)
{
    // The top level always comes first: "a/b" gives three levels, the top one, "a" and "b".
    QJsonArray levels{QJsonObject{{QStringLiteral("file_name"), kTopLevel}}};
    for (const QString &part : inner.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        levels.append(QJsonObject{{QStringLiteral("file_name"), part}});
    return levels;
}

QJsonObject ExtractInfo(FakeState &state, const FakeRequest &request)
{
    const FakeUserRecord &record = state.Record(request.userId);
    const QString pickCode = Param(request, "pick_code");
    const FakeExtractPreview preview = record.extractPreviews.value(pickCode);
    QList<FakeArchive::Entry> entries;
    // The state is tested first, so an unready archive is refused without reading its bytes. A
    // read that fails gets the same answer.
    if (preview.status != 4
        || !Entries(state, request.userId, pickCode, preview.password, &entries))
        return Failure(kMessage, QStringLiteral("压缩包尚未解析完成"));
    const QString inner = InnerPath(Param(request, "paths"), Param(request, "file_name"));
    QList<FakeArchive::Entry> children;
    for (const FakeArchive::Entry &entry : qAsConst(entries)) {
        if (ParentOf(entry.path) == inner)
            children.append(entry);
    }
    // An empty marker, as on the first request, converts to 0, and a negative one is raised to 0.
    const int start = qMax(0, Param(request, "next_marker").toInt());
    // At least one entry is asked for, but never more than the account's batch: a page_count of
    // 100 with a batch of 20 gives 20.
    const int count = qMin(qMax(1, Param(request, "page_count").toInt()), record.extractBatch);
    QJsonArray list;
    for (const FakeArchive::Entry &entry : children.mid(start, count))
        list.append(ListItem(entry));
    // With 45 children and a batch of 20, a start of 20 gives next 40 and "true"; a start of 40
    // lists five, next is 45, and the marker is empty with "false".
    const int next = start + list.size();
    const bool more = next < children.size();
    return Success(QJsonObject{{QStringLiteral("list"), list},
                               {QStringLiteral("paths"), PathLevels(inner)},
                               {QStringLiteral("next_marker"), more ? QString::number(next) : ""},
                               {QStringLiteral("has_file"), more ? "true" : "false"}});
}

QJsonObject StartExtraction(FakeState &state, const FakeRequest &request)
{
    FakeUserRecord &record = state.Record(request.userId);
    const QString pickCode = Param(request, "pick_code");
    const FakeExtractPreview preview = record.extractPreviews.value(pickCode);
    if (preview.status != 4)
        return Failure(kMessage, QStringLiteral("压缩包尚未解析完成"));
    const qint64 target = Param(request, "to_pid").toLongLong();
    const FakeEntry *folder = OwnEntry(state, request.userId, target);
    // Id 0 is the drive's root, which needs no entry; any other target must be a folder of this
    // account.
    if (target != 0 && (!folder || !folder->folder))
        return Failure(kMessage, QStringLiteral("目标文件夹不存在"));
    if (SpaceUsedUp(state, request.userId)) {
        QJsonObject refusal = Failure(kMessage, QStringLiteral("空间不足"));
        refusal.insert(QStringLiteral("code"), kSpaceFullCode);
        return refusal;
    }
    // The task holds its own copy of the password and the chosen names, so it does not look at the
    // preview again. Nothing is created in the drive yet.
    FakeExtractTask task;
    task.pickCode = pickCode;
    task.password = preview.password;
    task.folderPath = InnerPath(Param(request, "paths"), QString());
    task.files = ItemList(Param(request, "extract_file"));
    task.folders = ItemList(Param(request, "extract_dir"));
    task.targetId = target;
    const int id = record.nextExtractId++;
    record.extractTasks.insert(id, task);
    return Success(QJsonObject{{QStringLiteral("extract_id"), id}});
}

void MakeEntry(FakeState &state,
               qint64 userId,
               qint64 parentId,
               const FakeArchive::Entry &entry,
               const QList<FakeArchive::Entry> &all)
{
    FakeEntry made;
    made.userId = userId;
    made.parentId = parentId;
    made.name = NameOf(entry.path);
    made.folder = entry.folder;
    made.content = entry.content;
    // The folder must be added before its children, as they need its new id as their parent.
    const qint64 id = state.AddEntry(made);
    if (!entry.folder)
        return;
    // Each call scans the full list for direct children and recurses into them, so a folder brings
    // its whole subtree along.
    for (const FakeArchive::Entry &child : all) {
        if (ParentOf(child.path) == entry.path)
            MakeEntry(state, userId, id, child, all);
    }
}

// Makes the chosen entries of the task's folder under the target.
void Finish(FakeState &state, qint64 userId, const FakeExtractTask &task)
{
    QList<FakeArchive::Entry> entries;
    if (!Entries(state, userId, task.pickCode, task.password, &entries))
        return;
    for (const FakeArchive::Entry &entry : qAsConst(entries)) {
        // Only direct members of the task's folder are compared with the chosen names; deeper
        // entries come along through MakeEntry.
        if (ParentOf(entry.path) != task.folderPath)
            continue;
        // Files and folders have separate lists, so a name in "extract_file" never picks a folder.
        const QStringList &chosen = entry.folder ? task.folders : task.files;
        if (chosen.contains(NameOf(entry.path)))
            MakeEntry(state, userId, task.targetId, entry, entries);
    }
}

QJsonObject Progress(FakeState &state, const FakeRequest &request)
{
    FakeUserRecord &record = state.Record(request.userId);
    const int id = Param(request, "extract_id").toInt();
    // Checked before the access by key below, which would otherwise insert a new task for an
    // unknown id.
    if (!record.extractTasks.contains(id))
        return Failure(kMessage, QStringLiteral("解压任务不存在"));
    FakeExtractTask &task = record.extractTasks[id];
    // With a step of 40 the polls answer 40, 80 and 100. A finished task skips this block, so
    // Finish runs only once and later polls keep answering 100.
    if (task.percent < 100) {
        task.percent = qMin(100, task.percent + record.extractStep);
        if (task.percent == 100)
            Finish(state, request.userId, task);
    }
    return Success(QJsonObject{{QStringLiteral("percent"), task.percent}});
}

QJsonObject Cancel(FakeState &state, const FakeRequest &request)
{
    FakeUserRecord &record = state.Record(request.userId);
    const int id = Param(request, "extract_id").toInt();
    if (!record.extractTasks.contains(id))
        return Failure(kMessage, QStringLiteral("解压任务不存在"));
    FakeExtractTask &task = record.extractTasks[id];
    // Decided before the removal, which leaves the task reference dangling. With two refusals set,
    // two calls answer false and the third removes the task. Entries already made stay in the
    // drive.
    bool cancelled = task.cancelRefusals <= 0;
    if (cancelled)
        record.extractTasks.remove(id);
    else
        --task.cancelRefusals;
    return Success(QJsonObject{{QStringLiteral("cancel_statue"), cancelled}});
}
} // namespace

void AddExtractRoutes(FakeService &service)
{
    const QString api = ApiLabel();
    // The same path serves two handlers, told apart by the method: GET reports and POST acts.
    service.AddRoute("GET", api, "/pc/ufile/push_extract", StateRoute(service, PreviewState));
    service.AddRoute("POST", api, "/pc/ufile/push_extract", StateRoute(service, Push));
    service.AddRoute("GET", api, "/pc/ufile/extract_info", StateRoute(service, ExtractInfo));
    service.AddRoute(
        "POST", api, "/pc/ufile/add_extract_file", StateRoute(service, StartExtraction));
    service.AddRoute("GET", api, "/pc/ufile/add_extract_file", StateRoute(service, Progress));
    service.AddRoute("POST", api, "/pc/ufile/cancel_extract_task", StateRoute(service, Cancel));
}

void FakeExtract::Step(FakeState &state, qint64 userId)
{
    for (FakeExtractPreview &preview : state.Record(userId).extractPreviews) {
        if (preview.status != 1)
            continue;
        // A new preview needs two steps, from 0 to 50 and from 50 to 100, and turns ready in the
        // second. Previews in another state are passed over.
        preview.progress = qMin(100, preview.progress + 50);
        if (preview.progress == 100)
            preview.status = 4;
    }
}
