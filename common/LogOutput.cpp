#include "LogOutput.h"

#include "Logger.h"

#include <QDebug>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> s_shown{false};
std::atomic<bool> s_routed{false};

int LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    default:
        return LOG_ERROR;
    }
}

void WriteQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray text = message.toLocal8Bit();
    const QByteArray category(context.category ? context.category : "default");
    if (category == "default")
        Logger::GetInstance()->Write(LevelOf(type), "%s", text.constData());
    else
        Logger::GetInstance()->Write(
            LevelOf(type), "%s: %s", category.constData(), text.constData());
    // Qt aborts after a fatal message: its reason must be seen without a log too.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.constData());
}
} // namespace

void LogOutput::RouteQtMessages()
{
    s_routed = true;
    qInstallMessageHandler(WriteQtMessage);
}

void LogOutput::SetShown(bool shown)
{
    s_shown = shown;
}

// Routed, Qt's output would lead back into the log: the line goes to stderr.
void LogOutput::Show(const QByteArray &line)
{
    if (!s_shown)
        return;
    if (s_routed)
        std::fprintf(stderr, "%s\n", line.constData());
    else
        qDebug().noquote() << QString::fromLocal8Bit(line);
}

bool LogOutput::ShowForTest(bool shown)
{
    return s_shown.exchange(shown);
}
