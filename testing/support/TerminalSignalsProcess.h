#pragma once

#include <QProcess>

// A program started as from a terminal, with SIGINT and SIGHUP at their
// default, or as in the background or under nohup, with both ignored.
class TerminalSignalsProcess : public QProcess
{
    Q_OBJECT
public:
    explicit TerminalSignalsProcess(bool ignored, QObject *parent = nullptr);

    // Whether the running process ignores the signal now, as the kernel says.
    static bool Ignores(qint64 processId, int signal);

protected:
    void setupChildProcess() override;

private:
    bool m_ignored;
};
