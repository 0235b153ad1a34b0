/*
 * Turns a request for an upload or download into a stored record and a queued CTransferTask, and
 * turns stored records back into tasks at start. A new request passes the store check,
 * BuildRecord, the duplicate search and SaveAndQueue in that order, so a refused or repeated one
 * stores nothing. Restore and new requests meet in m_restoring and m_asked, both guarded by
 * m_restoreMutex. While a direction is held, a new task is only stored and noted, and whoever ends
 * the hold queues it.
 */
#include "TaskDirector.h"

#include "CTransferTask.h"
#include "CUtility.h"
#include "DownloadQueue.h"
#include "PickedNames.h"
#include "TransferOperations.h"
#include "UploadQueue.h"
#include "UploadSource.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/StoreLoadFailure.h"
#include "client/core/StoreWriteFailure.h"
#include "client/core/WindowNotices.h"
#include "client/records/CFileNode.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/NoFollowPath.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

namespace {
// Slot of the direction in m_restoring and m_asked. Anything but an upload gives 0, so the index
// stays inside the two-element arrays.
int DirectionIndex(int direction)
{
    return direction == TRANSFER_UPLOAD ? 1 : 0;
}

CTransferQueue *QueueOf(int direction)
{
    if (direction == TRANSFER_UPLOAD)
        return UploadQueue::GetInstance();
    return DownloadQueue::GetInstance();
}

// True for a download whose mapping, looked up by pick code, contains "blob:http". BuildRecord
// then writes the record as already finished.
bool IsBlob(int direction, const CNode &item)
{
    if (direction != TRANSFER_DOWNLOAD)
        return false;
    QString mapping;
    DataCenter::GetInstance()->GetDownloadMapping(item.GetPickCode(), &mapping);
    return mapping.contains(QLatin1String("blob:http"));
}
// Adds a slash only where the folder lacks one: "/a" and "/a/" with "b.txt" both give "/a/b.txt".
QString LocalFile(const TransferFileInfo &task)
{
    const QString slash = task.path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return task.path + slash + task.localname;
}
} // namespace

TaskDirector *TaskDirector::GetInstance()
{
    static auto *instance = new TaskDirector;
    return instance;
}

TaskDirector::TaskDirector() = default;

QString TaskDirector::UnreadableStoreText(int direction)
{
    const QString kind
        = direction == TRANSFER_UPLOAD ? QStringLiteral("上传") : QStringLiteral("下载");
    const StoreLoadFailure failure
        = DataCenter::GetInstance()->GetTransferLoadFailure(direction == TRANSFER_UPLOAD);
    if (failure.kind == StoreLoadFailure::ForeignOwner)
        return QStringLiteral("%1列表文件暂时无法读取（%2属于其他用户），将自动重试")
            .arg(kind, QDir::toNativeSeparators(failure.file));
    if (failure.kind == StoreLoadFailure::DamagedNotMoved)
        return QStringLiteral("%1列表文件已损坏，且无法移到一旁（所在文件夹不可写）：%2")
            .arg(kind, QDir::toNativeSeparators(failure.file));
    if (failure.kind == StoreLoadFailure::ReadOnly)
        return QStringLiteral("传输记录无法保存：文件夹只读：%1")
            .arg(QDir::toNativeSeparators(failure.file));
    // Every other kind of failure ends in this general text, so the caller always has a sentence
    // to show.
    return QStringLiteral("%1列表文件暂时无法读取（可能被其他程序占用或没有读取权限），将自动重试")
        .arg(kind);
}

QString TaskDirector::UnwritableStoreText(int direction)
{
    const StoreWriteFailure failure
        = DataCenter::GetInstance()->GetTransferWriteFailure(direction == TRANSFER_UPLOAD);
    QString cause;
    switch (failure.kind) {
    case StoreWriteFailure::None:
        // The empty text tells ShowLoadingNotice that writes go in, and it then keeps the text it
        // had.
        return QString();
    case StoreWriteFailure::FolderReadOnly:
        cause = QStringLiteral("文件夹只读");
        break;
    case StoreWriteFailure::ReadOnly:
        cause = QStringLiteral("文件只读");
        break;
    case StoreWriteFailure::IoError:
        cause = QStringLiteral("读写出错");
        break;
    case StoreWriteFailure::CannotOpen:
        cause = QStringLiteral("无法打开");
        break;
    case StoreWriteFailure::Damaged:
        cause = QStringLiteral("文件已损坏");
        break;
    }
    return QStringLiteral("传输记录无法保存：%1：%2")
        .arg(cause, QDir::toNativeSeparators(failure.file));
}

void TaskDirector::HoldNewTransfers(int direction)
{
    // From here until EndHold, SaveAndQueue notes new tasks of this direction instead of queuing
    // them; the other direction is not affected.
    QMutexLocker lock(&m_restoreMutex);
    m_restoring[DirectionIndex(direction)] = true;
}

void TaskDirector::ReleaseNewTransfers(int direction)
{
    // Transfers are taken only once the store has loaded, so a failed load
    // leaves none; one left would still be queued, being stored.
    for (const Asked &asked : EndHold(direction))
        Queue(direction, asked.taskId, asked.special);
}

// Clears the flag and takes the list in one locked step. A request noted before it is in the
// returned list, and one that comes later finds the flag cleared and queues itself, so none falls
// between. The swap leaves m_asked empty for another hold, and the caller queues after the mutex
// is released.
QList<TaskDirector::Asked> TaskDirector::EndHold(int direction)
{
    const int index = DirectionIndex(direction);
    QMutexLocker lock(&m_restoreMutex);
    m_restoring[index] = false;
    QList<Asked> asked;
    asked.swap(m_asked[index]);
    return asked;
}

// Later checks outrank earlier ones: the loading text gives way to the unreadable one, and either
// gives way to a write failure.
void TaskDirector::ShowLoadingNotice(int direction)
{
    QString text = direction == TRANSFER_UPLOAD ? QStringLiteral("上传列表正在加载中，请稍后重试")
                                                : QStringLiteral("下载列表正在加载中，请稍后重试");
    if (DataCenter::GetInstance()->IsTransferUnreadable(direction == TRANSFER_UPLOAD))
        text = UnreadableStoreText(direction);
    const QString unwritable = UnwritableStoreText(direction);
    if (!unwritable.isEmpty())
        text = unwritable;
    // Tasks are also made on worker threads.
    WindowNotices::Call([text](WindowNotices &notices) { notices.ShowNotifyMessage(text, 0); });
}

void TaskDirector::TakeFreeName(int direction,
                                const QString &path,
                                const QString &pick,
                                QString *localName)
{
    CUtility::MakeUniqueName(direction, path, localName);
    // Uploads, items without a pick code and names that are free by now keep what MakeUniqueName
    // left.
    if (direction != TRANSFER_DOWNLOAD || pick.isEmpty()
        || !NoFollowPath::IsTaken(path + *localName))
        return;
    // Past its last numbered name the merge would go beside the file there;
    // the task takes that name now, so that it never names someone else's file.
    const QString picked = PickedNames::FreePicked(path, *localName, pick);
    // An empty answer leaves the earlier name standing, so localName is not blanked.
    if (!picked.isEmpty())
        *localName = picked;
}

TransferFileInfo TaskDirector::BuildRecord(int direction,
                                           const QString &path,
                                           const CNode &item,
                                           const QString &parentid,
                                           bool special,
                                           const QString &name)
{
    // Asked once, because the answer decides three things: whether the name is cleaned, whether a
    // free name is sought and whether the record starts out finished.
    const bool blob = IsBlob(direction, item);
    TransferFileInfo record;
    record.name = name.isEmpty() ? item.GetName() : name;
    if (!blob)
        CUtility::ValidFileName(direction, &record.name);
    // name keeps the wanted name, while localname may be changed by TakeFreeName, so the two can
    // differ.
    record.localname = record.name;
    // A document preview too: it never takes the name of a file already there.
    if (!blob)
        TakeFreeName(direction, path, item.GetPickCode(), &record.localname);
    record.type = item.GetType();
    record.taskid = QUuid::createUuid().toString();
    // The mark becomes part of the id under which the record is stored and the task queued, so it
    // has to be added before the record leaves this method.
    if (special)
        record.taskid += QLatin1String(SPECIAL_TASK_MARK);
    record.fileid = item.GetId();
    record.parentid = parentid;
    record.filesize = item.GetSize();
    record.path = path;
    record.pick = item.GetPickCode();
    record.targetid = item.GetParentId();
    // A text that is no number gives 0, which the upload case below takes as no time given.
    record.modifytime = item.GetUpdateTime().toLongLong();
    // An uploaded file's own time, which tells a changed file from the one hashed.
    if (direction == TRANSFER_UPLOAD && record.type == 1 && record.modifytime == 0)
        record.modifytime = UploadSource::Time(record.fileid);
    // The pointer cast gives null for a node that is not a CFileNode, and sha1 then keeps its
    // default.
    if (const auto *file = dynamic_cast<const CFileNode *>(&item); file && record.type == 1)
        record.sha1 = file->GetSha1();
    if (record.type == 1 && record.filesize == 0)
        Logger::GetInstance()->Write(LOG_INFO, "size = 0");
    // Nothing is left to load: an item of 500 bytes starts at 500 of 500. The path changes too, so
    // the file NewTransfer reports lies in the system's download folder and not in the one asked
    // for.
    if (blob) {
        record.loaded = record.filesize;
        record.status = TASK_STATUS_FILE_FINISHED;
        record.path
            = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QLatin1Char('/');
    }
    return record;
}

// The task carries a direction and an id but no record data. It is made with 0, where RestoreTasks
// passes 2 for its stopped tasks.
void TaskDirector::Queue(int direction, const QString &taskId, bool special)
{
    auto *task = new CTransferTask(direction, 0);
    task->SetId(taskId);
    if (special)
        task->SetPriority(4);
    QueueOf(direction)->AddTask(task);
}

void TaskDirector::SaveAndQueue(int direction, const TransferFileInfo &record, bool special)
{
    DataCenter *data = DataCenter::GetInstance();
    const bool isUpload = direction == TRANSFER_UPLOAD;
    {
        // Stored and noted in one step, so that the restore either finds it
        // among the stored records and noted, or noted only: it queues the
        // task once, after the stored ones, and the window never waits for it.
        QMutexLocker lock(&m_restoreMutex);
        const int index = DirectionIndex(direction);
        if (m_restoring[index]) {
            data->SaveTaskInfo(isUpload, record.taskid, record);
            m_asked[index].append(Asked{record.taskid, special});
            Logger::GetInstance()->Write(LOG_INFO,
                                         "queued once the stored tasks are: %s",
                                         record.taskid.toUtf8().constData());
            return;
        }
    }
    // No hold is on, and the mutex is released by now, so a slow save does not keep EndHold or
    // other requests waiting. The record goes in before the task, which has only the id to find it
    // by.
    data->SaveTaskInfo(isUpload, record.taskid, record);
    Queue(direction, record.taskid, special);
}

bool TaskDirector::NewTransfer(int direction,
                               QString path,
                               const CNode &item,
                               QString parentid,
                               bool special,
                               QString name,
                               bool *same,
                               QString *localFile)
{
    // Cleared first, so that a refused call leaves a defined value as well. localFile, in
    // contrast, is left untouched on refusal.
    if (same)
        *same = false;
    Logger::GetInstance()->Write(LOG_DEBUG, "***NewTransfer***");
    Infor trace(LOG_DEBUG, std::string(metaObject()->className()) + "_TaskDirector::NewTransfer");
    DataCenter *data = DataCenter::GetInstance();
    const bool isUpload = direction == TRANSFER_UPLOAD;
    // A store whose writes fail would lose the transfer unseen.
    if (!data->IsTransferLoaded(isUpload)
        || data->GetTransferWriteFailure(isUpload).kind != StoreWriteFailure::None) {
        ShowLoadingNotice(direction);
        return false;
    }
    // Built before the duplicate search, which compares a whole record. On a match this one is
    // dropped unsaved, together with its fresh id.
    const TransferFileInfo record = BuildRecord(direction, path, item, parentid, special, name);
    QString sameId;
    if (data->FindSameTask(isUpload, record, &sameId)) {
        Logger::GetInstance()->Write(LOG_INFO, "exist the same file transfering");
        // A match may come without an id, and then there is no task to make ready.
        if (!sameId.isEmpty())
            QueueOf(direction)->ReadyTask(sameId);
        if (same)
            *same = true;
        TransferFileInfo other;
        // The file reported is the existing task's, not the name BuildRecord has just chosen. It
        // stays unset when that task's record cannot be fetched.
        if (localFile && data->GetTaskInfo(isUpload, sameId, &other))
            *localFile = LocalFile(other);
        return true;
    }
    Logger::GetInstance()->Write(LOG_INFO,
                                 "++++++++++++++++task:%s name:%s id:%s pick:%s",
                                 record.taskid.toUtf8().constData(),
                                 record.name.toUtf8().constData(),
                                 record.fileid.toUtf8().constData(),
                                 record.pick.toUtf8().constData());
    SaveAndQueue(direction, record, special);
    // Taken from the record and not from the arguments, since BuildRecord may have changed both
    // folder and name.
    if (localFile)
        *localFile = LocalFile(record);
    // Remembers the folder asked for, even when a blob record points elsewhere. An item without an
    // id leaves the setting alone.
    if (!isUpload && !item.GetId().isEmpty())
        SettingManager::GetInstance()->SetLastDownloadPath(path);
    if (isUpload && special)
        data->SetOpenAfterDownload(record.taskid);
    return true;
}

void TaskDirector::RestoreTasks(int direction)
{
    DataCenter *data = DataCenter::GetInstance();
    QList<TransferFileInfo> records;
    data->GetAllTasks(direction == TRANSFER_UPLOAD, &records);
    // Removals an exit cut short: their tasks never start again and go at
    // the queue's first turn, as they would have gone in the last session.
    const QMap<QString, bool> removals = data->GetRecordedRemovals(direction == TRANSFER_UPLOAD);
    // Those asked for meanwhile may be among the records: they are new.
    const QList<Asked> asked = EndHold(direction);
    // The records were read before the hold ended, so a transfer stored in between is in asked
    // only, and one stored earlier is in both. Skipping the asked ids below queues each task once:
    // records A, B, C with asked C, D give stopped tasks A and B, then new tasks C and D.
    QSet<QString> askedIds;
    for (const Asked &one : asked)
        askedIds.insert(one.taskId);
    for (const TransferFileInfo &record : qAsConst(records)) {
        if (askedIds.contains(record.taskid))
            continue;
        auto *task = new CTransferTask(direction, 2);
        task->SetId(record.taskid);
        // The map's value only says whether the local file goes too, so the key alone decides: an
        // entry with false is a removal as well.
        if (removals.contains(record.taskid))
            task->SetPriority(0);
        QueueOf(direction)->AddTask(task);
    }
    for (const Asked &one : asked)
        Queue(direction, one.taskId, one.special);
    // One operation carries a single deleteLocal for all its ids, so the removals go out in two
    // groups. With A false, B true and C false, the first push names A and C, the second B. They
    // follow the loops above, so the tasks they name have been added by then.
    for (const bool deleteLocal : {false, true}) {
        const QStringList ids = removals.keys(deleteLocal);
        if (!ids.isEmpty())
            TransferOperations::Push(OPERATE_REMOVE, direction, QString(), ids, deleteLocal);
    }
}
