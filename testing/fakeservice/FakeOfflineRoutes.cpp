#include "FakeOfflineRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <algorithm>

namespace {
QJsonObject Refusal(const QString &text)
{
    return {{QStringLiteral("state"), false}, {QStringLiteral("error_msg"), text}};
}

QJsonObject TaskJson(const FakeOfflineTask &task)
{
    return {{QStringLiteral("info_hash"), task.infoHash},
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
            {QStringLiteral("file_id"), QString::number(task.fileId)}};
}

QJsonObject TaskList(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("uid")).toLongLong() != request.userId)
        return Refusal(QStringLiteral("用户不匹配"));
    const FakeUserRecord &record = state.Record(request.userId);
    QList<FakeOfflineTask> tasks = record.offlineTasks;
    std::reverse(tasks.begin(), tasks.end());
    const int page = qMax(1, request.params.value(QStringLiteral("page")).toInt());
    const int pageRow = qMax(1, record.offlinePageRow);
    QJsonArray list;
    for (const FakeOfflineTask &task : FakeDriveItems::Page(tasks, (page - 1) * pageRow, pageRow))
        list.append(TaskJson(task));
    return {{QStringLiteral("state"), true},
            {QStringLiteral("page"), page},
            {QStringLiteral("page_count"), (tasks.size() + pageRow - 1) / pageRow},
            {QStringLiteral("page_row"), pageRow},
            {QStringLiteral("count"), tasks.size()},
            {QStringLiteral("total"), record.offlineQuotaTotal},
            {QStringLiteral("quota"), record.offlineQuota},
            {QStringLiteral("tasks"), list}};
}

QJsonObject Dispatch(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("ac")) == QStringLiteral("task_lists"))
        return TaskList(state, request);
    return Refusal(QStringLiteral("unknown action"));
}
} // namespace

void AddOfflineRoutes(FakeService &service)
{
    service.AddRoute("GET",
                     QString::fromLatin1(ServiceHosts::kOfflineTask),
                     "/lixian/",
                     FakeRouteHelpers::StateRoute(service, Dispatch));
}
