/*
 * Each pass makes at most one request, for the current track, and then asks for a pause whatever
 * came of it.
 */
#include "CFileUrlThread.h"

#include "CMusicData.h"
#include "Requester.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/RequestRules.h"

#include <QUrl>

namespace music {

namespace {
constexpr qint64 kRetryMs = 10000;
} // namespace

void CFileUrlThread::Reset()
{
    // An empty identifier matches no track that gets as far as the retry check, so the next pass
    // may ask at once.
    m_lastId.clear();
    m_lastTime = 0;
}

CFileUrlThread::Next CFileUrlThread::Pass()
{
    CMusicData *hub = CMusicData::GetInstance();
    const QString id = hub->GetCurrentId();
    QString url;
    if (id.isEmpty() || !hub->GetTrackUrl(id, &url) || !url.isEmpty())
        return Next::Pause;
    const qint64 now = Clock::NowMs();
    if (id == m_lastId && (now - m_lastTime < kRetryMs || now < m_lastTime))
        return Next::Pause;
    QString error;
    Requester::GetInstance()->GetMusicPlayUrl(id, &url, &error);
    m_lastId = id;
    // Taken after the request and also when it failed, so the 10 s run from its return.
    m_lastTime = Clock::NowMs();
    if (url.isEmpty())
        return Next::Pause;
    // The address is signed in its query: the log keeps it without.
    Logger::GetInstance()->Write(
        LOG_DEBUG, "get param:%s", RequestRules::LoggedUrl(QUrl(url)).toUtf8().constData());
    hub->SetTrackUrl(id, url);
    return Next::Pause;
}

} // namespace music
