/*
 * Starts built programs from the folder of the test's own executable and tells how they ended. For
 * a demo, StartDemoService comes first and yields the address that StartDemo then gives to
 * vyn-fakemain as its HTTP proxy; both take the same session file. Only StartDemoService waits,
 * the other starts return at once.
 */
#include "CompanionProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace CompanionProcess {

namespace {
constexpr int kWaitMs = 30000;
} // namespace

// The parent owns the returned process, so the caller does not delete it.
QProcess *Start(const QString &program, QObject *parent)
{
    auto *process = new QProcess(parent);
    Start(process, program);
    return process;
}

void Start(QProcess *process, const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The document viewer's web engine draws without a GPU then.
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    process->setProcessEnvironment(environment);
    // Errors appear in the test's own error output, while standard output stays readable through
    // the process object.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                   QStringList());
}

QString StartDemoService(QProcess &service, const QString &sessionFile)
{
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vyn-fakeservice"),
                  {QStringLiteral("--demo"), QStringLiteral("--session-file"), sessionFile});
    // Waits for a whole line, so that readLine cannot return half an address; qWaitFor keeps
    // events running meanwhile.
    if (!QTest::qWaitFor([&] { return service.canReadLine(); }, kWaitMs))
        return {};
    return QString::fromLatin1(service.readLine().trimmed()).section(QLatin1Char(' '), 1);
}

void StartDemo(QProcess &fakeMain,
               const QString &program,
               const QString &address,
               const QString &sessionFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://") + address);
    fakeMain.setProcessEnvironment(environment);
    fakeMain.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/vyn-fakemain"),
        {QStringLiteral("--demo"), program, QStringLiteral("--cookie-file"), sessionFile});
}

bool EndedWithZero(const QProcess *process)
{
    // The state comes first because the exit status and code mean nothing while the process still
    // runs.
    return process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit
           && process->exitCode() == 0;
}

} // namespace CompanionProcess
