#include "DownloadedItems.h"

#include "MergedTag.h"
#include "client/api/LocalNames.h"
#include "client/core/DataCenter.h"
#include "common/Logger.h"
#include "platform/HeldFolder.h"
#include "platform/NoFollowPath.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {
std::function<void(const TransferFileInfo &)> s_lookHook;

QString ElementFile(const TransferElementInfo &element)
{
    return element.path + element.localname;
}

// Only below the task's folder: a name from the cloud or a stored row never
// reaches that folder itself or anything above it, nor, through a link put
// on the way, anything outside it.
bool Inside(const TransferFileInfo &task, const QString &path)
{
    return IsPathInside(task.path, path) && NoFollowPath::IsPlainBelow(task.path, path);
}

QString FirstBlockId(const QList<TransferBlockInfo> &blocks, const TransferElementInfo &element)
{
    for (const TransferBlockInfo &block : blocks) {
        if (block.blockno == 0 && block.pick == element.pick)
            return block.blockid;
    }
    return QString();
}

void Kept(const QString &path, const char *why)
{
    Logger::GetInstance()->Write(
        LOG_INFO, "local item kept, %s: %s", why, QFile::encodeName(path).constData());
}

// The items of the task's name and of its elements that are there now.
QStringList Candidates(const TransferFileInfo &task, const QList<LocalItem> *written)
{
    QStringList paths{task.path + task.localname};
    for (const auto *list : {&task.finished, &task.pending, &task.failed}) {
        for (const TransferElementInfo &element : *list)
            paths.append(ElementFile(element));
    }
    if (written) {
        for (const LocalItem &item : *written)
            paths.append(item.path);
    }
    paths.removeDuplicates();
    return paths;
}

// Each item is reached again from the task's folder without following a
// link: one put on its way since it was looked at keeps it.
void RemoveAll(const TransferFileInfo &task, QList<LocalItem> items)
{
    for (const LocalItem &item : qAsConst(items)) {
        if (item.type == LocalItem::File && !NoFollowPath::RemoveBelow(task.path, item.path, false))
            Kept(item.path, "could not be deleted");
    }
    // A folder goes after what it held, and only empty: what the user put
    // in it keeps it.
    std::sort(items.begin(), items.end(), [](const LocalItem &a, const LocalItem &b) {
        return a.path.size() > b.path.size();
    });
    for (const LocalItem &item : qAsConst(items)) {
        if (item.type == LocalItem::Folder
            && !NoFollowPath::RemoveBelow(task.path, item.path, true))
            Kept(item.path, "folder not empty");
    }
}
} // namespace

QList<LocalItem> DownloadedItems::Proven(const TransferFileInfo &task,
                                         const QList<TransferBlockInfo> &blocks,
                                         const QList<LocalItem> &written)
{
    if (s_lookHook)
        s_lookHook(task);
    QList<LocalItem> proven;
    QSet<QString> recorded;
    for (const LocalItem &item : written) {
        recorded.insert(item.path);
        if (item.type != LocalItem::Adopted && Inside(task, item.path) && item.IsStill())
            proven.append(item);
    }
    // Without a record of its own, a file is proven only as before the record was kept.
    const auto take = [&](const QString &path) {
        LocalItem now;
        if (recorded.contains(path) || !Inside(task, path) || !LocalItem::Look(path, &now)
            || now.type != LocalItem::File) {
            return;
        }
        recorded.insert(path);
        proven.append(now);
    };
    for (const TransferElementInfo &element : task.finished)
        take(ElementFile(element));
    for (const auto *list : {&task.pending, &task.failed}) {
        for (const TransferElementInfo &element : *list) {
            const QString blockId = FirstBlockId(blocks, element);
            // Asked of the file as opened from the task's folder, never through a link.
            const HeldFolder folder = HeldFolder::Reach(task.path, element.path);
            if (MergedTag::IsOnFileIn(folder, element.localname, blockId, nullptr))
                take(ElementFile(element));
        }
    }
    return proven;
}

void DownloadedItems::Delete(const TransferFileInfo &task,
                             const QList<TransferBlockInfo> &blocks,
                             const QList<LocalItem> *written,
                             const QList<LocalItem> *confirmed)
{
    QList<LocalItem> going;
    // By path: a folder download holds items by the ten thousand.
    QSet<QString> goingPaths;
    QSet<QString> confirmedPaths;
    const auto take = [&](const LocalItem &item) {
        going.append(item);
        goingPaths.insert(item.path);
    };
    if (confirmed) {
        for (const LocalItem &item : *confirmed) {
            confirmedPaths.insert(item.path);
            if (item.IsStill())
                take(item);
            else
                Kept(item.path, "not what it was when the removal was confirmed");
        }
        // What the download wrote after the confirmation is its own as surely.
        for (const LocalItem &item : written ? *written : QList<LocalItem>()) {
            if (item.type != LocalItem::Adopted && !goingPaths.contains(item.path)
                && !confirmedPaths.contains(item.path) && Inside(task, item.path)
                && item.IsStill()) {
                take(item);
            }
        }
    } else if (written) {
        for (const LocalItem &item : Proven(task, blocks, *written))
            take(item);
    }
    for (const QString &path : Candidates(task, written)) {
        LocalItem there;
        if (!goingPaths.contains(path) && !confirmedPaths.contains(path)
            && LocalItem::Look(path, &there)) {
            Kept(path, "not shown to be the download's own");
        }
    }
    RemoveAll(task, going);
}

bool DownloadedItems::Record(const QString &taskId, const QString &path, int type)
{
    LocalItem item;
    if (!LocalItem::Look(path, &item))
        return false;
    item.path = path;
    item.type = type;
    return Record(taskId, item);
}

bool DownloadedItems::Record(const QString &taskId, const LocalItem &item)
{
    return DataCenter::GetInstance()->RecordWrittenItem(taskId, item);
}

void DownloadedItems::SetLookHookForTest(std::function<void(const TransferFileInfo &)> hook)
{
    s_lookHook = std::move(hook);
}
