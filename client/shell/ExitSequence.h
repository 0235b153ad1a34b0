#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The way out of the program: the viewers told, the transfers stopped with
// both queue loops ended, their running blocks saved, the companions' preview
// tasks removed, and then the process ends or first starts its successor. It
// runs once per process. A session manager's checkpoint saves the same way
// and lets the transfers go on.
class ExitSequence
{
public:
    // What the program's window does at its points of the sequence.
    struct Steps
    {
        // First: the viewers are told and the tray icon goes.
        std::function<void()> leave;
        // The transfer page's stop-all, before the queues stop.
        std::function<void()> stopTransfers;
    };
    using Terminate = std::function<void()>;
    using StartDetached
        = std::function<bool(const QString &program, const QStringList &args, const QString &dir)>;

    // The two process hooks are read at each use, so that they may be set
    // later; empty, the process really ends or starts.
    ExitSequence(Steps steps, const Terminate &terminate, const StartDetached &startDetached);

    // Unless it ran in this process already.
    void Run();
    // Run, then the process ends.
    void Exit();
    // Run, then a new process with this one's restart arguments, and this one ends.
    void Restart();
    // A session save without its end: stops and saves as the exit does, then
    // the stopped transfers start again.
    void SaveSession();

    // A restart's arguments: this run's switches, without the program path
    // and without upload arguments, whose files are queued already.
    static QStringList RestartArguments(const QStringList &arguments);
    // Signs out at the service; the state it answers, 0 when it failed.
    static int LogoutRequest();
    // Forgets that the sequence ran.
    static void ResetForTest();

private:
    void EndProcess();
    // Ends both queues' schedule loops and waits, bounded, for their threads;
    // false when one still runs.
    static bool StopQueues();
    // New schedule loops for both queues, which take these tasks up again.
    static void ResumeQueues(const QStringList &downloads, const QStringList &uploads);
    static void SaveTransfers();
    static void RemovePreviewTasks(bool upload);

    Steps m_steps;
    const Terminate &m_terminate;
    const StartDetached &m_startDetached;
};
