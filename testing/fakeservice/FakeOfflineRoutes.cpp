/*
 * Answers the offline-task host on two paths. "/lixian/" goes through Dispatch, which picks a
 * handler by "ac" and answers plain JSON; "/lixianssp/" takes message-encoded bodies that add link
 * or torrent tasks, and encodes the outcome into the reply's "data". Both work on the same
 * per-user record, so added tasks show up in the list, the count and the quota. A torrent is
 * described first, which registers it, and is then added by its info hash alone.
 */
#include "FakeOfflineRoutes.h"

#include "FakeDriveItems.h"
#include "FakeOfflineLinks.h"
#include "FakeOfflineTasks.h"
#include "FakeRouteHelpers.h"
#include "FakeTorrentFile.h"
#include "common/ServiceHosts.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace {
QJsonObject Refusal(const QString &text)
{
    return {{QStringLiteral("state"), false}, {QStringLiteral("error_msg"), text}};
}

// Sizes and times go out as JSON numbers, exact up to 2^53 as doubles; folder and file ids go out
// as strings, which keep every digit.
QJsonObject TaskJson(const FakeOfflineTask &task)
{
    return {
        {QStringLiteral("info_hash"), task.infoHash},
        {QStringLiteral("name"), task.name},
        {QStringLiteral("size"), double(task.size)},
        {QStringLiteral("add_time"), double(task.addTime)},
        {QStringLiteral("url"), task.url},
        {QStringLiteral("rateDownload"), task.rateDownload},
        {QStringLiteral("percentDone"), task.percentDone},
        {QStringLiteral("move"), task.move},
        {QStringLiteral("status"), task.status},
        {QStringLiteral("err"), task.err},
        {QStringLiteral("can_appeal"), task.canAppeal},
        {QStringLiteral("del_path"), task.delPath},
        {QStringLiteral("wp_path_id"), QString::number(task.savePathId)},
        // Empty until the task has made something in the drive.
        {QStringLiteral("file_id"), task.fileId > 0 ? QString::number(task.fileId) : QString()}};
}

QJsonObject TaskList(FakeState &state, const FakeRequest &request)
{
    // A missing uid reads as 0 and so fails to match a real account.
    if (request.params.value(QStringLiteral("uid")).toLongLong() != request.userId)
        return Refusal(QStringLiteral("用户不匹配"));
    const FakeUserRecord &record = state.Record(request.userId);
    // Works on a copy, since new links are appended to the record and the list is shown newest
    // first; reversing the record itself would flip its order on each request.
    QList<FakeOfflineTask> tasks = record.offlineTasks;
    std::reverse(tasks.begin(), tasks.end());
    // A missing or unreadable page reads as 0 and becomes page 1.
    const int page = qMax(1, request.params.value(QStringLiteral("page")).toInt());
    // At least 1, as the page count below divides by it.
    const int pageRow = qMax(1, record.offlinePageRow);
    QJsonArray list;
    // Page 3 with 30 rows starts at offset 60.
    for (const FakeOfflineTask &task : FakeDriveItems::Page(tasks, (page - 1) * pageRow, pageRow))
        list.append(TaskJson(task));
    // The page count rounds up: 45 tasks at 30 rows give (45 + 29) / 30 = 2 pages, and no tasks
    // give 0. "count" covers all the user's tasks, not just this page, while "total" and "quota"
    // are the month's allowance and what is left of it.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("page"), page},
            {QStringLiteral("page_count"), (tasks.size() + pageRow - 1) / pageRow},
            {QStringLiteral("page_row"), pageRow},
            {QStringLiteral("count"), tasks.size()},
            {QStringLiteral("total"), record.offlineQuotaTotal},
            {QStringLiteral("quota"), record.offlineQuota},
            {QStringLiteral("tasks"), list}};
}

QJsonObject TaskCount(FakeState &state, const FakeRequest &request)
{
    return {
        {QStringLiteral("state"), true},
        {QStringLiteral("cnt"), FakeOfflineTasks::UnfinishedCount(state.Record(request.userId))}};
}

// "hash[0]=…&hash[1]=…&flag=…": flag 1 also removes what the tasks made.
QJsonObject DeleteTasks(FakeState &state, const FakeRequest &request)
{
    QStringList hashes;
    // Goes by the key's prefix, so gaps in the numbering do no harm here, unlike the "url[n]" keys
    // of AddLinks.
    for (auto it = request.form.cbegin(); it != request.form.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("hash[")))
            hashes.append(it.value());
    }
    if (hashes.isEmpty())
        return Refusal(QStringLiteral("请选择要删除的任务"));
    // Without a flag the files stay.
    const bool removeSource = request.form.value(QStringLiteral("flag")) == QLatin1String("1");
    FakeOfflineTasks::Remove(
        state,
        request.userId,
        [&hashes](const FakeOfflineTask &task) { return hashes.contains(task.infoHash); },
        removeSource);
    // Answered whether or not a hash matched a task.
    return FakeRouteHelpers::Success();
}

// Flags: 0 finished, 4 finished with their files, 2 failed, 3 unfinished,
// 1 all, 5 all with the finished ones' files.
QJsonObject ClearTasks(FakeState &state, const FakeRequest &request)
{
    bool known = false;
    const int flag = request.form.value(QStringLiteral("flag")).toInt(&known);
    std::function<bool(const FakeOfflineTask &)> match;
    // A flag that is no number converts to 0, which would mean "clear the finished"; -1 sends it
    // to the refusal instead.
    switch (known ? flag : -1) {
    case 0:
    case 4:
        match = [](const FakeOfflineTask &task) {
            return task.status == 2;
        };
        break;
    case 2:
        // Failed tasks carry a negative status, so flag 3 has to name 0 and 1 rather than test for
        // "not 2".
        match = [](const FakeOfflineTask &task) {
            return task.status < 0;
        };
        break;
    case 3:
        match = [](const FakeOfflineTask &task) {
            return task.status == 0 || task.status == 1;
        };
        break;
    case 1:
    case 5:
        match = [](const FakeOfflineTask &) {
            return true;
        };
        break;
    default:
        return Refusal(QStringLiteral("参数错误"));
    }
    // Flags 4 and 5 pick the same tasks as 0 and 1; the difference is this last argument, which
    // removes their files too.
    FakeOfflineTasks::Remove(state, request.userId, match, flag == 4 || flag == 5);
    return FakeRouteHelpers::Success();
}

// The month's quota: one package holding the account's whole quota.
QJsonObject Quota(FakeState &state, const FakeRequest &request)
{
    const FakeUserRecord &record = state.Record(request.userId);
    const QJsonObject package{{QStringLiteral("count"), record.offlineQuotaTotal},
                              {QStringLiteral("surplus"), record.offlineQuota},
                              {QStringLiteral("name"), QStringLiteral("基础配额")}};
    // The single package repeats the outer numbers, and sits in an object under the key "0", not
    // in an array.
    return {{QStringLiteral("state"), true},
            {QStringLiteral("count"), record.offlineQuotaTotal},
            {QStringLiteral("surplus"), record.offlineQuota},
            {QStringLiteral("package"), QJsonObject{{QStringLiteral("0"), package}}}};
}

// Carries its number as "errcode", where BtRefusal uses "errno"; the two are not interchangeable
// for a client.
QJsonObject TorrentRefusal(int code, const QString &text)
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("errcode"), code},
            {QStringLiteral("error_msg"), text}};
}

// An entry backed by a file on disk is read from there, whatever its content field holds. A file
// that cannot be opened gives empty bytes, just like an empty one.
QByteArray ContentOf(const FakeEntry &entry)
{
    if (entry.sourceFile.isEmpty())
        return entry.content;
    QFile file(entry.sourceFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A torrent file of the drive, named by pick code and SHA-1, read into the
// description the torrent window offers; the service then knows the torrent.
QJsonObject DescribeTorrent(FakeState &state, const FakeRequest &request)
{
    const QMap<QString, QString> &form = request.form;
    if (form.value(QStringLiteral("uid")) != QString::number(request.userId))
        return TorrentRefusal(10002, QStringLiteral("用户不匹配"));
    const FakeEntry *entry = FakeRouteHelpers::FindByPickCode(
        state, request.userId, form.value(QStringLiteral("pickcode")));
    // The null test must come first, as the later ones dereference the entry. The SHA-1 has to
    // match as well as the pick code, in either letter case.
    if (!entry || entry->folder
        || form.value(QStringLiteral("sha1"))
                   .compare(FakeRouteHelpers::Sha1Of(*entry), Qt::CaseInsensitive)
               != 0) {
        return TorrentRefusal(10004, QStringLiteral("种子文件不存在"));
    }
    // Checked before parsing, so with no quota left even a broken torrent gets the quota refusal.
    if (state.Record(request.userId).offlineQuota <= 0)
        return TorrentRefusal(10010, QStringLiteral("本月云下载配额已用完"));
    FakeTorrent torrent;
    if (!FakeTorrentFile::Read(ContentOf(*entry), &torrent))
        return TorrentRefusal(10006, QStringLiteral("种子文件解析失败"));
    // Has to happen before the client adds the task: AddBtTask passes on just the info hash, file
    // choice and folder, never the torrent's content.
    state.AddTorrent(torrent);
    QJsonArray files;
    qint64 total = 0;
    for (const FakeOfflineFile &file : qAsConst(torrent.files)) {
        files.append(QJsonObject{{QStringLiteral("size"), double(file.size)},
                                 {QStringLiteral("path"), file.path},
                                 {QStringLiteral("wanted"), file.wanted}});
        // Sums every file, whether marked wanted or not.
        total += file.size;
    }
    return {{QStringLiteral("state"), true},
            {QStringLiteral("torrent_name"), torrent.name},
            {QStringLiteral("info_hash"), torrent.infoHash},
            {QStringLiteral("file_size"), double(total)},
            {QStringLiteral("file_count"), torrent.files.size()},
            {QStringLiteral("torrent_filelist_web"), files}};
}

QJsonObject Dispatch(FakeState &state, const FakeRequest &request)
{
    const QString action = request.params.value(QStringLiteral("ac"));
    if (action == QLatin1String("task_lists"))
        return TaskList(state, request);
    if (action == QLatin1String("get_quota_package_info"))
        return Quota(state, request);
    // The two reads above answer any method; whatever follows needs POST, so a GET of "task_del"
    // is answered as an unknown action and deletes nothing.
    if (request.method != QLatin1String("POST"))
        return Refusal(QStringLiteral("未知操作"));
    if (action == QLatin1String("get_task_cnt"))
        return TaskCount(state, request);
    if (action == QLatin1String("task_del"))
        return DeleteTasks(state, request);
    if (action == QLatin1String("task_clear"))
        return ClearTasks(state, request);
    if (action == QLatin1String("torrent"))
        return DescribeTorrent(state, request);
    return Refusal(QStringLiteral("未知操作"));
}

QJsonObject BtRefusal(int errorNo, const QString &text)
{
    return {{QStringLiteral("state"), false},
            {QStringLiteral("errno"), errorNo},
            {QStringLiteral("error_msg"), text}};
}

// Links, one result each, inside the encoded "data"; a used-up quota
// refuses the whole request outside it.
void AddUrlTasks(FakeService &service,
                 const FakeRequest &request,
                 const QJsonObject &param,
                 FakeReply &reply)
{
    int errorCode = 0;
    // AddLinks sets errorCode through the reference while the edit runs. 0 afterwards means the
    // links were judged, though each may still have been refused in its own result.
    const QJsonObject data = service.Edit([&](FakeState &state) {
        return FakeOfflineLinks::AddLinks(state, request.userId, param, &errorCode);
    });
    if (errorCode != 0) {
        // AddLinks sets two numbers, 10010 and 10002, so whatever is not the quota is the account.
        QJsonObject refusal = BtRefusal(
            errorCode,
            errorCode == 10010 ? QStringLiteral("本月云下载配额已用完，升级VIP获取更多配额")
                               : QStringLiteral("用户不匹配"));
        // This refusal carries the number under both names, "errno" and "errcode".
        refusal.insert(QStringLiteral("errcode"), errorCode);
        reply.SetJson(refusal);
        return;
    }
    const QByteArray sealed
        = service.EncodeMessage(request, QJsonDocument(data).toJson(QJsonDocument::Compact));
    // The outer state says that the request was handled. A request without links also gets true
    // here, with its false state and 10001 inside "data".
    reply.SetJson(
        {{QStringLiteral("state"), true}, {QStringLiteral("data"), QString::fromLatin1(sealed)}});
}

// The body is the message-encoded JSON of the task; a refusal about the task
// itself travels inside the encoded "data", as the service answers.
void AddBtTask(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    // A body that is not a JSON object gives an empty one, whose missing "ac" leads to the 10001
    // refusal below.
    const QJsonObject param = QJsonDocument::fromJson(request.plainBody).object();
    // Link tasks need the action in both the body and the request's parameters; if just the body
    // names it, the request falls through to the refusal below.
    if (request.messageEncoded
        && param.value(QStringLiteral("ac")) == QLatin1String("add_task_urls")
        && request.params.value(QStringLiteral("ac")) == QLatin1String("add_task_urls")) {
        AddUrlTasks(service, request, param, reply);
        return;
    }
    if (!request.messageEncoded
        || param.value(QStringLiteral("ac")) != QLatin1String("add_task_bt")) {
        reply.SetJson(BtRefusal(10001, QStringLiteral("参数错误")));
        return;
    }
    // Refused outside "data", unlike the task's own refusals. Link requests have this check in
    // AddLinks.
    if (param.value(QStringLiteral("uid")).toString() != QString::number(request.userId)) {
        reply.SetJson(BtRefusal(10002, QStringLiteral("用户不匹配")));
        return;
    }
    FakeOfflineTasks::TorrentTask task;
    task.infoHash = param.value(QStringLiteral("info_hash")).toString();
    task.wanted = FakeRouteHelpers::ItemList(param.value(QStringLiteral("wanted")).toString());
    task.saveName = param.value(QStringLiteral("savepath")).toString();
    // A missing or unreadable folder id becomes 0.
    task.folderId = param.value(QStringLiteral("wp_path_id")).toString().toLongLong();
    int errorNo = 0;
    // An empty text means the task was added; errorNo is read only when there is a text.
    const QString refusal = service.Edit([&](FakeState &state) {
        return FakeOfflineTasks::AddTorrentTask(state, request.userId, task, &errorNo);
    });
    const QJsonObject data = refusal.isEmpty()
                                 ? QJsonObject{{QStringLiteral("state"), true},
                                               {QStringLiteral("info_hash"), task.infoHash}}
                                 : BtRefusal(errorNo, refusal);
    // Encoded with the request at hand, so success and refusal both reach the client through the
    // same decoding step.
    const QByteArray sealed
        = service.EncodeMessage(request, QJsonDocument(data).toJson(QJsonDocument::Compact));
    reply.SetJson(
        {{QStringLiteral("state"), true}, {QStringLiteral("data"), QString::fromLatin1(sealed)}});
}
} // namespace

void AddOfflineRoutes(FakeService &service)
{
    const QString label = QString::fromLatin1(ServiceHosts::kOfflineTask);
    // Both methods share one handler; Dispatch itself turns away a GET of the actions that need
    // POST.
    for (const char *method : {"GET", "POST"})
        service.AddRoute(
            method, label, "/lixian/", FakeRouteHelpers::StateRoute(service, Dispatch));
    // Registered with the service rather than through StateRoute, because AddBtTask needs it to
    // encode replies and opens its own edit. The handler keeps a reference, so the service must
    // outlive its routes.
    service.AddRoute(
        "POST", label, "/lixianssp/", [&service](const FakeRequest &request, FakeReply &reply) {
            AddBtTask(service, request, reply);
        });
}
