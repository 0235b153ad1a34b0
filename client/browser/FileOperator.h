#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class AbortHandle;
class CNode;

// The user's changes to the cloud drive, each one synchronous exchange on the
// caller's thread: true (or 1) when the service took the change, else false
// (0 or negative) with the text to show in *error where there is one. Nothing
// changes locally; the callers edit their own folder copies. One per process.
class FileOperator : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxDeleteCount = 1000;

    static FileOperator *GetInstance();

    // fids as the caller joined them. No time-out: a large copy may take the
    // service long; StopCopy ends it.
    bool Copy(QString fids, QString pid, QString unused, QString *error);
    // Any thread: ends a copy in flight, which then fails.
    void StopCopy();
    bool Move(QString ids, QString toCid, QString cid, QString *error);
    bool Rename(QString fileId, QString newName, QString *error);
    // On success *node becomes the new folder.
    bool CreateFolder(QString pid, QString name, CNode *node, QString *error);
    // ids separated by commas; a trailing comma is not counted.
    bool DeleteFiles(QString ids, QString *error);
    bool DeleteFiles(QStringList ids, QString *error);
    // An empty list empties the recycle bin.
    bool DeleteForever(QStringList ids, QString *error);
    bool RevertFiles(QStringList ids, QString *error);
    // action 1 reset, 2 replace (the first label by the second), 3 remove,
    // anything else add.
    int BatchLabel(int action, QStringList fileIds, QStringList labelIds, QString *error);
    // The file's labels become labelIds.
    bool AddFileLabels(QString fileId, QStringList labelIds, QString *error);
    // The exchange's own result when it failed, else 1 or 0.
    int StarFiles(QStringList ids, QString cid, int star);
    int HideFiles(QStringList ids, bool hidden, QString *error);
    // -1 when the key is refused; hide 0 shows hidden items, with the key.
    int SwitchHidden(QString securityKey, int hide, QString *error);
    // The token that proves the key, empty when refused. Only the key's MD5
    // leaves the machine.
    QString CheckSecurityKey(QString securityKey, QString *error);

    static int ParseStateReply(QByteArray reply, QString *error);
    static bool ParseDeleteReply(QByteArray reply, QString *error);
    static bool ParseRecycleReply(QStringList ids, QByteArray reply, QString *error, bool perItem);
    static bool ParseCreateFolderResponse(QByteArray reply, CNode *node, QString *error);
    // The replies of star, hide and the hidden switch: result as returned by
    // the exchange, then 1 when the reply says so, else 0.
    static int ParsePlainReply(int result, QByteArray reply, bool checkErrNo, QString *error);
    static QString ParseSecurityKeyReply(QByteArray reply, QString *error);

private:
    FileOperator() = default;

    // A form POST with the login headers; 0 when the service answered.
    static int SendForm(const QString &url,
                        const QString &body,
                        bool useTimeout,
                        QByteArray *reply,
                        AbortHandle *abort = nullptr);
    // A bare POST (or GET) with the login headers alone and the time-out on.
    static int SendPlain(const QString &url, int method, const QString &body, QByteArray *reply);
    bool SendDelete(const QString &ids, QString *error);

    QMutex m_copyMutex;
    AbortHandle *m_copy = nullptr; // the copy in flight
};
