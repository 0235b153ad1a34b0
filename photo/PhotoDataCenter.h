#pragma once

#include "player/CDirNode.h"

#include <QMap>
#include <QMutex>
#include <QString>

namespace photo {

// The login the main client sends with every picture list.
struct LoginInfo
{
    // One entry, "cookie", with the main client's cookie text.
    QMap<QString, QString> headers;
    QString userId;
    quint8 vipLevel = 0;
};

// The six digits the thumbnail host and this program sign picture addresses
// with; the main client's default. Never logged.
inline const QString kThumbSignText = QStringLiteral("583016");

// The photo viewer's process-wide state: the login, the two switches, the
// User-Agent, the picture list of the open folder and the per-user cache. The
// login lock and the list lock are independent; no operation holds both.
class PhotoDataCenter
{
public:
    static PhotoDataCenter *GetInstance();

    LoginInfo GetLoginInfo();
    void SetLoginInfo(const LoginInfo &login);
    // "<user cache folder>/<user id>/photo", created when missing; empty when
    // the user id is empty or is no plain id (see IsPlainId).
    QString GetCachePath();

    void SetSwitches(int flags);
    bool IsTestEnvironment();
    bool IsHttpsOn();
    void SetUserAgent(const QString &clientVersion);
    QString GetUserAgent();

    // The node becomes a deep copy of the picture list.
    void GetDirNode(player::CDirNode *node);
    void SetDirNode(const player::CDirNode &node);
    // An index outside the list changes nothing; the total count stays.
    void RemoveNode(int index);

    // Letters, digits, "_" and "-" only: an id that may name a file or folder.
    static bool IsPlainId(const QString &id);

private:
    PhotoDataCenter() = default;

    QMutex m_loginLock;
    LoginInfo m_login;
    bool m_testEnvironment = false;
    bool m_https = false;
    QString m_userAgent;
    QMutex m_listLock;
    player::CDirNode m_list;
};

// Installs what the shared HTTP client reads from the hub. Called once at
// start-up, before the first request.
void InstallPhotoHooks();

} // namespace photo
