/*
 * Keeps the playing positions of an account's videos in its player record and reads them back.
 * History handles one path for two jobs, chosen by the "action" parameter: GetOne looks a position
 * up by pick code, Update stores one. List returns a page of the same list. Update keeps the order
 * that List relies on, newest first with one record per pick code, so List does not sort.
 */
#include "FakeWatchHistoryRoutes.h"

#include "FakeRouteHelpers.h"

#include <QJsonArray>

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");

// Gives end() when no record has the pick code. The iterator points into the caller's list, so it
// must not be used after the list is changed.
QList<FakeWatch>::iterator FindWatch(QList<FakeWatch> &history, const QString &pickCode)
{
    return std::find_if(history.begin(), history.end(), [&pickCode](const FakeWatch &watch) {
        return watch.pickCode == pickCode;
    });
}

QJsonObject GetOne(FakeState &state, const FakeRequest &request)
{
    QList<FakeWatch> &history = state.Record(request.userId).player.history;
    const auto found = FindWatch(history, request.params.value(QStringLiteral("pick_code")));
    // A file never watched is no error: the reply succeeds with an empty object.
    if (found == history.end())
        return Success(QJsonObject());
    return Success(QJsonObject{{QStringLiteral("time"), found->time},
                               {QStringLiteral("watch_end"), found->watchEnd}});
}

// The newest position goes to the front.
QJsonObject Update(FakeState &state, const FakeRequest &request)
{
    const QString pickCode = request.params.value(QStringLiteral("pick_code"));
    const FakeEntry *entry = FindByPickCode(state, request.userId, pickCode);
    // The entry is tested for null before its folder flag is read. Folders, unknown pick codes and
    // a category other than "1" are refused before the history is touched.
    if (!entry || entry->folder || request.params.value(QStringLiteral("category")) != "1")
        return Failure(kError, QStringLiteral("参数错误"));
    FakePlayerRecord &player = state.Record(request.userId).player;
    FakeWatch watch;
    const auto found = FindWatch(player.history, pickCode);
    if (found != player.history.end()) {
        // Copied before the erase, which ends the iterator's validity. The copy keeps the record's
        // id, so watching a file again does not use up a new one.
        watch = *found;
        player.history.erase(found);
    } else {
        watch.id = player.nextWatchId++;
    }
    watch.fileId = entry->id;
    watch.pickCode = pickCode;
    // A missing or non-numeric time is stored as 0, and watch_end counts as true only for the
    // exact text "true".
    watch.time = request.params.value(QStringLiteral("time")).toInt();
    watch.watchEnd = request.params.value(QStringLiteral("watch_end")) == QLatin1String("true");
    // Watching B again in the list C, B, A gives B, C, A.
    player.history.prepend(watch);
    return Success();
}

QJsonObject History(FakeState &state, const FakeRequest &request)
{
    const QString action = request.params.value(QStringLiteral("action"));
    if (action == QLatin1String("get_one"))
        return GetOne(state, request);
    if (action == QLatin1String("update"))
        return Update(state, request);
    return Failure(kError, QStringLiteral("参数错误"));
}

QJsonObject Record(FakeState &state, const FakeWatch &watch, const FakePlayerRecord &player)
{
    // The history can name a file whose entry is not found; its name and SHA-1 are then empty. A
    // file without a video record gets the duration of a default FakeVideo.
    const FakeEntry *entry = state.Entry(watch.fileId);
    const FakeVideo video = player.videos.value(watch.fileId);
    return {{QStringLiteral("id"), QString::number(watch.id)},
            {QStringLiteral("file_name"), entry ? entry->name : QString()},
            {QStringLiteral("pick_code"), watch.pickCode},
            {QStringLiteral("sha1"), entry ? Sha1Of(*entry) : QString()},
            {QStringLiteral("file_id"), QString::number(watch.fileId)},
            {QStringLiteral("vdi"), player.definition},
            {QStringLiteral("current_time"), watch.time},
            {QStringLiteral("play_long"), video.duration},
            {QStringLiteral("played_end"), watch.watchEnd}};
}

QJsonObject List(FakeState &state, const FakeRequest &request)
{
    if (request.params.value(QStringLiteral("type")) != QLatin1String("3"))
        return Failure(kError, QStringLiteral("参数错误"));
    // Works on a copy of the player record, so the list stays the same while Record is handed the
    // state.
    const FakePlayerRecord player = state.Record(request.userId).player;
    const int offset = qMax(0, request.params.value(QStringLiteral("offset")).toInt());
    const int limit = request.params.value(QStringLiteral("limit")).toInt();
    QJsonArray list;
    // Offset 2 and limit 2 on five records give indexes 2 and 3. A missing limit reads as 0 and
    // gives an empty list, while "count" still tells the full number of records.
    for (int i = offset; i < player.history.size() && list.size() < limit; ++i)
        list.append(Record(state, player.history.at(i), player));
    return Success(QJsonObject{{QStringLiteral("list"), list},
                               {QStringLiteral("count"), player.history.size()}});
}
} // namespace

void AddWatchHistoryRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/history", StateRoute(service, History));
    service.AddRoute("GET", ApiLabel(), "/pc/history/list", StateRoute(service, List));
}
