/*
 * Creates the shared Requester on first use and tells whether the service answers, by sending a
 * small upload-info request with the current login and keeping the outcome for a few seconds.
 */
#include "Requester.h"

#include "CRequestHttps.h"
#include "RequesterShared.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

namespace player {

using namespace RequesterShared;

namespace {
constexpr qint64 kOnlineCheckSecs = 5;
} // namespace

Requester *Requester::GetInstance()
{
    static Requester *instance = new Requester;
    return instance;
}

Requester::Requester() = default;

bool Requester::IsNetworkOnline()
{
    const qint64 now = Clock::NowSecs();
    // Zero means no check was made yet, so the first call always asks. After a check at second
    // 100, a call at 104 gets the stored answer and one at 105 asks again.
    if (m_lastOnlineCheck != 0 && now - m_lastOnlineCheck < kOnlineCheckSecs) {
        Logger::GetInstance()->Write(LOG_DEBUG, "online check time < 5 ; online:%d", int(m_online));
        return m_online;
    }
    // Stamped before the request goes out, so a failed check also counts and is not repeated
    // within the interval.
    m_lastOnlineCheck = now;
    const Login login = CurrentLogin();
    QByteArray reply;
    CRequestHttps http;
    m_online = http.Request(ServiceHosts::Url(ServiceHosts::kUploadBroker,
                                              "/3.0/getuploadinfo.php?src=player"),
                            0,
                            login.headers,
                            QByteArray(),
                            &reply)
               == 0;
    if (!m_online)
        Logger::GetInstance()->Write(LOG_INFO, "!!! check the network is offline");
    return m_online;
}

} // namespace player
