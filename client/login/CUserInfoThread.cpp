/*
 * Keeps the account data fresh by cycling through three steps: the user record, the user key and
 * the face image. Each step method advances m_step only when it is done, so an unchanged m_step
 * tells run to pause longer and repeat the step. After the third step the cycle pauses and starts
 * again, until Quit is called or DataCenter records a logout. The pause lengths are shared by all
 * instances and guarded by a mutex.
 */
#include "CUserInfoThread.h"

#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LogoutInfo.h"
#include "client/records/UserInfo.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
constexpr int kSliceMs = 100;

QMutex s_periodsMutex;
CUserInfoThread::Periods s_periods;

// Returns a copy, so the lock is not held while the thread sleeps.
CUserInfoThread::Periods Periods()
{
    QMutexLocker lock(&s_periodsMutex);
    return s_periods;
}
} // namespace

void CUserInfoThread::SetPeriods(const Periods &periods)
{
    QMutexLocker lock(&s_periodsMutex);
    s_periods = periods;
}

CUserInfoThread::CUserInfoThread() = default;

CUserInfoThread::~CUserInfoThread() = default;

void CUserInfoThread::Quit()
{
    Logger::GetInstance()->Write(LOG_INFO, "userinfo thread receive quit flag");
    m_quitFlag = true;
}

// Sleeps in slices of at most 100 ms so that Quit is noticed soon; zero returns at once.
void CUserInfoThread::Sleep(int ms)
{
    for (int waited = 0; waited < ms && !m_quitFlag; waited += kSliceMs)
        msleep(qMin(kSliceMs, ms - waited));
}

void CUserInfoThread::run()
{
    Infor trace(LOG_DEBUG, "CUserInfoThread::run");
    CBaseThread::run();
    while (!m_quitFlag) {
        LogoutInfo logout;
        DataCenter::GetInstance()->GetLogoutInfo(&logout);
        if (logout.logout)
            break;
        // Read anew each round, so changed periods apply from the next one. The leading :: picks
        // the function, since inside the class the plain name means the type.
        const Periods periods = ::Periods();
        const int step = m_step;
        switch (step) {
        case 0:
            GetUserInfo();
            break;
        case 1:
            GetUploadUserInfo();
            break;
        case 2:
            GetUserFace();
            break;
        default:
            // Reached with step 3. The reset makes m_step differ from step, so the retry pause
            // below is skipped.
            m_step = 0;
            Sleep(periods.cycleMs);
            break;
        }
        // A step that did not advance waits retryMs and then stepMs before it runs again.
        if (m_step == step)
            Sleep(periods.retryMs);
        Sleep(periods.stepMs);
    }
    Logger::GetInstance()->Write(LOG_INFO, "--------------- user thread exit");
}

void CUserInfoThread::GetUserInfo()
{
    Infor trace(LOG_DEBUG, "CUserInfoThread::GetUserInfo");
    UserInfo info;
    if (Requester::GetInstance()->GetUserInfor(&info) <= 0 || info.userId.isEmpty())
        return;
    if (info.userName.isEmpty()) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "CUserInfoThread::GetUserInfo user id is %s, name is empty, "
                                     "img is %s",
                                     info.userId.toUtf8().constData(),
                                     info.faceUrl.toUtf8().constData());
        // The id stands in for a missing name; BindMobileDialog, for one, takes an empty name to
        // mean that there is no record yet.
        info.userName = info.userId;
    }
    DataCenter::GetInstance()->SetUserInfo(info, false, false);
    // Without a face address the record is asked for again after the pause.
    if (!info.faceUrl.isEmpty())
        ++m_step;
}

void CUserInfoThread::GetUploadUserInfo()
{
    Infor trace(LOG_DEBUG, "CUserInfoThread::GetUploadUserInfo");
    DataCenter *center = DataCenter::GetInstance();
    // Only to keep the object-storage credentials fresh for the uploads.
    QString keyId;
    QString keySecret;
    QString endpoint;
    QString securityToken;
    center->GetOssToken(&keyId, &keySecret, &endpoint, &securityToken);

    UserInfo info;
    center->GetUserInfo(&info);
    // A key already in the record is kept, and no request is sent for it.
    if (!info.userKey.isEmpty()) {
        ++m_step;
        return;
    }
    QString key;
    Requester::GetInstance()->GetUserKey(&key);
    // Taken after the request returns, so userKeyTime does not predate the key's arrival.
    const qint64 now = Clock::NowSecs();
    if (key.isEmpty())
        return;
    Logger::GetInstance()->Write(LOG_INFO, "update user key");
    info.userKey = key;
    info.userKeyTime = now;
    center->SetUserInfo(info, true, false);
    ++m_step;
}

void CUserInfoThread::GetUserFace()
{
    Infor trace(LOG_DEBUG, "CUserInfoThread::GetUserFace");
    UserInfo info;
    DataCenter::GetInstance()->GetUserInfo(&info);
    // The image is fetched again only when its address differs from that of the last successful
    // download.
    if (info.faceUrl == m_lastFaceUrl) {
        ++m_step;
        return;
    }
    if (Requester::GetInstance()->GetHeadImg() > 0) {
        // Remembered only on success, so a failed download is tried again.
        m_lastFaceUrl = info.faceUrl;
        ++m_step;
    } else if (SettingManager::GetInstance()->GetEnvironment() == 1) {
        // In the test environment a missing face image must not hold up the cycle.
        ++m_step;
    }
}
