#include "CLoginData.h"

#include "client/core/SettingManager.h"

#include <QMutexLocker>

namespace {
// The test environment's gateway expects this cookie ahead of the sign-in's.
const QString kTestCookie = QStringLiteral("WUNDRAPLEX=1;");
const QString kCookieKey = QStringLiteral("cookie");

bool InTestGatewayEnvironment()
{
    return SettingManager::GetInstance()->GetEnvironment() == 2;
}
} // namespace

CLoginData::CLoginData()
{
    if (InTestGatewayEnvironment())
        m_loginInfo.cookies.insert(kCookieKey, kTestCookie);
}

void CLoginData::GetLoginInfo(LoginInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_loginInfo;
}

void CLoginData::AddTestCookie(LoginInfo *value)
{
    if (!InTestGatewayEnvironment())
        return;
    const QString cookie = value->cookies.value(kCookieKey);
    if (!cookie.contains(kTestCookie))
        value->cookies.insert(kCookieKey, kTestCookie + cookie);
}

// A whole record starts a new session or ends one: a logout of the one
// before, such as a refused saved sign-in's, must not end the next.
void CLoginData::SetLoginInfo(LoginInfo value)
{
    QMutexLocker lock(&m_mutex);
    AddTestCookie(&value);
    m_loginInfo = value;
    m_logoutInfo = LogoutInfo();
}

void CLoginData::EditCookies(const std::function<bool(QMap<QString, QString> *cookies)> &edit)
{
    QMutexLocker lock(&m_mutex);
    LoginInfo value = m_loginInfo;
    if (!edit(&value.cookies))
        return;
    AddTestCookie(&value);
    m_loginInfo = value;
}

void CLoginData::GetLogoutInfo(LogoutInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_logoutInfo;
}

void CLoginData::SetLogoutInfo(bool logout, QString reason)
{
    QMutexLocker lock(&m_mutex);
    m_logoutInfo.logout = logout;
    m_logoutInfo.reason = reason;
}

void CLoginData::GetQrcodeInfo(QrcodeInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_qrcodeInfo;
}

void CLoginData::SetQrcodeInfo(QrcodeInfo value)
{
    QMutexLocker lock(&m_mutex);
    m_qrcodeInfo = value;
}

void CLoginData::SetQrcodeSignIn(QrcodeInfo qrcode, LoginInfo login)
{
    QMutexLocker lock(&m_mutex);
    AddTestCookie(&login);
    m_loginInfo = login;
    m_qrcodeInfo = qrcode;
    m_logoutInfo = LogoutInfo();
}
