// VynSupport: the message client, a program without windows that the main
// client starts after sign-in.
#include "common/CompanionLog.h"
#include "common/CompanionStartup.h"
#include "common/LogOutput.h"
#include "common/ProcessExit.h"
#include "common/TerminationSignal.h"
#include "msgclient/Adapter.h"
#include "msgclient/DataCenter.h"
#include "msgclient/ThreadManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLockFile>

namespace {
// A connection attempt can hold its worker for a while; past this the process
// ends without its clean-up rather than hang.
constexpr int kWorkersEndMs = 5000;
} // namespace

int main(int argc, char **argv)
{
    // Qt's own warnings are log lines too: nothing reaches the terminal without a log level.
    LogOutput::RouteQtMessages();
    QCoreApplication app(argc, argv);
    // Nothing is logged before the main client's settings give a level.
    CompanionLog::Start(CompanionProgram::Support,
                        [] { return support::DataCenter::GetInstance()->GetLogLevel(); });
    UseSystemProxy();
    QLockFile lock(CompanionLockPath(CompanionProgram::Support));
    if (!TakeCompanionLock(lock, CompanionProgram::Support)) {
        qint64 holder = 0;
        lock.getLockInfo(&holder, nullptr, nullptr);
        qDebug() << CompanionInfoOf(CompanionProgram::Support).name << "has run :" << holder;
        return 0;
    }
    // SIGTERM, SIGINT or SIGHUP ends it as the main client's exit message does.
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &app, &QCoreApplication::quit);
    support::Adapter adapter;
    QObject::connect(
        &adapter, &support::Adapter::quit, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    if (!adapter.start())
        return 0;
    const int code = app.exec();
    // Workers still running while static objects are destroyed crash the exit.
    if (!support::ThreadManager::GetInstance()->StopAllAndWait(kWorkersEndMs))
        ProcessExit::Now(code);
    return code;
}
