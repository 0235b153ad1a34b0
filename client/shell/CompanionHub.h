#pragma once

#include "client/api/CompanionSender.h"
#include "client/records/TransferFileInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class CompanionChannel;
struct SubAppInfo;

// The main client's side of its companions: the four viewers' channels, kept
// connected by a check, the records sent to them and the requests they send
// back; the message client's channel, with the program started and connected
// again while a user is signed in; and the watch over an upload a viewer
// asked for. What needs the window (its pages, bringing it forward, notices)
// leaves as signals. It is the installed companion sender while it exists.
class CompanionHub : public QObject, public CompanionSender
{
    Q_OBJECT
public:
    struct Timing
    {
        // The check that keeps the viewers' channels connected.
        int companionCheckMs = 200;
        // The message client: the pause between connect tries and before its
        // first message after a connect.
        int supportRetryMs = 3000;
        int supportFirstMessageMs = 1000;
        int companionUploadMs = 1000;
    };

    CompanionHub(const Timing &timing, QObject *parent);
    ~CompanionHub() override;

    CompanionChannel *SupportChannel() const { return m_supportChannel; }
    CompanionChannel *PlayerChannel() const { return m_playerChannel; }
    CompanionChannel *PhotoChannel() const { return m_photoChannel; }
    CompanionChannel *DocViewerChannel() const { return m_docViewerChannel; }
    CompanionChannel *MusicChannel() const { return m_musicChannel; }

    // Sends on the channel, retrying the connect in the background: true when
    // written at once, false when queued (the channel's sent() tells the end)
    // or without a channel.
    bool SendToSubApp(CompanionChannel *channel, QByteArray data);
    void SendToPlayer(bool isPlayer, QByteArray ba) override;
    void SendToPhotoViewer(QByteArray ba) override;
    void SendToDocViewer(QByteArray ba) override;
    // "EXIT" to every connected viewer and {"exit": true} to the message
    // client, written out before the caller ends the process. From the first
    // call on nothing starts or connects the message client again.
    void SendExit();
    void SendExitAppeal(QString pickCode) override;
    void SendUploadSuccess(QString fileId) override;
    // The check: each viewer's channel that is down is connected again.
    void CheckCompanionChannels();

    // One whole message from a channel; appId is the channel's id.
    void onReadyRead(QByteArray ba, QString appId);
    // Any channel dropped: emits startservice.
    void onSocketDisconnected();
    // A viewer read its list chunk: the next one goes out.
    void onProcessReadCompleted(QString appid, QString parent);
    // One whole record from a viewer; sender is the channel's id.
    void SubAppToMain(QByteArray ba, QString sender);
    // The document viewer's downloads: by pick code into paths relative to
    // the download folder, or web files; refused past the task-list limit.
    void AddSubAppTasks(SubAppInfo *record, bool byPickCode);
    void PlayByPickCode(SubAppInfo *record);
    static constexpr int kSubAppTaskLimit = 5000;

    // The message client. Starts it now and again whenever a channel drops,
    // until the first exit.
    void StartSupport();
    void onStartService();
    // One retry step; true when connected.
    bool ConnectSupport();
    void StopSupportRetry();
    bool IsSupportRetrying() const { return m_supportRetryTimer != 0; }
    // What the message client gets after each connect.
    static QJsonObject SupportFirstMessage();
    void onSendDataToServer();
    void HandleServieData(QByteArray ba);

    // Starts watching the upload of path into folderId for a viewer.
    void WatchCompanionUpload(const QString &path, const QString &folderId);
    bool IsWatchingUpload() const { return m_companionUploadTimer != 0; }
    // The folder a subtitle picked in the files page goes to.
    void SetUploadFolder(const QString &folderId) { m_companionUploadFolder = folderId; }
    bool CheckCompanionUpload(QString *result);
    // The finished or stopped upload a companion asked for among the tasks.
    static bool MatchCompanionUpload(const QList<TransferFileInfo> &tasks,
                                     const QString &taskId,
                                     const QString &path,
                                     const QString &folderId,
                                     QString *result);
    // One step of the watch: ends it and tells the player once the upload ended.
    void CompanionUploadTick();

signals:
    // Type 1 downloads, 2 deletes the files ids (joined by ",") of parent.
    void operateFiles(int type, QString parent, QString ids);
    void selectedPath(QStringList path, QString id, bool fromShell);
    void processReadCompleted(QString appid, QString parent);
    // A viewer asks for the main window in front.
    void activateRequested();
    // The video player asks to pick subtitles in that cloud folder.
    void subtitlesRequested(QString folderId);
    void notice(QString msg, int type);
    // The message client's reports.
    void logout(uint8_t passive, QString msg);
    void neterror(bool error);
    void vipChanged(int vip, qlonglong expire);
    void userFaceChanged(QString face);
    // A channel dropped.
    void startservice();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void InitChannels();
    // Connects to a message client that runs but is not connected yet, for
    // up to waitMs; true when connected.
    bool AwaitSupport(int waitMs);
    void UploadToFolder(const QString &json);
    void RequestUpload(const SubAppInfo &record);

    Timing m_timing;
    CompanionChannel *m_supportChannel = nullptr;
    CompanionChannel *m_playerChannel = nullptr;
    CompanionChannel *m_photoChannel = nullptr;
    CompanionChannel *m_docViewerChannel = nullptr;
    CompanionChannel *m_musicChannel = nullptr;
    int m_companionCheckTimer = 0;
    int m_supportRetryTimer = 0;
    bool m_supportEnded = false;
    int m_companionUploadTimer = 0;
    QString m_companionUploadPath;
    QString m_companionUploadFolder;
};
