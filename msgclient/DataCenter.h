#pragma once

#include "CLoginData.h"

#include <QMutex>
#include <QString>

namespace support {

// Where the message client's threads meet: the main thread (settings,
// reports, liveness), the long-connection worker and the watchdogs each write
// here and the others poll. The login model has its own mutex; every other
// field is guarded by the hub's, and no operation holds both.
class DataCenter
{
public:
    // Created on first use, on the main thread before any worker starts.
    static DataCenter *GetInstance();
    virtual ~DataCenter();

    LoginInfo GetLoginInfo();
    void SetLoginInfo(LoginInfo info);
    LogoutInfo GetLogoutInfo();
    void SetLogoutInfo(bool logout, QString message);

    int GetLogLevel();
    void SetLogLevel(int level);
    QString GetUserAgent();
    void SetUserAgent(QString userAgent);
    int GetMainAppPid();
    void SetMainAppPid(int pid);
    QString GetMainAppLockFile();
    void SetMainAppLockFile(QString path);
    bool GetMainAppAlive();
    void SetMainAppAlive(bool alive);

    // Bit 0 test environment, bit 1 HTTPS, bit 2 kept but read by nothing.
    void SetSettingFlags(int flags);
    bool IsTestEnvironment();
    bool IsHttps();

    bool IsNetworkDown();
    void SetNetworkDown(bool down);

    QString GetUserFace();
    void SetUserFace(QString url);
    bool HasUserFace();
    // The address, cleared in the same step, so one stored meanwhile is not lost.
    QString TakeUserFace();

    // -1 for either value means none.
    void GetVipInfo(int &level, qint64 &expiry);
    void SetVipInfo(int level, qint64 expiry);
    bool HasVipInfo();
    // The pair, reset in the same step; false when there was none.
    bool TakeVipInfo(int &level, qint64 &expiry);

    // Back to the state before any settings document.
    void ResetForTest();

private:
    DataCenter();

    CLoginData m_login;
    QMutex m_mutex;
    bool m_networkDown = false;
    QString m_userFace;
    int m_vipLevel = -1;
    qint64 m_vipExpiry = -1;
    bool m_testEnvironment = false;
    bool m_https = false;
    bool m_thirdFlag = false;
    int m_logLevel = 0;
    QString m_userAgent;
    int m_mainAppPid = 0;
    QString m_mainAppLockFile;
    bool m_mainAppAlive = true;
};

} // namespace support
