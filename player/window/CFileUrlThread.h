#pragma once

#include "player/FolderWorker.h"

#include <QString>
#include <QStringList>

namespace player {

// The video player's play-address thread: for each new current file of the
// hub it runs the content check, reads the watch history, asks for the play
// reply and the transcoding job, and stores what it learns in the hub. While a
// file has no play reply it asks the transcoding job again at most every
// 10 s; it pushes the folder's untranscoded videos once when the user asked.
class CFileUrlThread : public FolderWorker
{
    Q_OBJECT
public:
    ~CFileUrlThread() override { Stop(); }

    static constexpr qint64 kReplyLifeSecs = 1800;
    static constexpr qint64 kRecheckMs = 10000;
    static constexpr int kStatusAttempts = 3;

protected:
    void Reset() override;
    Next Pass() override;

private:
    Next FetchStatus();
    void ServeFile(const QString &fileId);
    void FirstFetch(const QString &fileId, QString *data);
    bool ReCheck(const QString &fileId, qint64 lastFetchMs, QString *data);
    // Sha1 and pick code, asked of the service when the list lacks the sha1.
    bool FileKeys(const QString &fileId, QString *sha1, QString *pickCode);
    bool Blocked(const QString &fileId, const QString &pickCode, const QString &sha1);
    void Push();

    bool m_statusFetched = false;
    int m_statusFailures = 0;
    QStringList m_pushedIds;
    int m_pushCount = 0;
    QString m_lastId;
    qint64 m_lastFetchMs = 0;
};

} // namespace player
