/*
 * Stores one user record under a mutex and blanks an outdated key only in the copy it hands out.
 */
#include "CUserData.h"

#include "common/Clock.h"
#include "common/Logger.h"

#include <QMutexLocker>

namespace {
constexpr qint64 kUserKeyLifetimeSecs = 86400;
}

void CUserData::GetUserInfo(UserInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_userInfo;
    const qint64 age = Clock::NowSecs() - m_userInfo.userKeyTime;
    // A key time ahead of the clock gives a negative age and keeps the key; an age of exactly
    // 86400 still passes.
    if (age >= 0 && age > kUserKeyLifetimeSecs) {
        out->userKey.clear();
        Logger::GetInstance()->Write(LOG_INFO, "user key is out of time");
    }
}

void CUserData::SetUserInfo(UserInfo info, bool updateKey)
{
    QMutexLocker lock(&m_mutex);
    if (!updateKey) {
        info.userKey = m_userInfo.userKey;
        info.userKeyTime = m_userInfo.userKeyTime;
    }
    m_userInfo = info;
}
