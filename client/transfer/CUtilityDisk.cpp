#include "CUtility.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/DiskActivity.h"
#include "platform/DiskSpace.h"
#include "platform/MountTable.h"

#include <QThread>

#include <atomic>
#include <climits>

namespace {
constexpr int kWaitPasses = 100;
constexpr int kDefaultPassMs = 100;
std::atomic<int> s_passMs{kDefaultPassMs};

// True while a stopped thread of that id (or one of its block threads) is
// still there; asks it to quit again. It is never detached, so a wait that
// gives up leaves it registered and it is reaped once it ends.
bool StillStopping(const QString &threadId, int pass)
{
    return ThreadManager::GetInstance()->TerminateThread(
        THREAD_TYPE_TRANSFER_MANAGE, threadId, pass, INT_MAX);
}

void WaitPass()
{
    QThread::msleep(static_cast<unsigned long>(s_passMs.load()));
}

void LogTimeOut()
{
    Logger::GetInstance()->Write(LOG_INFO, "wait thread quit time out");
}
} // namespace

void CUtility::GetDiskFreeSpace(qint64 *total, qint64 *free, qint64 *used, QString path)
{
    if (path.isEmpty())
        path = SettingManager::GetInstance()->GetDownloadPath(false);
    *total = 0;
    *free = 0;
    *used = 0;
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
    return free;
}

bool CUtility::IsNetworkPath(QString path)
{
    MountTable::Entry mount;
    if (!MountTable::Find(path, &mount))
        return false;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "device: %s type: %s",
                                 mount.source.toUtf8().constData(),
                                 mount.fsType.toUtf8().constData());
    return MountTable::IsNetworkFileSystem(mount.fsType);
}

QString CUtility::GetDriveText(QString path)
{
    return DiskActivity::SampleName(DiskActivity::DiskForPath(path));
}

void CUtility::WaitAllTransferQuit(QStringList threadIds)
{
    Infor trace(LOG_DEBUG, "CUtility::WaitAllTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        threads->ClearFinishedThreads();
        if (threadIds.isEmpty())
            return;
        bool waiting = false;
        for (const QString &id : qAsConst(threadIds)) {
            if (StillStopping(id, pass)) {
                waiting = true;
                break;
            }
        }
        if (!waiting)
            return;
        WaitPass();
    }
    LogTimeOut();
}

void CUtility::WaitTransferQuit(QString threadId)
{
    Infor trace(LOG_DEBUG, "CUtility::WaitTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        threads->ClearFinishedThreads();
        if (!StillStopping(threadId, pass))
            return;
        WaitPass();
    }
    LogTimeOut();
}

bool CUtility::IsTransferQuit(QString threadId)
{
    ThreadManager::GetInstance()->ClearFinishedThreads();
    return !StillStopping(threadId, 0);
}

void CUtility::WaitSameTransferQuit(QString threadId, std::function<bool()> stopRequested)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::WaitSameTransferQuit");
    ThreadManager *threads = ThreadManager::GetInstance();
    for (int pass = 0; !stopRequested(); pass = qMin(pass + 1, INT_MAX - 1)) {
        threads->ClearFinishedThreads();
        if (!StillStopping(threadId, pass))
            return;
        WaitPass();
    }
}

void CUtility::SetWaitPassMsForTest(int ms)
{
    s_passMs = ms > 0 ? ms : kDefaultPassMs;
}
