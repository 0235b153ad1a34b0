#include "OssTokenCache.h"

#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {
constexpr qint64 kTokenPeriodSecs = 1800;
// Two exchanges of at most 30 s each, with room to spare.
constexpr int kFetchWaitMs = 120000;
} // namespace

OssTokenCache::OssTokenCache(Fetch fetch)
    : m_fetch(std::move(fetch))
{}

void OssTokenCache::SetFetch(Fetch fetch)
{
    QMutexLocker lock(&m_mutex);
    m_fetch = std::move(fetch);
    // Credentials belong to the source that issued them: a new one (another
    // sign-in, another service) issues its own at the next call.
    m_credentials = OssCredentials();
    m_fetchTime = 0;
}

bool OssTokenCache::GetOssToken(QString *accessKeyId,
                                QString *accessKeySecret,
                                QString *endpoint,
                                QString *securityToken)
{
    QMutexLocker lock(&m_mutex);
    bool fetched = false;
    if (m_fetching)
        WaitForFetch();
    else if (Clock::NowSecs() - m_fetchTime > kTokenPeriodSecs)
        fetched = Refresh(&lock);
    *accessKeyId = m_credentials.accessKeyId;
    *accessKeySecret = m_credentials.accessKeySecret;
    *endpoint = m_credentials.endpoint;
    *securityToken = m_credentials.securityToken;
    return fetched;
}

bool OssTokenCache::Refresh(QMutexLocker *lock)
{
    m_fetching = true;
    const Fetch fetch = m_fetch;
    lock->unlock();
    const OssCredentials fresh = fetch ? fetch() : OssCredentials();
    lock->relock();
    m_fetching = false;
    ++m_fetchesEnded;
    // The region's endpoint is fixed, whatever the upload information names.
    m_credentials.endpoint = ServiceHosts::ObjectStorageEndpoint();
    // Only credentials this fetch returned restart the period; after a
    // failed refresh the next call tries again.
    bool fetched = false;
    if (!fresh.securityToken.isEmpty()) {
        m_credentials.accessKeyId = fresh.accessKeyId;
        m_credentials.accessKeySecret = fresh.accessKeySecret;
        m_credentials.securityToken = fresh.securityToken;
        m_fetchTime = Clock::NowSecs();
        fetched = true;
        Logger::GetInstance()->Write(LOG_INFO, "token is invalid, get new token");
    }
    m_fetchEnded.wakeAll();
    return fetched;
}

void OssTokenCache::WaitForFetch()
{
    const quint64 running = m_fetchesEnded;
    const QDeadlineTimer deadline(kFetchWaitMs);
    ++m_waiting;
    while (m_fetchesEnded == running) {
        if (!m_fetchEnded.wait(&m_mutex, deadline))
            break;
    }
    --m_waiting;
}
