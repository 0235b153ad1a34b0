#pragma once

#include <QMap>
#include <QMutex>
#include <QPair>
#include <QStringList>

#include <functional>

class UploadRowMirror;

// The state holder's upload bookkeeping: folder-creation claims and the
// targets they lead to, the hash cache, the paths handed over for upload,
// the upload limits and the download mapping. Keys are task id + "@" + a
// folder path or a file fingerprint.
//
// Lock order: the target table's mutex, then the mirror's (the upload
// store's own mutex); the hash cache's mutex, then the mirror's. The two
// bookkeeping mutexes are never held together, and the mapping's mutex is
// taken alone. The one reverse order is the store's load, which hands its
// rows to LoadTaskTargets and LoadTaskMd5s under its own mutex; it cannot
// meet a writer there, because until the load has finished the store's row
// writers return without taking the store's mutex.
class UploadBookkeeping
{
public:
    // The mirror receives every change of the targets and the hash cache.
    explicit UploadBookkeeping(UploadRowMirror *mirror);

    // Walks the prefixes of path: a free one is claimed for lockId (none
    // without a lock id), the walk stops at lockId's own claim, and the
    // result is the deepest recorded entry before it. *remaining is the part
    // of the path below that entry.
    QPair<QString, QString>
    LockUploadPath(QString taskId, QString path, QString *remaining, QString lockId);
    // LockUploadPath repeated every 50 ms while another worker's claim is in
    // the way, for at most timeoutMs and while stopRequested answers false.
    // Giving up releases this caller's claims and returns the blocking claim.
    QPair<QString, QString> AwaitUploadPath(QString taskId,
                                            QString path,
                                            QString *remaining,
                                            QString lockId,
                                            int timeoutMs,
                                            std::function<bool()> stopRequested);
    void UnlockUploadPath(QString taskId, QString path, QString lockId);
    // Drops every claim of a worker that stops, so that no one waits for it.
    void ReleaseUploadClaims(QString lockId);
    void SaveTaskTarget(QString taskId, QString path, QStringList targets, QString lockId);
    void LoadTaskTargets(QMap<QString, QPair<QString, QString>> rows);
    void RemoveTaskTargets(QString taskId);

    QString GetTaskMd5(QString taskId, QString md5);
    void SaveTaskMd5(QString taskId, QString md5, QString sha1);
    void LoadTaskMd5s(QMap<QString, QString> rows);
    void RemoveTaskMd5(QString taskId);

    // The hand-over list and the limits belong to the GUI thread.
    void AddUploadArg(QString path);
    QStringList *GetUploadArgs();
    void ClearUploadArgs();
    void GetUploadLimits(qint64 *maxSize, int *maxCount);
    void SetUploadLimits(qint64 maxSize, int maxCount);

    void AddDownloadMapping(QString key, QString value);
    void GetDownloadMapping(QString key, QString *value);

private:
    UploadRowMirror *m_mirror;
    QMap<QString, QPair<QString, QString>> m_targets;
    QMutex m_targetMutex;
    QMap<QString, QString> m_md5s;
    QMutex m_md5Mutex;
    QMap<QString, QString> m_downloadMapping;
    QMutex m_mappingMutex;
    QStringList m_uploadArgs;
    qint64 m_uploadMaxSize = 5LL * 1024 * 1024 * 1024;
    int m_uploadMaxCount = 50000;
};
