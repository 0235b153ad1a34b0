/*
 * Sets what a child does on SIGINT and SIGHUP before its program starts, which works because an
 * ignored signal stays ignored across exec.
 */
#include "TerminalSignalsProcess.h"

#include <QFile>

#include <csignal>

TerminalSignalsProcess::TerminalSignalsProcess(bool ignored, QObject *parent)
    : QProcess(parent)
    , m_ignored(ignored)
{}

// In the child between fork and exec: only async-signal-safe calls.
void TerminalSignalsProcess::setupChildProcess()
{
    const auto disposition = m_ignored ? SIG_IGN : SIG_DFL;
    ::signal(SIGINT, disposition);
    ::signal(SIGHUP, disposition);
}

bool TerminalSignalsProcess::Ignores(qint64 processId, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    }
    return false;
}
