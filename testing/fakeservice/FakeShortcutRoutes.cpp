/*
 * Lists and edits a user's folder shortcuts through one path: GET goes to List, POST to Change,
 * which hands the request to Add, Delete or Move by its "op". The place of a shortcut is held in
 * its sort key alone, so moving one rewrites a single key and leaves the stored list as it is.
 * List sorts a copy by that key, highest first.
 */
#include "FakeShortcutRoutes.h"

#include "FakeRouteHelpers.h"

#include <QJsonArray>

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kError = QStringLiteral("error");

QJsonObject List(FakeState &state, const FakeRequest &request)
{
    const qint64 userId = request.userId;
    QList<FakeShortcut> shortcuts = state.Record(userId).shortcuts;
    // The higher key comes first.
    std::stable_sort(shortcuts.begin(), shortcuts.end(), [](const auto &a, const auto &b) {
        return a.sort > b.sort;
    });
    QJsonArray list;
    for (const FakeShortcut &shortcut : shortcuts) {
        const FakeEntry *folder = OwnEntry(state, userId, shortcut.folderId);
        // A shortcut whose folder is gone stays in the record but is not shown.
        if (!folder)
            continue;
        // The key is sent as text with six decimals, so 2.5 becomes "2.500000".
        list.append(QJsonObject{{QStringLiteral("file_id"), QString::number(folder->id)},
                                {QStringLiteral("file_name"), folder->name},
                                {QStringLiteral("sort"), QString::number(shortcut.sort, 'f', 6)}});
    }
    return Success(QJsonObject{{QStringLiteral("list"), list}});
}

int IndexOf(const QList<FakeShortcut> &shortcuts, qint64 folderId)
{
    for (int i = 0; i < shortcuts.size(); ++i) {
        if (shortcuts[i].folderId == folderId)
            return i;
    }
    return -1;
}

// Gives a key beyond all present ones: one above the highest for the front, one below the lowest
// for the end. Three folders added in turn get 0, -1 and -2; putting the last on top then gives it
// 1. The empty list must be caught first, as there is no element to read a key from.
double EdgeKey(const QList<FakeShortcut> &shortcuts, bool first)
{
    if (shortcuts.isEmpty())
        return 0;
    const auto [low, high]
        = std::minmax_element(shortcuts.begin(), shortcuts.end(), [](const auto &a, const auto &b) {
              return a.sort < b.sort;
          });
    return first ? high->sort + 1 : low->sort - 1;
}

QJsonObject Add(FakeState &state, qint64 userId, const QList<qint64> &ids)
{
    QList<FakeShortcut> &shortcuts = state.Record(userId).shortcuts;
    // All ids are checked before the first is added, so a refused request adds nothing.
    for (qint64 id : ids) {
        const FakeEntry *folder = OwnEntry(state, userId, id);
        if (!folder || !folder->folder)
            return Failure(kError, QStringLiteral("文件夹不存在"));
    }
    for (qint64 id : ids) {
        // An existing shortcut keeps its key, and an id given twice is added once, since the
        // search sees what the loop has just appended.
        if (IndexOf(shortcuts, id) < 0)
            shortcuts.append({id, EdgeKey(shortcuts, false)});
    }
    return ids.isEmpty() ? Failure(kError, QStringLiteral("参数错误")) : Success();
}

QJsonObject Delete(FakeState &state, qint64 userId, const QList<qint64> &ids)
{
    QList<FakeShortcut> &shortcuts = state.Record(userId).shortcuts;
    int removed = 0;
    for (qint64 id : ids) {
        const int at = IndexOf(shortcuts, id);
        if (at >= 0) {
            shortcuts.removeAt(at);
            ++removed;
        }
    }
    // Unknown ids are passed over as long as one shortcut was removed. The folder itself is not
    // looked up, so a shortcut to a vanished folder can still be deleted.
    return removed > 0 ? Success() : Failure(kError, QStringLiteral("快捷入口不存在"));
}

QJsonObject Move(FakeState &state, qint64 userId, const FakeRequest &request)
{
    QList<FakeShortcut> &shortcuts = state.Record(userId).shortcuts;
    const int at = IndexOf(shortcuts, request.form.value(QStringLiteral("file_id")).toLongLong());
    if (at < 0)
        return Failure(kError, QStringLiteral("快捷入口不存在"));
    if (request.form.value(QStringLiteral("op")) == QStringLiteral("top")) {
        shortcuts[at].sort = EdgeKey(shortcuts, true);
        return Success();
    }
    bool ok = false;
    const double sort = request.form.value(QStringLiteral("sort")).toDouble(&ok);
    // The flag tells an unreadable key from a genuine 0. Any number is taken as it is: -0.5 places
    // a folder between neighbours with 0 and -1.
    if (!ok)
        return Failure(kError, QStringLiteral("参数错误"));
    shortcuts[at].sort = sort;
    return Success();
}

QJsonObject Change(FakeState &state, const FakeRequest &request)
{
    const QString op = request.form.value(QStringLiteral("op"));
    const QList<qint64> ids = IdList(request.form.value(QStringLiteral("file_id")));
    if (op == QStringLiteral("add"))
        return Add(state, request.userId, ids);
    if (op == QStringLiteral("delete"))
        return Delete(state, request.userId, ids);
    // Move reads the file_id field itself as a single number, so a list of ids finds no shortcut
    // there.
    if (op == QStringLiteral("top") || op == QStringLiteral("sort"))
        return Move(state, request.userId, request);
    return Failure(kError, QStringLiteral("参数错误"));
}
} // namespace

void AddShortcutRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/category/shortcut", StateRoute(service, List));
    service.AddRoute("POST", ApiLabel(), "/pc/category/shortcut", StateRoute(service, Change));
}
