/*
 * Holds the state that the window and the HTTP client share, in two groups with a mutex each:
 * login, switches and User-Agent under one, the picture list under the other. Readers get copies,
 * so nothing points into guarded data once a call returns. InstallPhotoHooks hands the HTTP client
 * functions that read from here.
 */
#include "PhotoDataCenter.h"

#include "player/CRequestHttps.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace photo {

PhotoDataCenter *PhotoDataCenter::GetInstance()
{
    // The first call creates the object, which C++ makes thread-safe. It is never deleted, so it
    // stays usable while other statics are destroyed at exit.
    static PhotoDataCenter *instance = new PhotoDataCenter;
    return instance;
}

LoginInfo PhotoDataCenter::GetLoginInfo()
{
    QMutexLocker lock(&m_loginLock);
    return m_login;
}

void PhotoDataCenter::SetLoginInfo(const LoginInfo &login)
{
    QMutexLocker lock(&m_loginLock);
    m_login = login;
}

QString PhotoDataCenter::GetCachePath()
{
    const QString userId = GetLoginInfo().userId;
    // The id becomes one folder name in the path, so something like "../x" must not pass. Callers
    // have to test for the empty result.
    if (!IsPlainId(userId))
        return QString();
    const QString path
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/" + userId + "/photo";
    QDir().mkpath(path);
    return path;
}

void PhotoDataCenter::SetSwitches(int flags)
{
    QMutexLocker lock(&m_loginLock);
    // Bit 0 is the test environment and bit 1 is HTTPS: 2 turns on HTTPS alone, 3 turns on both.
    m_testEnvironment = flags & 1;
    m_https = flags & 2;
}

bool PhotoDataCenter::IsTestEnvironment()
{
    QMutexLocker lock(&m_loginLock);
    return m_testEnvironment;
}

bool PhotoDataCenter::IsHttpsOn()
{
    QMutexLocker lock(&m_loginLock);
    return m_https;
}

void PhotoDataCenter::SetUserAgent(const QString &clientVersion)
{
    const QString system = QStringLiteral("Windows NT/%1").arg(QSysInfo::kernelVersion());
    QMutexLocker lock(&m_loginLock);
    // Both values go into one arg() call, so a "%2" inside the first is not taken for a
    // placeholder.
    m_userAgent = QStringLiteral("Mozilla/5.0; %1; VynDesktop/%2").arg(system, clientVersion);
}

QString PhotoDataCenter::GetUserAgent()
{
    QMutexLocker lock(&m_loginLock);
    return m_userAgent;
}

void PhotoDataCenter::GetDirNode(player::CDirNode *node)
{
    QMutexLocker lock(&m_listLock);
    node->CopyFrom(m_list);
}

void PhotoDataCenter::SetDirNode(const player::CDirNode &node)
{
    QMutexLocker lock(&m_listLock);
    m_list.CopyFrom(node);
}

void PhotoDataCenter::RemoveNode(int index)
{
    QMutexLocker lock(&m_listLock);
    if (index < 0 || index >= m_list.GetChilds().size())
        return;
    // CDirNode only appends, so the list is rebuilt without the entry.
    player::CDirNode rest;
    // Calls the base class's copy so that the children do not come along; the loop then adds those
    // that stay.
    rest.CNode::CopyFrom(m_list);
    rest.SetTotalCount(m_list.GetTotalCount());
    for (int i = 0; i < m_list.GetChilds().size(); ++i) {
        // Later entries move down by one: removing index 1 of three leaves the old 2 at 1. An
        // index kept elsewhere must follow.
        if (i != index)
            rest.AddChild(m_list.GetChilds().at(i));
    }
    m_list.CopyFrom(rest);
}

// Compares against ASCII ranges, so accented letters fail, as do dots, slashes and spaces. An
// empty id fails too.
bool PhotoDataCenter::IsPlainId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                           || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

// The functions ask the hub at each call, so a login or switch that changes later takes effect
// without installing them again.
void InstallPhotoHooks()
{
    // No verification or logout reports: the photo viewer never notices them.
    player::CRequestHttps::SetContext(
        {[] { return PhotoDataCenter::GetInstance()->GetUserAgent(); },
         [] { return PhotoDataCenter::GetInstance()->IsTestEnvironment(); },
         [] { return PhotoDataCenter::GetInstance()->IsHttpsOn(); },
         {},
         {}});
}

} // namespace photo
