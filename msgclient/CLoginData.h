#pragma once

#include "LoginInfo.h"
#include "LogoutInfo.h"
#include "common/CData.h"

namespace support {

// The message client's login model: the login record and the logout state,
// each copied in and out whole under the model's mutex.
class CLoginData : public CData
{
    Q_OBJECT
public:
    LoginInfo GetLoginInfo();
    void SetLoginInfo(LoginInfo info);
    LogoutInfo GetLogoutInfo();
    void SetLogoutInfo(bool logout, QString message);

private:
    LoginInfo m_login;
    LogoutInfo m_logout;
};

} // namespace support
