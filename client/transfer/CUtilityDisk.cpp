/*
 * Answers questions about the volume behind a local path and passes the waits for ending transfer
 * threads on to TransferQuitWait. GetAvailableSpace is GetDiskFreeSpace narrowed to one figure,
 * while the network test goes by the file system type in the mount table.
 */
#include "CUtility.h"
#include "TransferQuitWait.h"
#include "client/core/SettingManager.h"
#include "common/Logger.h"
#include "platform/DiskSpace.h"
#include "platform/MountTable.h"

void CUtility::GetDiskFreeSpace(qint64 *total, qint64 *free, qint64 *used, QString path)
{
    if (path.isEmpty())
        path = SettingManager::GetInstance()->GetDownloadPath(false);
    *total = 0;
    *free = 0;
    *used = 0;
    // The query fills locals, so after a failure the caller sees three zeros whatever the query
    // had already written.
    qint64 t = 0, f = 0, u = 0;
    if (!DiskSpace::Query(path, &t, &f, &u)) {
        Logger::GetInstance()->Write(LOG_INFO, "failed to call to GetDiskFreeSpaceEx");
        return;
    }
    *total = t;
    *free = f;
    *used = u;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "driver:%s, totalSpace:%lld freeSpace:%lld usedSpace:%lld",
                                 path.toUtf8().constData(),
                                 static_cast<long long>(t),
                                 static_cast<long long>(f),
                                 static_cast<long long>(u));
}

qint64 CUtility::GetAvailableSpace(QString path)
{
    qint64 total = 0, free = 0, used = 0;
    GetDiskFreeSpace(&total, &free, &used, path);
    // A result of 0 stands for a full volume as well as for a failed query. An empty path is
    // passed on and so means the download folder here too.
    return free;
}

bool CUtility::IsNetworkPath(QString path)
{
    MountTable::Entry mount;
    // A path without a mount entry counts as local.
    if (!MountTable::Find(path, &mount))
        return false;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "device: %s type: %s",
                                 mount.source.toUtf8().constData(),
                                 mount.fsType.toUtf8().constData());
    return MountTable::IsNetworkFileSystem(mount.fsType);
}

void CUtility::WaitAllTransferQuit(QStringList threadIds)
{
    TransferQuitWait::WaitAll(threadIds);
}

void CUtility::WaitTransferQuit(QString threadId)
{
    TransferQuitWait::Wait(threadId);
}

void CUtility::WaitSameTransferQuit(QString threadId, std::function<bool()> stopRequested)
{
    TransferQuitWait::WaitSame(threadId, stopRequested);
}
