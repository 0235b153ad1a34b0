#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>

// The headless transfer runner as a child of a kill test: it runs in its own
// home with the test's sign-in, and its output is read line by line.
class RunnerProcess
{
public:
    using Starter = std::function<void(QProcess &, const QString &, const QStringList &)>;

    // How the next starts start the runner (as another user, say); by default as this user.
    void SetStarter(const Starter &starter) { m_starter = starter; }
    // Starts the runner and returns the store path of its first report line;
    // empty when it did not start or never named the store in time.
    QString Start(const QStringList &args, const QString &home, int timeoutMs);
    // The first line from now on that matches; empty when none came in time
    // or the runner ended.
    QString WaitForLine(const std::function<bool(const QString &)> &matches, int timeoutMs);
    // Waits for the runner's end and keeps the rest of its output.
    bool Finish(int timeoutMs);
    bool Kill();
    // Ends a runner that a failed case left behind.
    void Stop();
    void Write(const QByteArray &bytes) { m_process.write(bytes); }
    const QStringList &Lines() const { return m_lines; }
    // For a wait that came to nothing: whether the runner still runs or how
    // it ended, then its lines so far.
    QString Describe() const;
    // The peak memory in KiB the runner reported at its end; empty when none.
    QByteArray PeakRss() const;

private:
    QProcess m_process;
    QStringList m_lines;
    Starter m_starter;
};
