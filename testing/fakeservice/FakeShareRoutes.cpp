#include "FakeShareRoutes.h"

#include "FakeRouteHelpers.h"

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");

QJsonObject AgreementState(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("action")) != QStringLiteral("pubshare"))
        return Failure(kError, QStringLiteral("参数错误"));
    return state.Record(request.userId).shareAgreementAccepted
               ? Success()
               : Failure(kError, QStringLiteral("未同意分享协议"));
}

QJsonObject AcceptAgreement(FakeState &state, const FakeRequest &request)
{
    if (request.form.value(QStringLiteral("action")) != QStringLiteral("pubshare"))
        return Failure(kError, QStringLiteral("参数错误"));
    state.Record(request.userId).shareAgreementAccepted = true;
    return Success();
}

// Type 3 is the watch history of videos; the others are the kinds of received shares.
QJsonObject CleanHistory(FakeState &state, const FakeRequest &request)
{
    QList<int> types;
    for (const QString &type : ItemList(request.form.value(QStringLiteral("type"))))
        types.append(type.toInt());
    if (types.isEmpty())
        return Failure(kError, QStringLiteral("参数错误"));
    FakeUserRecord &record = state.Record(request.userId);
    if (types.contains(3))
        record.player.history.clear();
    QList<FakeHistoryEntry> &history = record.receiveHistory;
    history.erase(
        std::remove_if(history.begin(),
                       history.end(),
                       [&](const FakeHistoryEntry &entry) { return types.contains(entry.type); }),
        history.end());
    return Success();
}

// The player deletes a watch record by its id alone; the receive history asks
// with action "delete".
QJsonObject DeleteHistory(FakeState &state, const FakeRequest &request)
{
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("id")));
    FakeUserRecord &record = state.Record(request.userId);
    if (!request.form.contains(QStringLiteral("action"))) {
        QList<FakeWatch> &watched = record.player.history;
        const int before = watched.size();
        watched.erase(
            std::remove_if(watched.begin(),
                           watched.end(),
                           [&](const FakeWatch &watch) { return ids.contains(watch.id); }),
            watched.end());
        return watched.size() < before ? Success() : Failure(kError, QStringLiteral("记录不存在"));
    }
    if (request.form.value(QStringLiteral("action")) != QStringLiteral("delete"))
        return Failure(kError, QStringLiteral("参数错误"));
    QList<FakeHistoryEntry> &history = record.receiveHistory;
    const int before = history.size();
    history.erase(
        std::remove_if(history.begin(),
                       history.end(),
                       [&](const FakeHistoryEntry &entry) { return ids.contains(entry.id); }),
        history.end());
    return history.size() < before ? Success() : Failure(kError, QStringLiteral("记录不存在"));
}
} // namespace

void AddShareRoutes(FakeService &service)
{
    service.AddRoute(
        "GET", ApiLabel(), "/pc/user/allow_protocol", StateRoute(service, AgreementState));
    service.AddRoute(
        "POST", ApiLabel(), "/pc/user/allow_protocol", StateRoute(service, AcceptAgreement));
    service.AddRoute("POST", ApiLabel(), "/pc/history/clean", StateRoute(service, CleanHistory));
    service.AddRoute("POST", ApiLabel(), "/pc/history/delete", StateRoute(service, DeleteHistory));
}
