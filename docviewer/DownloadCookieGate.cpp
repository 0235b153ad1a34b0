#include "DownloadCookieGate.h"

namespace docviewer {

bool DownloadCookieGate::Take(const QString &value, qint64 nowSecs)
{
    if (value.isEmpty())
        return false;
    // A clock that went back counts as too soon.
    if (value == m_lastValue && nowSecs - m_lastSecs <= kRepeatSecs)
        return false;
    m_lastValue = value;
    m_lastSecs = nowSecs;
    return true;
}

} // namespace docviewer
