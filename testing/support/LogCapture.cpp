#include "LogCapture.h"

#include <QMutexLocker>

namespace {
LogCapture *s_active = nullptr;
} // namespace

LogCapture::LogCapture()
{
    s_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::Handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_active = nullptr;
}

void LogCapture::Handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (!s_active)
        return;
    QMutexLocker lock(&s_active->m_mutex);
    s_active->m_lines.append(message);
}

QStringList LogCapture::Lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::Matching(const QString &text) const
{
    return Lines().filter(text);
}

void LogCapture::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
