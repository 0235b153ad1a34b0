/*
 * Checks once per watchdog period whether the main client still runs and lowers the data hub's
 * alive flag when it does not. The check moves through three questions: does the process id still
 * exist, is the lock file held, and is its holder that same process. The loop does not raise the
 * flag again, so a later good check leaves it lowered.
 */
#include "CMainAppDetectThread.h"

#include "DataCenter.h"
#include "Intervals.h"
#include "common/LockFiles.h"
#include "common/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

namespace support {
namespace {
// Signal 0 only asks whether the process exists; EPERM means it does, owned by another user.
bool ProcessRuns(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

CMainAppDetectThread::CMainAppDetectThread() = default;

CMainAppDetectThread::~CMainAppDetectThread() = default;

void CMainAppDetectThread::Quit()
{
    Logger::GetInstance()->Write(LOG_INFO, "mainapp detect thread receive quit flag");
    m_stop.Raise();
}

void CMainAppDetectThread::run()
{
    CBaseThread::run();
    while (!m_stop.IsRaised()) {
        if (!IsMainAppAlive())
            DataCenter::GetInstance()->SetMainAppAlive(false);
        m_stop.Pause(Intervals::Get().watchdogMs);
    }
}

bool CMainAppDetectThread::IsUsableLockPath(const QString &path)
{
    // Both folders are cleaned before the comparison, so ".." cannot lead out of the runtime
    // folder: /run/user/1/../x-lockfile becomes /run/user/x-lockfile and is refused.
    const QString runtime = QDir::cleanPath(
        QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).absolutePath());
    const QFileInfo info(QDir::cleanPath(path));
    return info.isAbsolute() && info.fileName().endsWith(QLatin1String("-lockfile"))
           && info.fileName() != QLatin1String("-lockfile") && info.absolutePath() == runtime;
}

bool CMainAppDetectThread::IsMainAppAlive()
{
    DataCenter *hub = DataCenter::GetInstance();
    // A pid of 0 means none is known, which skips both the process test and the comparison with
    // the lock's holder.
    const int pid = hub->GetMainAppPid();
    // Whatever became of the lock file (its folder may be gone), a main client
    // whose process has ended is gone.
    if (pid > 0 && !ProcessRuns(pid)) {
        Logger::GetInstance()->Write(LOG_INFO, "Vyn is not runing!");
        return false;
    }
    const QString path = hub->GetMainAppLockFile();
    if (path.isEmpty() || !IsUsableLockPath(path))
        return true;
    if (!IsLockHeld(path)) {
        Logger::GetInstance()->Write(LOG_INFO, "Vyn is not runing!");
        return false;
    }
    if (pid == 0)
        return true;
    QLockFile lock(path);
    qint64 holder = 0;
    // An unreadable holder counts as alive; a readable one that differs from pid means the lock
    // now belongs to another process, so the client that was being watched counts as gone.
    if (!lock.getLockInfo(&holder, nullptr, nullptr) || holder == pid)
        return true;
    Logger::GetInstance()->Write(LOG_INFO,
                                 "Vyn is running, but pid(%d) is not same  with now appid(%lld)!",
                                 pid,
                                 static_cast<long long>(holder));
    return false;
}

} // namespace support
