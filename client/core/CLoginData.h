#pragma once

#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/records/QrcodeInfo.h"
#include "common/CData.h"

#include <functional>

// The login model: sign-in, logout and QR-code records.
class CLoginData : public CData
{
    Q_OBJECT
public:
    CLoginData();

    void GetLoginInfo(LoginInfo *out);
    // Also clears the logout: the stored record is a new session's.
    void SetLoginInfo(LoginInfo value);
    // Runs edit on the stored cookie map under the model's lock, so that
    // concurrent merges of session cookies never lose each other's changes;
    // the map is stored when edit returns true.
    void EditCookies(const std::function<bool(QMap<QString, QString> *cookies)> &edit);
    void GetLogoutInfo(LogoutInfo *out);
    void SetLogoutInfo(bool logout, QString reason);
    void GetQrcodeInfo(QrcodeInfo *out);
    void SetQrcodeInfo(QrcodeInfo value);
    // A finished QR-code sign-in: both records in one step, so that whoever
    // sees the signed-in status also sees the login record; clears the logout.
    void SetQrcodeSignIn(QrcodeInfo qrcode, LoginInfo login);

private:
    static void AddTestCookie(LoginInfo *value);

    QrcodeInfo m_qrcodeInfo;
    LoginInfo m_loginInfo;
    LogoutInfo m_logoutInfo;
};
