/*
 * Every accessor holds the mutex for one complete copy or store, so a reader gets a logout flag
 * and message that were stored together, not half an update.
 */
#include "CLoginData.h"

#include <QMutexLocker>

namespace support {

LoginInfo CLoginData::GetLoginInfo()
{
    QMutexLocker lock(&m_mutex);
    return m_login;
}

void CLoginData::SetLoginInfo(LoginInfo info)
{
    QMutexLocker lock(&m_mutex);
    m_login = std::move(info);
}

LogoutInfo CLoginData::GetLogoutInfo()
{
    QMutexLocker lock(&m_mutex);
    return m_logout;
}

void CLoginData::SetLogoutInfo(bool logout, QString message)
{
    QMutexLocker lock(&m_mutex);
    m_logout.logout = logout;
    m_logout.message = std::move(message);
}

} // namespace support
