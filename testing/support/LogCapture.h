#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects what the process logs (the logger echoes each line to Qt's message
// output) while it lives, from every thread; restores the previous handler.
// Writers reach the capture only under one lock that its destructor takes to
// detach them, so a thread still logging never writes into a capture that is gone.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList Lines() const;
    // The lines that contain text.
    QStringList Matching(const QString &text) const;
    void Clear();

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
