/*
 * Holds the state shared by the client's threads in one process-wide object. Login and logout
 * calls go to the login model, which locks itself; the others take the hub's mutex for one short
 * read or write. Callers receive copies and work on them without a lock. A get followed by a set
 * is two separate steps, and another thread's write can fall between them, which is why the Take
 * methods read and clear under one lock.
 */
#include "DataCenter.h"

#include <QMutexLocker>

namespace support {

DataCenter *DataCenter::GetInstance()
{
    // Allocated and not deleted, so a thread that is still running can use it while the program's
    // static objects are being destroyed.
    static DataCenter *instance = new DataCenter;
    return instance;
}

DataCenter::DataCenter() = default;

DataCenter::~DataCenter() = default;

LoginInfo DataCenter::GetLoginInfo()
{
    return m_login.GetLoginInfo();
}

void DataCenter::SetLoginInfo(LoginInfo info)
{
    m_login.SetLoginInfo(std::move(info));
}

LogoutInfo DataCenter::GetLogoutInfo()
{
    return m_login.GetLogoutInfo();
}

void DataCenter::SetLogoutInfo(bool logout, QString message)
{
    m_login.SetLogoutInfo(logout, std::move(message));
}

int DataCenter::GetLogLevel()
{
    QMutexLocker lock(&m_mutex);
    return m_logLevel;
}

void DataCenter::SetLogLevel(int level)
{
    QMutexLocker lock(&m_mutex);
    m_logLevel = level;
}

QString DataCenter::GetUserAgent()
{
    QMutexLocker lock(&m_mutex);
    return m_userAgent;
}

void DataCenter::SetUserAgent(QString userAgent)
{
    QMutexLocker lock(&m_mutex);
    m_userAgent = std::move(userAgent);
}

int DataCenter::GetMainAppPid()
{
    QMutexLocker lock(&m_mutex);
    return m_mainAppPid;
}

void DataCenter::SetMainAppPid(int pid)
{
    QMutexLocker lock(&m_mutex);
    m_mainAppPid = pid;
}

QString DataCenter::GetMainAppLockFile()
{
    QMutexLocker lock(&m_mutex);
    return m_mainAppLockFile;
}

void DataCenter::SetMainAppLockFile(QString path)
{
    QMutexLocker lock(&m_mutex);
    m_mainAppLockFile = std::move(path);
}

bool DataCenter::GetMainAppAlive()
{
    QMutexLocker lock(&m_mutex);
    return m_mainAppAlive;
}

void DataCenter::SetMainAppAlive(bool alive)
{
    QMutexLocker lock(&m_mutex);
    m_mainAppAlive = alive;
}

void DataCenter::SetSettingFlags(int flags)
{
    QMutexLocker lock(&m_mutex);
    // All three flags are replaced together: flags = 2 turns HTTPS on and the other two off,
    // whatever they were before.
    m_testEnvironment = (flags & 1) != 0;
    m_https = (flags & 2) != 0;
    m_thirdFlag = (flags & 4) != 0;
}

bool DataCenter::IsTestEnvironment()
{
    QMutexLocker lock(&m_mutex);
    return m_testEnvironment;
}

bool DataCenter::IsHttps()
{
    QMutexLocker lock(&m_mutex);
    return m_https;
}

bool DataCenter::IsNetworkDown()
{
    QMutexLocker lock(&m_mutex);
    return m_networkDown;
}

void DataCenter::SetNetworkDown(bool down)
{
    QMutexLocker lock(&m_mutex);
    m_networkDown = down;
}

QString DataCenter::GetUserFace()
{
    QMutexLocker lock(&m_mutex);
    return m_userFace;
}

void DataCenter::SetUserFace(QString url)
{
    QMutexLocker lock(&m_mutex);
    m_userFace = std::move(url);
}

bool DataCenter::HasUserFace()
{
    QMutexLocker lock(&m_mutex);
    return !m_userFace.isEmpty();
}

QString DataCenter::TakeUserFace()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_userFace, QString());
}

void DataCenter::GetVipInfo(int &level, qint64 &expiry)
{
    // One lock covers both reads, so level and expiry come from the same SetVipInfo call.
    QMutexLocker lock(&m_mutex);
    level = m_vipLevel;
    expiry = m_vipExpiry;
}

void DataCenter::SetVipInfo(int level, qint64 expiry)
{
    QMutexLocker lock(&m_mutex);
    m_vipLevel = level;
    m_vipExpiry = expiry;
}

bool DataCenter::HasVipInfo()
{
    QMutexLocker lock(&m_mutex);
    // One value is enough: level 3 with expiry -1 counts as present.
    return m_vipLevel != -1 || m_vipExpiry != -1;
}

bool DataCenter::TakeVipInfo(int &level, qint64 &expiry)
{
    QMutexLocker lock(&m_mutex);
    // Repeats the test of HasVipInfo instead of calling it, because m_mutex is already held and a
    // default QMutex locked twice by one thread deadlocks. On false the caller's variables stay
    // untouched.
    if (m_vipLevel == -1 && m_vipExpiry == -1)
        return false;
    level = std::exchange(m_vipLevel, -1);
    expiry = std::exchange(m_vipExpiry, -1);
    return true;
}

void DataCenter::ResetForTest()
{
    // The login model is reset before the hub's mutex is taken, so the two locks are not held
    // together.
    m_login.SetLoginInfo(LoginInfo());
    m_login.SetLogoutInfo(false, QString());
    QMutexLocker lock(&m_mutex);
    m_networkDown = false;
    m_userFace.clear();
    m_vipLevel = -1;
    m_vipExpiry = -1;
    m_testEnvironment = false;
    m_https = false;
    m_thirdFlag = false;
    m_logLevel = 0;
    m_userAgent.clear();
    m_mainAppPid = 0;
    m_mainAppLockFile.clear();
    m_mainAppAlive = true;
}

} // namespace support
