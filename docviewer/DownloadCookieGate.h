#pragma once

#include <QString>

namespace docviewer {

// A page without the web channel asks for downloads by setting the cookie
// "download"; the cookie store reports it again and again. A value counts
// once, and again only after more than three seconds.
class DownloadCookieGate
{
public:
    static constexpr qint64 kRepeatSecs = 3;

    // Whether the value is to be handled now; remembers it when it is.
    bool Take(const QString &value, qint64 nowSecs);

private:
    QString m_lastValue;
    qint64 m_lastSecs = 0;
};

} // namespace docviewer
