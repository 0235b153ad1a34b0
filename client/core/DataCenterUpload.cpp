// DataCenter: upload bookkeeping (folder-creation claims and targets, hash
// cache, hand-over lists). Every change to the target table and the hash
// cache is mirrored in the upload store under the table's own mutex.
#include "DataCenter.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

namespace {
// Lets concurrent uploads of one task agree on who creates each folder, and remembers the results.
// A table keyed by task and path prefix holds either a claim, marked kLock with the claimant's
// lockId, or a finished target. LockUploadPath reads and claims, AwaitUploadPath repeats that
// until no foreign claim is in the way, and SaveTaskTarget replaces claims with targets. The load
// methods fill memory only, while saving and removing targets or hashes also updates m_uploadData.
const QString kLock = QStringLiteral("LOCK");
constexpr int kPollMs = 50;

// "a/b/c" gives "a/", "a/b/", "a/b/c/".
QStringList PathPrefixes(const QString &path)
{
    // Empty parts are skipped, so "/a//b" and "a/b/" both give "a/" and "a/b/" and share their
    // table keys.
    QStringList prefixes;
    QString prefix;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += part + QLatin1Char('/');
        prefixes.append(prefix);
    }
    return prefixes;
}

QString Key(const QString &taskId, const QString &suffix)
{
    return taskId + QLatin1Char('@') + suffix;
}

// Keys of task 12 must not catch those of task 123.
template<typename Value>
void RemoveTaskEntries(QMap<QString, Value> *map, const QString &taskId)
{
    // An empty suffix leaves "12@", which no key of task 123 starts with.
    const QString prefix = Key(taskId, QString());
    for (auto it = map->begin(); it != map->end();) {
        if (it.key().startsWith(prefix))
            it = map->erase(it);
        else
            ++it;
    }
}
} // namespace

// Returns the deepest entry found and claims the free prefixes for lockId. With "a/" recorded and
// the rest of "a/b/c" free, it returns the target of "a/", claims the two deeper prefixes and sets
// remaining to "b/c/". A pair starting with kLock means another upload holds that prefix.
QPair<QString, QString>
DataCenter::LockUploadPath(QString taskId, QString path, QString *remaining, QString lockId)
{
    QMutexLocker lock(&m_uploadTargetMutex);
    const QStringList prefixes = PathPrefixes(path);
    QPair<QString, QString> result;
    int next = 0;
    for (int k = 0; k < prefixes.size(); ++k) {
        const QString key = Key(taskId, prefixes.at(k));
        const auto it = m_uploadTargets.constFind(key);
        if (it == m_uploadTargets.constEnd()) {
            // An empty lockId makes this a plain lookup. A claim goes into memory only;
            // SaveTaskTarget is what writes the key to the store.
            if (!lockId.isEmpty())
                m_uploadTargets.insert(key, {kLock, lockId});
            continue;
        }
        // Stopping at the caller's own claim leaves result at the entry above it, so a repeated
        // call gives the same answer as the first.
        if (it->first == kLock && it->second == lockId)
            break;
        result = *it;
        next = k + 1;
    }
    // Every prefix extends the one before it, so the rest is the deepest
    // prefix without the deepest recorded one.
    const QString deepest = prefixes.value(prefixes.size() - 1);
    *remaining = next == 0 ? deepest : deepest.mid(prefixes.at(next - 1).size());
    return result;
}

QPair<QString, QString> DataCenter::AwaitUploadPath(QString taskId,
                                                    QString path,
                                                    QString *remaining,
                                                    QString lockId,
                                                    int timeoutMs,
                                                    std::function<bool()> stopRequested)
{
    QElapsedTimer waited;
    waited.start();
    QPair<QString, QString> result = LockUploadPath(taskId, path, remaining, lockId);
    while (result.first == kLock) {
        if (waited.elapsed() >= timeoutMs || (stopRequested && stopRequested())) {
            // The attempts may have claimed free prefixes below the foreign claim. They are given
            // back, or others would wait for an upload that has given up. The result still starts
            // with kLock, which tells the caller that the wait failed.
            UnlockUploadPath(taskId, path, lockId);
            break;
        }
        // The mutex is not held during the sleep, so the holder can save its target or unlock.
        QThread::msleep(kPollMs);
        result = LockUploadPath(taskId, path, remaining, lockId);
    }
    return result;
}

void DataCenter::UnlockUploadPath(QString taskId, QString path, QString lockId)
{
    QMutexLocker lock(&m_uploadTargetMutex);
    const QPair<QString, QString> claim{kLock, lockId};
    for (const QString &prefix : PathPrefixes(path)) {
        const QString key = Key(taskId, prefix);
        // Both the marker and the lockId must match, so finished targets and claims of other
        // uploads stay.
        if (m_uploadTargets.value(key) == claim) {
            m_uploadTargets.remove(key);
            m_uploadData.RemoveTarget(key);
        }
    }
}

void DataCenter::ReleaseUploadClaims(QString lockId)
{
    if (lockId.isEmpty())
        return;
    QMutexLocker lock(&m_uploadTargetMutex);
    const QPair<QString, QString> claim{kLock, lockId};
    for (auto it = m_uploadTargets.begin(); it != m_uploadTargets.end();) {
        if (it.value() == claim) {
            // The key is read before the erase, which invalidates the iterator.
            m_uploadData.RemoveTarget(it.key());
            it = m_uploadTargets.erase(it);
        } else {
            ++it;
        }
    }
}

// Matches targets to folders from the deepest up. For "a/b/c" with targets x and y, y goes to
// "a/b/c/", x to "a/b/", and "a/" is left alone.
void DataCenter::SaveTaskTarget(QString taskId, QString path, QStringList targets, QString lockId)
{
    QMutexLocker lock(&m_uploadTargetMutex);
    const QStringList prefixes = PathPrefixes(path);
    // The deepest folder takes the last target; a shorter list covers only the deepest.
    for (int p = prefixes.size() - 1, t = targets.size() - 1; p >= 0 && t >= 0; --p, --t) {
        // An empty target leaves its prefix as it was, including any claim on it.
        const QString &target = targets.at(t);
        if (target.isEmpty())
            continue;
        const QString key = Key(taskId, prefixes.at(p));
        // Overwriting the claim is what lets a waiting AwaitUploadPath go on.
        m_uploadTargets.insert(key, {target, lockId});
        m_uploadData.SaveTarget(taskId, key, target, lockId);
    }
}

void DataCenter::LoadTaskTargets(QMap<QString, QPair<QString, QString>> rows)
{
    QMutexLocker lock(&m_uploadTargetMutex);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        m_uploadTargets.insert(it.key(), it.value());
}

void DataCenter::RemoveTaskTargets(QString taskId)
{
    QMutexLocker lock(&m_uploadTargetMutex);
    RemoveTaskEntries(&m_uploadTargets, taskId);
    m_uploadData.CleanTarget(taskId);
}

QString DataCenter::GetTaskMd5(QString taskId, QString md5)
{
    QMutexLocker lock(&m_taskMd5Mutex);
    // An empty result means no hash is known. SaveTaskMd5 skips empty hashes, so it never stores
    // one that would look like a miss.
    return m_taskMd5s.value(Key(taskId, md5));
}

void DataCenter::SaveTaskMd5(QString taskId, QString md5, QString sha1)
{
    if (sha1.isEmpty())
        return;
    QMutexLocker lock(&m_taskMd5Mutex);
    const QString key = Key(taskId, md5);
    m_taskMd5s.insert(key, sha1);
    m_uploadData.SaveMd5(taskId, key, sha1);
}

void DataCenter::LoadTaskMd5s(QMap<QString, QString> rows)
{
    QMutexLocker lock(&m_taskMd5Mutex);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        m_taskMd5s.insert(it.key(), it.value());
}

void DataCenter::RemoveTaskMd5(QString taskId)
{
    QMutexLocker lock(&m_taskMd5Mutex);
    RemoveTaskEntries(&m_taskMd5s, taskId);
    m_uploadData.CleanMd5(taskId);
}

void DataCenter::AddUploadArg(QString path)
{
    // A path already in the list is not added again; the comparison is by exact text.
    if (!m_uploadArgs.contains(path))
        m_uploadArgs.append(path);
}

QStringList *DataCenter::GetUploadArgs()
{
    return &m_uploadArgs;
}

void DataCenter::ClearUploadArgs()
{
    m_uploadArgs.clear();
}

void DataCenter::GetUploadLimits(qint64 *maxSize, int *maxCount)
{
    *maxSize = m_uploadMaxSize;
    *maxCount = m_uploadMaxCount;
}

void DataCenter::SetUploadLimits(qint64 maxSize, int maxCount)
{
    m_uploadMaxSize = maxSize;
    m_uploadMaxCount = maxCount;
}

void DataCenter::AddDownloadMapping(QString key, QString value)
{
    if (key.isEmpty() || value.isEmpty())
        return;
    QMutexLocker lock(&m_downloadMappingMutex);
    m_downloadMapping.insert(key, value);
}

// On a miss *value keeps what it held, so the caller should set it beforehand.
void DataCenter::GetDownloadMapping(QString key, QString *value)
{
    QMutexLocker lock(&m_downloadMappingMutex);
    const auto it = m_downloadMapping.constFind(key);
    if (it != m_downloadMapping.constEnd())
        *value = it.value();
}
