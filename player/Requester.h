#pragma once

#include "SubtitleInfo.h"
#include "TranscodeInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace player {

class CFileNode;
class CNode;

// The player's facade over the service's API. Every operation is one
// synchronous exchange on the calling thread with the login the main client
// handed over; results follow the HTTP client's (0 answered, -1 failed)
// unless an operation says otherwise.
class Requester : public QObject
{
    Q_OBJECT
public:
    // Created on first use without a lock, on the GUI thread at start-up.
    static Requester *GetInstance();
    Requester();

    // The encoded play reply of a file into *data, or the service's error
    // into *error and the play state (3, 7 or 8) unless a logout or a
    // security check is pending. Sends nothing for a file without a pick code.
    void GetVideoPlay(const QString &fileId, QString *data, QString *error);
    // The text sealed with the player's two keys; empty when the codec fails.
    QString EncodePlayParam(const QString &text);

    // 1 with the list (empty when the service refused), -1 when it failed.
    int GetSubtitleList(const QString &pickCode, QList<SubtitleInfo> *list);
    // The subtitle file in the player's private folder; empty on any failure.
    QString DownloadSubtitle(const QString &url);
    // 1 when the service took it, 0 for an empty pick code, else -1.
    int SetUserSubtitle(const QString &pickCode, const QString &sid, QString *error);
    int SaveSubtitleSetting(const QString &pickCode,
                            const QString &subtitleFileId,
                            int syncTime,
                            QString *error);
    // The current file's audio track and audio sync from the state holder.
    bool SetUserAudioTrack();
    int SetDefinition(int definition);

    // 0 without a request for a negative time.
    int UpdatePlayHistory(const QString &pickCode, int time, bool watchEnd);
    // The caller presets *time -1 and *watchEnd false.
    int GetPlayHistory(const QString &pickCode, int *time, bool *watchEnd);
    // Appends one new node per record; the caller owns them.
    int GetPlayHistoryList(QList<CFileNode *> *list);
    int DeletePlayHistory(const QString &id);
    int ClearPlayHistory();

    // Moves the files to the recycle bin: "state" of the reply (1 or 0), 1
    // without a request for no ids, 0 for more than kMaxDeleteCount.
    int DeleteFiles(const QStringList &fileIds, QString *error);
    // Fills the node's name, pick code, sha1 and parent from the service:
    // 1, or -1 when the request or the reply failed.
    int GetDetailInfor(CNode *node);

    int CheckTranscodeJob(const QString &sha1, TranscodeInfo *info);
    bool PushTranscode(const QString &pickCode);
    bool BatchPushTranscode(const QStringList &fileIds);
    // Appends the ids not in *ids yet.
    int GetUntranscodedFiles(const QString &folderId, int *count, QStringList *ids);
    // True when the content check blocks the file.
    bool CheckSupervision(
        const QString &pickCode, int *code, QString *message, QString *appealIds, QString *label);
    // The content check of a file: true when it blocks playing. *notice gets
    // the service's message; *refusal, for a refusal with a message (2002,
    // 2003), its record: message, code, file id, sha1, appeal ids and label
    // joined by "@@@". Nothing is asked for an empty pick code.
    bool CheckContent(const QString &fileId,
                      const QString &pickCode,
                      const QString &sha1,
                      QString *notice,
                      QString *refusal);
    // Asks at most every 5 seconds; in between the last answer stands.
    bool IsNetworkOnline();

    static constexpr int kMaxDeleteCount = 1000;
    static constexpr int kHistoryListLimit = 30;

private:
    qint64 m_lastOnlineCheck = 0;
    bool m_online = true;
};

} // namespace player
