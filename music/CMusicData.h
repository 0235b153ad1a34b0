#pragma once

#include "player/CDirNode.h"
#include "player/CLoginData.h"

#include <QMap>
#include <QMutex>
#include <QString>

namespace music {

// The music player's process-wide state: the login from the main client, the
// play list of one folder, the current track, the play order, volume, speed
// and the pending tip. The window, the bars, the URL thread and the engine
// threads meet only here. The state mutex guards the scalars, the list mutex
// the play list and the play mode; no operation holds both.
class CMusicData
{
public:
    enum PlayMode { ListLoop = 0, Random = 1, Single = 2 };

    static CMusicData *GetInstance();

    void SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId);
    void GetLoginInfo(QMap<QString, QString> *cookies, QString *userId);

    void SetPlayList(const player::CDirNode &list);
    void GetPlayList(player::CDirNode *list);
    QString GetPlayListId();
    int IndexOf(const QString &id);
    void GetTrackName(const QString &id, QString *name);
    void GetTrackPickCode(const QString &id, QString *pickCode);
    void GetTrackSha1(const QString &id, QString *sha1);
    // True when the track is in the list; *url is its play address, possibly empty.
    bool GetTrackUrl(const QString &id, QString *url);
    void SetTrackUrl(const QString &id, const QString &url);

    QString GetCurrentId();
    void SetCurrentId(const QString &id);
    // Manual steps go to the following track; automatic ones follow the play order.
    void Next(bool automatic);
    void Previous();

    int GetPlayMode();
    void SetPlayMode(int mode);
    int GetVolume();
    int GetPreviousVolume();
    void SetVolume(int volume);
    float GetSpeed();
    void SetSpeed(float speed);

    // 0 none; 2, 3, 6 and 7 as the transport bar shows them.
    int GetTip(QString *text);
    void SetTip(int type, const QString &text);

    qint64 GetBufferTime();
    void SetBufferTime(qint64 ms);

    void SetSwitches(int flags);
    bool IsTestEnvironment();
    bool IsHttpsOn();
    void SetVersion(const QString &version);
    QString GetUserAgent();

    QString GetVScrollBarStyle();
    QString GetHScrollBarStyle();

private:
    CMusicData() = default;
    // The child's field through read, under the list mutex; false when absent.
    template<typename Read>
    bool ReadTrack(const QString &id, Read read);
    // The id at index, or empty.
    QString ChildId(int index);

    player::CLoginData m_login;
    player::CDirNode m_playList;
    int m_volume = 50;
    int m_previousVolume = 50;
    float m_speed = 1.0f;
    QMutex m_stateMutex;
    QMutex m_listMutex;
    QString m_vScrollBarStyle;
    QString m_hScrollBarStyle;
    QString m_currentId;
    int m_tipType = 0;
    QString m_tipText;
    qint64 m_bufferTime = 0;
    int m_playMode = ListLoop;
    bool m_testEnvironment = false;
    bool m_https = false;
    bool m_switch2 = false;
    QString m_version;
    QString m_userAgent;
};

} // namespace music
