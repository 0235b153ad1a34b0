#include "LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Guards s_active and the active capture's lines: a writer holds it from
// finding the capture to the end of its write.
QMutex s_mutex;
LogCapture *s_active = nullptr;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&s_mutex);
    s_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::Handle);
}

LogCapture::~LogCapture()
{
    // Once this returns no writer is inside, and none finds this capture again.
    QMutexLocker lock(&s_mutex);
    qInstallMessageHandler(m_previous);
    s_active = nullptr;
}

void LogCapture::Handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&s_mutex);
    if (s_active)
        s_active->m_lines.append(message);
}

QStringList LogCapture::Lines() const
{
    QMutexLocker lock(&s_mutex);
    return m_lines;
}

QStringList LogCapture::Matching(const QString &text) const
{
    return Lines().filter(text);
}

void LogCapture::Clear()
{
    QMutexLocker lock(&s_mutex);
    m_lines.clear();
}
