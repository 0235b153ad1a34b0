#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

class HashedFile;
class QNetworkAccessManager;

// Fetches one file, the client's installer, into the default download folder:
// the data goes to a braced-UUID ".tmp" file there, a stopped download resumes
// with a "Range" request, and a finished one is read for its digest on a pool
// thread, checked, and moved to a name taken from the address. GUI thread only.
class HttpDownloadTask : public QObject
{
    Q_OBJECT
public:
    // Touches no file; the address takes the host and scheme switches.
    HttpDownloadTask(QObject *parent, QString url);
    // Deletes the unfinished temporary file.
    ~HttpDownloadTask() override;

    // Starts, or resumes from the bytes held. A task holding a finished file
    // sends no request: it ends at once, through the event loop as a request would.
    void Start();
    // Ends the running request, or drops the check of a whole body under way;
    // the bytes held stay for the next Start, which checks a whole body again.
    void Stop();
    bool IsRunning() const { return m_reply != nullptr || m_checking; }
    // The finished file still exists with the size it was downloaded with.
    bool IsDownloaded() const;
    QString GetFilePath() const { return m_finalPath; }
    QString GetTemporaryPath() const { return m_tempPath; }
    qint64 GetReceived() const { return m_received; }
    // A free name in the default download folder; empty when none is left.
    QString MakeTargetPath() const;
    static void RemoveFile(const QString &path);
    // The SHA-256 digest of a file in lowercase hexadecimal; empty when it cannot be read.
    static QString FileSha256(const QString &path);
    // Called with the path on the reading thread before each digest is read;
    // an empty function removes it.
    static void SetHashWatchForTest(std::function<void(const QString &path)> watch);
    // Called with the temporary path on the window's thread once its digest
    // was read and before it is renamed; an empty function removes it.
    static void SetRenameWatchForTest(std::function<void(const QString &path)> watch);

    // Takes a file an earlier run downloaded, already checked by the caller,
    // as this task's finished file; an empty path takes nothing.
    void AdoptFinished(const QString &path);
    // Whether the finished file was taken over rather than downloaded.
    bool IsAdopted() const { return m_adopted; }

    // The finished file must have this many bytes (when above 0) and this
    // SHA-256 digest in hexadecimal (when not empty), else it is refused.
    void SetRequiredSize(qint64 bytes) { m_requiredSize = bytes; }
    void SetRequiredDigest(const QString &sha256Hex) { m_requiredDigest = sha256Hex.toLower(); }
    // The SHA-256 digest, in lowercase, the downloaded file was read with
    // when it was checked; empty for an adopted file and before the end.
    const QString &FileDigest() const { return m_fileDigest; }

    // The name the address gives: its last segment with only letters, digits
    // and "._()-" kept and the extension ".exe"; "index.exe" when nothing is left.
    static QString TargetFileName(const QString &url);

signals:
    void downloadProgress(qlonglong byteRead, qlonglong byteTotal);
    void downloadFinished(bool isSuccess, QString error);

private slots:
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    void SendRequest();
    // Whether the reply continues the bytes held; a whole file instead
    // restarts the temporary file, any other answer restarts the request.
    bool AcceptReplyStart();
    bool AppendToFile(const QByteArray &data);
    QString CheckFinishedSize(const QString &path) const;
    // Reads the whole body's digest on a pool thread, then KeepFinishedFile.
    void CheckBody();
    void KeepFinishedFile(const QString &digest, const HashedFile &hashed);
    void End(const QString &error);
    // Moves the finished temporary file, the one hashed, to a free name,
    // never replacing nor copying; the name, or empty with *error set.
    QString MoveToFreeName(const HashedFile &hashed, QString *error);
    void Forget();

    qint64 m_expectedSize = 0;
    QString m_url;
    QString m_tempPath;
    QString m_finalPath;
    qint64 m_received = 0;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    qint64 m_requestOffset = 0;
    bool m_replyChecked = false;
    bool m_restarted = false;
    qint64 m_requiredSize = 0;
    QString m_requiredDigest;
    QString m_fileDigest;
    bool m_adopted = false;
    // The temporary file holds the whole body, its check not yet done.
    bool m_bodyWhole = false;
    bool m_checking = false;
    // Counts the starts and stops, so that an end queued by one start is
    // dropped once the task was stopped or started again.
    int m_startCount = 0;
};
