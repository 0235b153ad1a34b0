/*
 * Gives the companion programs their shared start-up steps: crash reports, a single-instance lock,
 * a check for and launch of the main client, and the system proxy. The lock file's path ties them
 * together: it is built from a program's name and id, so one program can tell that another runs by
 * testing its lock.
 */
#include "CompanionStartup.h"

#include "AppIds.h"
#include "LockFiles.h"
#include "Logger.h"
#include "OwnRuntimeFiles.h"
#include "platform/crashreport/CrashReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr int kLockWaitMs = 100;

// Where the program's reports go: "<data folder>/Vyn/<program>/", as the
// main client's own data lives in "<data folder>/Vyn/Vyn/".
QString ReportFolder(const char *program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Vyn/") + QLatin1String(program);
}
} // namespace

void InstallCompanionCrashFilter(CompanionProgram program)
{
    const CompanionInfo &info = CompanionInfoOf(program);
    // A program without a report pattern has no crash reports, so no handler is installed for it.
    if (!info.reportPattern)
        return;
    CrashReport::Install(QFile::encodeName(ReportFolder(info.name)).toStdString(),
                         info.reportPattern);
}

QString CompanionLockPath(CompanionProgram program)
{
    const CompanionInfo &info = CompanionInfoOf(program);
    return LockFilePath(QLatin1String(info.name), info.appId);
}

bool TakeCompanionLock(QLockFile &lock, CompanionProgram program)
{
    // The lock is registered only once it is held, so an instance that loses here never lists the
    // winner's file as its own.
    if (!lock.isLocked() && TryLockPrivately(lock, kLockWaitMs)) {
        OwnRuntimeFiles::AddLock(CompanionLockPath(program));
        return true;
    }
    // Preset because getLockInfo leaves them untouched when it cannot read the lock file; the log
    // line then shows pid 0.
    qint64 pid = 0;
    QString host;
    QString application;
    lock.getLockInfo(&pid, &host, &application);
    Logger::GetInstance()->Write(LOG_INFO,
                                 "%s has run : %lld %s",
                                 qPrintable(QCoreApplication::applicationName()),
                                 pid,
                                 qPrintable(application));
    return false;
}

bool IsAppRunning(const QString &program, const QString &id)
{
    if (IsLockHeld(LockFilePath(program, id.toLatin1().constData())))
        return true;
    Logger::GetInstance()->Write(LOG_INFO, "%s has not run!", qPrintable(program));
    return false;
}

bool StartMainApp(QProcess &process)
{
    const QString main = QLatin1String(kMainProgramName);
    if (IsAppRunning(main, QLatin1String(AppIds::kMain)))
        return true;
    process.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(main));
    process.setArguments({});
    // True means the process was launched, not that the main client has taken its lock yet.
    if (process.startDetached())
        return true;
    Logger::GetInstance()->Write(LOG_DEBUG, "boot support failed!");
    return false;
}

void UseSystemProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}
