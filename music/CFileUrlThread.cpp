#include "CFileUrlThread.h"

#include "CMusicData.h"
#include "Requester.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "player/CRequestHttps.h"

#include <QMutexLocker>

namespace music {

namespace {
constexpr qint64 kRetryMs = 10000;
constexpr int kStopReportMs = 3000;
std::atomic<int> s_pauseMs{500};
} // namespace

CFileUrlThread::CFileUrlThread() = default;

CFileUrlThread::~CFileUrlThread()
{
    Stop();
}

void CFileUrlThread::SetPauseMsForTest(int ms)
{
    s_pauseMs = ms;
}

void CFileUrlThread::Start(const QString &folderId)
{
    if (folderId == m_folderId && isRunning())
        return;
    m_folderId = folderId;
    Stop();
    m_stop = false;
    player::CRequestHttps::AllowThread(this);
    start(QThread::InheritPriority);
}

void CFileUrlThread::Quit()
{
    m_stop = true;
    // The exchange in flight ends now; the loop then sees the flag.
    player::CRequestHttps::QuitThread(this);
    QMutexLocker lock(&m_pauseMutex);
    m_wake.wakeAll();
}

void CFileUrlThread::Stop()
{
    if (!isRunning())
        return;
    Quit();
    while (!wait(kStopReportMs))
        Logger::GetInstance()->Write(LOG_INFO, "exit thread failed!");
}

void CFileUrlThread::run()
{
    CBaseThread::run();
    m_lastId.clear();
    m_lastTime = 0;
    while (!m_stop) {
        Pass();
        ++m_passes;
        Pause();
    }
    Logger::GetInstance()->Write(LOG_INFO, "thread is exist!");
}

void CFileUrlThread::Pass()
{
    CMusicData *hub = CMusicData::GetInstance();
    const QString id = hub->GetCurrentId();
    QString url;
    if (id.isEmpty() || !hub->GetTrackUrl(id, &url) || !url.isEmpty())
        return;
    const qint64 now = Clock::NowMs();
    if (id == m_lastId && (now - m_lastTime < kRetryMs || now < m_lastTime))
        return;
    QString error;
    Requester::GetInstance()->GetMusicPlayUrl(id, &url, &error);
    m_lastId = id;
    m_lastTime = Clock::NowMs();
    if (url.isEmpty())
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "get param:%s", url.toUtf8().constData());
    hub->SetTrackUrl(id, url);
}

void CFileUrlThread::Pause()
{
    QMutexLocker lock(&m_pauseMutex);
    if (!m_stop)
        m_wake.wait(&m_pauseMutex, static_cast<unsigned long>(s_pauseMs.load()));
}

} // namespace music
