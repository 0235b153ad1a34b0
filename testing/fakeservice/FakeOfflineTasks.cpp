/*
 * Moves an account's offline tasks through their life and keeps the drive in line with them.
 * AddTorrentTask queues a task and charges the quota, Step carries the unfinished ones on, and a
 * task that ends well has its files made in the drive by Deliver. Remove drops tasks and can send
 * what they made to the bin. The list lives in the account's FakeUserRecord, and a trailing "/" in
 * delPath is what tells a folder task from a single file.
 */
#include "FakeOfflineTasks.h"

#include "FakeRouteHelpers.h"
#include "FakeState.h"

#include <QDateTime>

namespace {
// With 50 a task needs three steps: the first starts it at 0, the second brings it to 50 and the
// third ends it.
constexpr double kStepPercent = 50;
const QString kPadPrefix = QStringLiteral("_____padding_file_");

bool IsUnfinished(const FakeOfflineTask &task)
{
    return task.status == 0 || task.status == 1;
}

// Reuses a folder of that name, so files that share a path end up together instead of each getting
// a folder of its own.
qint64 FindOrAddFolder(FakeState &state, qint64 userId, qint64 parentId, const QString &name)
{
    for (const FakeEntry *child : state.ChildEntries(userId, parentId)) {
        if (child->folder && child->name == name)
            return child->id;
    }
    return FakeRouteHelpers::AddFolder(state, userId, parentId, name);
}

qint64 AddFile(FakeState &state, qint64 userId, qint64 parentId, const FakeOfflineFile &file)
{
    // The last part names the file and the parts before it become nested folders: "a/b/c.txt"
    // gives "a", in it "b", in it "c.txt". A path without parts still gives a file, named "file".
    QStringList parts = file.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = parts.isEmpty() ? QStringLiteral("file") : parts.takeLast();
    for (const QString &folder : parts)
        parentId = FindOrAddFolder(state, userId, parentId, folder);
    FakeEntry entry;
    entry.userId = userId;
    entry.parentId = parentId;
    entry.name = name;
    entry.content = QByteArray(int(file.size), 'o');
    return state.AddEntry(entry);
}

// Puts what the task fetched into its receiving folder.
void Deliver(FakeState &state, qint64 userId, FakeOfflineTask *task)
{
    // Resolved again, because the folder chosen when the task was added may have been removed or
    // binned since.
    task->savePathId = FakeOfflineTasks::ReceivingFolder(state, userId, task->savePathId);
    if (!task->delPath.endsWith(QLatin1Char('/'))) {
        task->fileId = AddFile(state, userId, task->savePathId, {task->name, task->size, 1});
        return;
    }
    QString folderName = task->delPath;
    folderName.chop(1);
    task->fileId = FakeRouteHelpers::AddFolder(state, userId, task->savePathId, folderName);
    for (const FakeOfflineFile &file : qAsConst(task->files))
        AddFile(state, userId, task->fileId, file);
}

void StepTask(FakeState &state, qint64 userId, FakeOfflineTask *task)
{
    if (task->status == 0) {
        task->status = 1;
        task->percentDone = 0;
        return;
    }
    const double next = qMin(100.0, task->percentDone + kStepPercent);
    if (next < 100) {
        task->percentDone = next;
        return;
    }
    // A task set to end otherwise stops here: nothing is delivered, and percentDone stays at its
    // last value, 50.
    if (task->endStatus != 2) {
        task->status = task->endStatus;
        task->err = task->endErr;
        task->canAppeal = task->endCanAppeal;
        return;
    }
    task->percentDone = 100;
    task->status = 2;
    task->move = 1;
    Deliver(state, userId, task);
}
} // namespace

void FakeOfflineTasks::Step(FakeState &state, qint64 userId)
{
    // Delivering adds entries, which may touch the record's map: step a copy.
    QList<FakeOfflineTask> tasks = state.Record(userId).offlineTasks;
    for (FakeOfflineTask &task : tasks) {
        if (IsUnfinished(task))
            StepTask(state, userId, &task);
    }
    state.Record(userId).offlineTasks = tasks;
}

int FakeOfflineTasks::UnfinishedCount(const FakeUserRecord &record)
{
    return int(
        std::count_if(record.offlineTasks.cbegin(), record.offlineTasks.cend(), IsUnfinished));
}

int FakeOfflineTasks::Remove(FakeState &state,
                             qint64 userId,
                             const std::function<bool(const FakeOfflineTask &)> &match,
                             bool removeSource)
{
    QList<FakeOfflineTask> kept;
    QList<qint64> sources;
    for (const FakeOfflineTask &task : qAsConst(state.Record(userId).offlineTasks)) {
        if (!match(task)) {
            kept.append(task);
            continue;
        }
        // Only a finished task with an entry in the drive has something to bin.
        if (removeSource && task.status == 2 && task.fileId > 0)
            sources.append(task.fileId);
    }
    const int removed = state.Record(userId).offlineTasks.size() - kept.size();
    state.Record(userId).offlineTasks = kept;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The shortened list is already stored when the entries move. One the user no longer owns is
    // passed over.
    for (qint64 id : qAsConst(sources)) {
        if (FakeRouteHelpers::OwnEntry(state, userId, id))
            FakeRouteHelpers::MoveToBin(state, id, now);
    }
    return removed;
}

qint64 FakeOfflineTasks::ReceivingFolder(FakeState &state, qint64 userId, qint64 folderId)
{
    // An unknown id, a file, or a folder lying directly in the bin falls through to the default
    // folder.
    const FakeEntry *folder = FakeRouteHelpers::OwnEntry(state, userId, folderId);
    if (folder && folder->folder && folder->parentId != FakeRecycled::kBinParent)
        return folderId;
    return FindOrAddFolder(state, userId, 0, QString::fromUtf8(kDefaultFolderName));
}

QString FakeOfflineTasks::AddTorrentTask(FakeState &state,
                                         qint64 userId,
                                         const TorrentTask &request,
                                         int *errorNo)
{
    const FakeTorrent *torrent = state.Torrent(request.infoHash);
    FakeUserRecord &record = state.Record(userId);
    const auto refuse = [errorNo](int number, const QString &text) {
        *errorNo = number;
        return text;
    };
    // The refusals come before any change, so a refused request leaves the quota, the task list
    // and the drive as they were.
    if (!torrent)
        return refuse(10004, QStringLiteral("种子文件不存在"));
    // Tasks in any state count, so a finished one blocks its torrent until it is removed.
    for (const FakeOfflineTask &task : qAsConst(record.offlineTasks)) {
        if (task.infoHash == request.infoHash)
            return refuse(10008, QStringLiteral("任务已存在"));
    }
    if (record.offlineQuota <= 0)
        return refuse(10010, QStringLiteral("本月云下载配额已用完"));
    FakeOfflineTask task;
    for (const QString &index : request.wanted) {
        bool ok = false;
        const int at = index.toInt(&ok);
        if (!ok || at < 0 || at >= torrent->files.size()
            || torrent->files.at(at).path.startsWith(kPadPrefix)) {
            return refuse(10005, QStringLiteral("选择的文件无效"));
        }
        // The task's folder takes the torrent's own one's place.
        FakeOfflineFile file = torrent->files.at(at);
        // With the torrent "Show", "Show/s1/e1.mkv" becomes "s1/e1.mkv"; a path outside that root
        // is kept whole.
        const QString root = torrent->name + QLatin1Char('/');
        if (file.path.startsWith(root))
            file.path.remove(0, root.size());
        task.files.append(file);
        task.size += file.size;
    }
    if (task.files.isEmpty())
        return refuse(10005, QStringLiteral("请选择要下载的文件"));
    task.infoHash = torrent->infoHash;
    task.name = request.saveName.isEmpty() ? torrent->name : request.saveName;
    // The trailing "/" makes Deliver build a folder. It cuts the mark off again, so "Show/" gives
    // the folder "Show".
    task.delPath = task.name + QLatin1Char('/');
    task.addTime = QDateTime::currentSecsSinceEpoch();
    task.savePathId = ReceivingFolder(state, userId, request.folderId);
    record.offlineTasks.append(task);
    --record.offlineQuota;
    return QString();
}
