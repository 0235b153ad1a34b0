#pragma once

#include "client/records/LocalItem.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

#include <QList>

#include <functional>

// What "delete local files" may take of a download: only what it can show it
// wrote. Its block files go by their generated names (CTransferTask). A file
// its merge named or a folder its walk made, recorded as it stood then
// (DataCenter::RecordWrittenItem), goes while it is still that very item; a
// file the merge took because it was already there and matched, a name the
// task only reserved, and anything put in its place stay. A task downloaded
// before that record proves its finished elements' files by their recorded
// names, and a merged file still checked by the tag its merge gave it.
// Nothing is taken through a link: every part of an item's path below the
// task's folder is looked at as itself, and a link anywhere keeps the item.
class DownloadedItems
{
public:
    // The download's own items as they stand now, inside the task's folder.
    static QList<LocalItem> Proven(const TransferFileInfo &task,
                                   const QList<TransferBlockInfo> &blocks,
                                   const QList<LocalItem> &written);
    // At the removal's end. confirmed, when the confirmation looked, holds
    // the items it found: those go while they are still what they were, and
    // so does what the written record proves now. Otherwise what Proven
    // finds now goes; written null (it could not be read) leaves only the
    // confirmed items. Files first, then folders deepest first, each only
    // once empty; what stays is logged.
    static void Delete(const TransferFileInfo &task,
                       const QList<TransferBlockInfo> &blocks,
                       const QList<LocalItem> *written,
                       const QList<LocalItem> *confirmed);
    // Records the item at path as the task's download wrote it (or, as
    // Adopted, took it); false when it is not there or the record failed.
    static bool Record(const QString &taskId, const QString &path, int type);
    // Records the item as looked at earlier, under its path.
    static bool Record(const QString &taskId, const LocalItem &item);
    // Called as Proven starts, on its thread, with the task it looks at.
    static void SetLookHookForTest(std::function<void(const TransferFileInfo &)> hook);
};
