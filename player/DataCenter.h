#pragma once

#include "CDirNode.h"
#include "CLoginData.h"
#include "CUserAbnormalData.h"
#include "SubtitleInfo.h"
#include "TranscodeInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

namespace player {

class CFileNode;
class SubtitleTarget;

// The player's process-wide state: what the main client's records, the
// play-address thread, the engine threads and the controls share. Every field
// is copied in and out whole under the lock that guards it, so no caller ever
// holds a pointer into the holder. Locks: the play-list lock before the node
// lock; the state lock and the audio lock are never taken while holding another.
class DataCenter : public QObject
{
    Q_OBJECT
public:
    // Created on first use without a lock: main calls it before any thread starts.
    static DataCenter *GetInstance();
    DataCenter();
    ~DataCenter() override;

    // The primary screen's pixel ratio and the file-type icons: each scale's
    // folder of the compiled-in pictures (":/img/x1/" to ":/img/x3/"), then ":/img/".
    void Init();
    // The same from another folder and ratio, for tests.
    void InitForTest(const QString &iconFolder, double pixelRatio);

    void SetLoginInfo(const QMap<QString, QString> &cookies, const QString &userId);
    void GetLoginInfo(QMap<QString, QString> *cookies, QString *userId);
    void SetLogout(bool logout, const QString &text);
    void GetLogout(bool *logout, QString *text);
    void SetUserAbnormal(bool abnormal, const QString &text);
    void GetUserAbnormal(bool *abnormal, QString *text);

    // Bit 0 test environment, bit 1 HTTPS, bit 3 logging (the settings store's log level).
    void SetSettingsFlags(int flags);
    bool IsTestEnvironment();
    bool IsHttps();
    // Also builds the user agent around the version.
    void SetClientVersion(const QString &version);
    QString GetClientVersion();
    QString GetUserAgent();
    void SetFolderId(const QString &folderId);
    QString GetFolderId();

    void SetPlayList(const CDirNode &folder);
    void GetPlayList(CDirNode *out);
    QString GetPlayListId();
    int GetPlayListCount();
    // A file picked in the watch history that may not be in the play list;
    // the holder keeps its own copy (null clears it).
    void SetCurrentNode(const CNode *node);
    void SetCurrentFileId(const QString &fileId);
    QString GetCurrentFileId();
    void PlayPrevious();
    // Does nothing while the play state is 3.
    void PlayNext();

    void SetTitle(const QString &title);
    QString GetTitle();
    void SetPlayState(int state, const QString &message);
    int GetPlayState(QString *message = nullptr);
    void SetBufferTime(qint64 ms);
    qint64 GetBufferTime();
    // Clamped to 0..100; the old volume, or 50 when it was 0, becomes the last volume.
    void SetVolume(int volume);
    int GetVolume();
    int GetLastVolume();
    // Clamped to 0.5..4.0.
    void SetSpeed(float speed);
    float GetSpeed();
    void SetAudioSync(int ms);
    int GetAudioSync();
    // Added to the positions of decoded audio frames; 0 again at every open and close.
    void SetAudioOffset(int ms);
    int GetAudioOffset();
    // The track of the current file; -1 when none is stored or no file is current.
    void SetAudioTrack(int track);
    int GetAudioTrack();
    void SetDefinition(int definition);
    int GetDefinition();

    // Per file, in the play list or else the history node. A read of an
    // unknown id leaves the outputs as the caller set them; a write does nothing.
    void GetPickCode(const QString &fileId, QString *pickCode);
    void GetSha1(const QString &fileId, QString *sha1);
    void GetParentId(const QString &fileId, QString *parentId);
    void GetPlayData(const QString &fileId, QString *data, qint64 *storedAt);
    void GetHistory(const QString &fileId, int *position, bool *playedEnd);
    void SetPickCode(const QString &fileId, const QString &pickCode);
    void SetSha1(const QString &fileId, const QString &sha1);
    void SetPlayData(const QString &fileId, const QString &data);
    void SetHistory(const QString &fileId, int position, bool playedEnd);

    void SetTranscodeInfo(const TranscodeInfo &info);
    TranscodeInfo GetTranscodeInfo();
    void SetPushTranscode(bool push);
    bool GetPushTranscode();
    void SetUntranscodedCount(int count);
    int GetUntranscodedCount();

    // Replaces the list only while fileId is the current file.
    void SetSubtitles(const QString &fileId, const QList<SubtitleInfo> &subtitles);
    QList<SubtitleInfo> GetSubtitles();
    void ClearSubtitles();
    // Flips one subtitle's selection, unselects the others, tells the service
    // the choice and loads it.
    void SelectSubtitle(int index);
    void LoadSelectedSubtitle();
    // Installed at start-up; null leaves subtitles unloaded.
    void SetSubtitleTarget(SubtitleTarget *target);

    // The icon for a file extension at the screen's scale (one step larger with large).
    QPixmap GetPixmap(const QString &extension, bool large);
    QString GetVScrollBarQss();
    QString GetHScrollBarQss();

signals:
    // The player window clears its keep-position flag on it.
    void currentFileChanged(QString fileId);

private:
    // Runs fn on the file's node under the play-list lock (and the node lock
    // for the history node); false when neither holds the id.
    bool WithFile(const QString &fileId, const std::function<void(CNode *)> &fn);
    void MakeNeighbourCurrent(int step);
    QString ReadStyle(const QString &resource, QString *cache);

    CLoginData m_login;
    CUserAbnormalData m_abnormal;

    QMutex m_stateMutex;
    int m_volume = 50;
    int m_lastVolume = 50;
    float m_speed = 1.0f;
    QString m_currentFileId;
    QString m_title;
    int m_playState = 0;
    QString m_playMessage;
    qint64 m_bufferTime = 0;
    bool m_testEnvironment = false;
    bool m_https = false;
    QString m_clientVersion;
    QString m_userAgent;
    QString m_folderId;

    QMutex m_playListMutex;
    CDirNode m_playList;
    TranscodeInfo m_transcodeInfo;
    bool m_pushTranscode = false;
    int m_untranscodedCount = 0;

    QMutex m_nodeMutex;
    CNode *m_historyNode = nullptr;

    QMutex m_audioMutex;
    int m_audioSync = 0;
    int m_audioOffset = 0;

    // GUI thread only.
    QString m_vScrollBarQss;
    QString m_hScrollBarQss;
    double m_pixelRatio = 1.0;
    QMap<QString, QPixmap> m_icons[3];
    QList<SubtitleInfo> m_subtitles;
    QMap<QString, int> m_audioTracks;
    int m_definition = -1;
    SubtitleTarget *m_subtitleTarget = nullptr;
};

} // namespace player
