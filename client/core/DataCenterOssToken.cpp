// DataCenter: the object-storage credential cache.
#include "DataCenter.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QMutexLocker>

namespace {
constexpr qint64 kTokenPeriodSecs = 1800;
} // namespace

void DataCenter::SetOssTokenFetch(std::function<OssCredentials()> fetch)
{
    QMutexLocker lock(&m_ossTokenMutex);
    m_ossFetch = std::move(fetch);
}

bool DataCenter::GetOssToken(QString *accessKeyId,
                             QString *accessKeySecret,
                             QString *endpoint,
                             QString *securityToken)
{
    QMutexLocker lock(&m_ossTokenMutex);
    bool fetched = false;
    const qint64 now = Clock::NowSecs();
    if (now - m_ossTokenTime > kTokenPeriodSecs) {
        const OssCredentials fresh = m_ossFetch ? m_ossFetch() : OssCredentials();
        // The region's endpoint is fixed, whatever the upload information names.
        m_ossEndpoint = ServiceHosts::ObjectStorageEndpoint();
        // Only credentials this fetch returned restart the period; after a
        // failed refresh the next call tries again.
        if (!fresh.securityToken.isEmpty()) {
            m_ossAccessKeyId = fresh.accessKeyId;
            m_ossAccessKeySecret = fresh.accessKeySecret;
            m_ossSecurityToken = fresh.securityToken;
            m_ossTokenTime = Clock::NowSecs();
            fetched = true;
            Logger::GetInstance()->Write(LOG_INFO, "token is invalid, get new token");
        }
    }
    *accessKeyId = m_ossAccessKeyId;
    *accessKeySecret = m_ossAccessKeySecret;
    *endpoint = m_ossEndpoint;
    *securityToken = m_ossSecurityToken;
    return fetched;
}
