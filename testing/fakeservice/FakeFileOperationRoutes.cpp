#include "FakeFileOperationRoutes.h"

#include "FakeRouteHelpers.h"

#include <QDateTime>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");
constexpr int kMaxDeleteCount = 1000;

// Checks every id first, so that a refused request deletes nothing.
QJsonObject DeleteIntoBin(FakeState &state, const FakeRequest &request)
{
    if (request.form.value(QStringLiteral("user_id")).toLongLong() != request.userId)
        return Failure(kError, QStringLiteral("用户不匹配"));
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_ids")));
    if (ids.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    if (ids.size() > kMaxDeleteCount)
        return Failure(kError, QStringLiteral("删除文件(夹)个数不能超过%1!").arg(kMaxDeleteCount));
    for (qint64 id : ids) {
        const FakeEntry *entry = OwnEntry(state, request.userId, id);
        if (!entry || entry->parentId == FakeRecycled::kBinParent)
            return Failure(kError, QStringLiteral("文件不存在"));
    }
    QList<FakeRecycled> &bin = state.Record(request.userId).recycleBin;
    for (qint64 id : ids) {
        FakeEntry *entry = state.Entry(id);
        bin.append({id, entry->parentId, QDateTime::currentSecsSinceEpoch()});
        entry->parentId = FakeRecycled::kBinParent;
    }
    return Success();
}
} // namespace

void AddFileOperationRoutes(FakeService &service)
{
    service.AddRoute("POST", ApiLabel(), "/pc/rb/delete", StateRoute(service, DeleteIntoBin));
}
