/*
 * Runs the transfer runner as a child process and gathers its standard output as trimmed lines.
 * Start empties the list and waits for the store line; WaitForLine and Finish add what they read,
 * and Describe and PeakRss look only at that list. A line is consumed once read, so waits must
 * follow the order in which the runner prints.
 */
#include "RunnerProcess.h"

#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace {
constexpr int kKillWaitMs = 30000;
} // namespace

QString RunnerProcess::Start(const QStringList &args, const QString &home, int timeoutMs)
{
    // The cookie comes from this process's own DataCenter, so the test must have signed in before
    // the start.
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("VYN_RUNNER_COOKIE"), login.cookies.value("cookie"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_lines.clear();
    const QString program = QCoreApplication::applicationDirPath() + "/vyn-transferrunner";
    if (m_starter)
        m_starter(m_process, program, args);
    else
        m_process.start(program, args);
    if (!m_process.waitForStarted())
        return QString();
    const QString store = WaitForLine(
        [](const QString &line) { return line.startsWith(QLatin1String("store ")); }, timeoutMs);
    // Skips "store ", six characters; a wait that failed gives an empty string here too.
    return store.mid(6);
}

QString RunnerProcess::WaitForLine(const std::function<bool(const QString &)> &matches,
                                   int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines << line;
            if (matches(line))
                return line;
        }
        // The runner's end counts only once its buffered lines are used up, so a line printed just
        // before exit can still match.
        if (m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
            return QString();
        // Waits in short slices so that the deadline and the runner's end are looked at again even
        // when nothing is printed.
        m_process.waitForReadyRead(100);
    }
    return QString();
}

bool RunnerProcess::Finish(int timeoutMs)
{
    const bool ended = m_process.waitForFinished(timeoutMs);
    // Read even after a timeout, so that Describe can show how far the run came.
    while (m_process.canReadLine())
        m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
    return ended;
}

bool RunnerProcess::Kill()
{
    m_process.kill();
    return m_process.waitForFinished(kKillWaitMs);
}

QString RunnerProcess::Describe() const
{
    const QString state
        = m_process.state() != QProcess::NotRunning
              ? QStringLiteral("runner still running")
              : QStringLiteral("runner ended: exit code %1, %2")
                    .arg(m_process.exitCode())
                    .arg(m_process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited");
    return state + QLatin1Char('\n') + m_lines.join(QLatin1Char('\n'));
}

QByteArray RunnerProcess::PeakRss() const
{
    for (const QString &line : m_lines) {
        // The prefix is nine characters: "peak_rss 51200" gives "51200".
        if (line.startsWith(QLatin1String("peak_rss ")))
            return line.mid(9).toLatin1();
    }
    return QByteArray();
}

void RunnerProcess::Stop()
{
    if (m_process.state() != QProcess::NotRunning)
        Kill();
}
