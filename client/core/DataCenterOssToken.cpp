// DataCenter: the object-storage credential cache.
#include "DataCenter.h"
#include "client/api/Requester.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QMutexLocker>

namespace {
constexpr qint64 kTokenPeriodSecs = 1800;
} // namespace

bool DataCenter::GetOssToken(QString *accessKeyId,
                             QString *accessKeySecret,
                             QString *endpoint,
                             QString *securityToken)
{
    QMutexLocker lock(&m_ossTokenMutex);
    bool fetched = false;
    const qint64 now = Clock::NowSecs();
    if (now - m_ossTokenTime > kTokenPeriodSecs) {
        Requester *requester = Requester::GetInstance();
        QString namedEndpoint;
        QString tokenUrl;
        QString id;
        QString secret;
        QString token;
        requester->GetTokenUrl(&namedEndpoint, &tokenUrl);
        requester->GetUploadToken(tokenUrl, &id, &secret, &token);
        // The region's endpoint is fixed, whatever the upload information names.
        m_ossEndpoint = ServiceHosts::ObjectStorageEndpoint();
        // Only credentials this fetch returned restart the period; after a
        // failed refresh the next call tries again.
        if (!token.isEmpty()) {
            m_ossAccessKeyId = id;
            m_ossAccessKeySecret = secret;
            m_ossSecurityToken = token;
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
