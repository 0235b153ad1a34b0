/*
 * Stores the sign-in and the logout state for use across threads. One mutex covers both pairs, so
 * a reader gets cookies and user id, or flag and text, from the same call of the setter.
 */
#include "CLoginData.h"

#include <QMutexLocker>

namespace player {

void CLoginData::SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId)
{
    QMutexLocker lock(&m_mutex);
    m_cookies = cookies;
    m_userId = userId;
}

void CLoginData::GetLoginInfo(QMap<QString, QString> *cookies, QString *userId)
{
    QMutexLocker lock(&m_mutex);
    // Null skips a value the caller does not want.
    if (cookies)
        *cookies = m_cookies;
    if (userId)
        *userId = m_userId;
}

void CLoginData::SetLogout(bool logout, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_logout = logout;
    m_logoutText = text;
}

void CLoginData::GetLogout(bool *logout, QString *text)
{
    QMutexLocker lock(&m_mutex);
    if (logout)
        *logout = m_logout;
    if (text)
        *text = m_logoutText;
}

} // namespace player
