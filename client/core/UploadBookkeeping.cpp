/*
 * Resolves a task's folder paths to recorded targets and lets one worker at a time claim a folder
 * that has none. A worker calls AwaitUploadPath, then either replaces its claims with targets
 * through SaveTaskTarget or gives them up through UnlockUploadPath or ReleaseUploadClaims. Claims
 * and targets share m_targets: a pair whose first part is "LOCK" is a claim, other pairs start
 * with the target, and the second part is the lock id. The hash cache, the path list, the limits
 * and the download mapping are simple stores beside it.
 */
#include "UploadBookkeeping.h"

#include "UploadRowMirror.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

namespace {
const QString kLock = QStringLiteral("LOCK");
constexpr int kPollMs = 50;

// "a/b/c" gives "a/", "a/b/", "a/b/c/".
QStringList PathPrefixes(const QString &path)
{
    QStringList prefixes;
    QString prefix;
    // Leading, doubled and trailing slashes leave no trace: "/a//b" gives "a/" and "a/b/". An
    // empty path gives no prefixes.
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
    // The separator ends the prefix: "12@" starts "12@a/" but not "123@a/".
    const QString prefix = Key(taskId, QString());
    for (auto it = map->begin(); it != map->end();) {
        if (it.key().startsWith(prefix))
            it = map->erase(it);
        else
            ++it;
    }
}
} // namespace

UploadBookkeeping::UploadBookkeeping(UploadRowMirror *mirror)
    : m_mirror(mirror)
{}

// For "a/b/c" with "a/" recorded as target T and the rest free, the walk claims "a/b/" and
// "a/b/c/" and returns T with *remaining set to "b/c/". With nothing recorded the pair is empty
// and *remaining is "a/b/c/".
QPair<QString, QString>
UploadBookkeeping::LockUploadPath(QString taskId, QString path, QString *remaining, QString lockId)
{
    QMutexLocker lock(&m_targetMutex);
    const QStringList prefixes = PathPrefixes(path);
    QPair<QString, QString> result;
    int next = 0;
    for (int k = 0; k < prefixes.size(); ++k) {
        const QString key = Key(taskId, prefixes.at(k));
        const auto it = m_targets.constFind(key);
        if (it == m_targets.constEnd()) {
            // A claim is kept in memory alone; the mirror gets a row for the key when
            // SaveTaskTarget gives it a target.
            if (!lockId.isEmpty())
                m_targets.insert(key, {kLock, lockId});
            continue;
        }
        // A repeated call by the same worker ends here at its earlier claim, so polling in
        // AwaitUploadPath keeps returning the entry above that claim.
        if (it->first == kLock && it->second == lockId)
            break;
        // Another worker's claim is taken as the result too, and the walk goes on. The caller can
        // therefore be told to wait while it already holds claims further down.
        result = *it;
        next = k + 1;
    }
    // Every prefix extends the one before it, so the rest is the deepest
    // prefix without the deepest recorded one.
    const QString deepest = prefixes.value(prefixes.size() - 1);
    *remaining = next == 0 ? deepest : deepest.mid(prefixes.at(next - 1).size());
    return result;
}

QPair<QString, QString> UploadBookkeeping::AwaitUploadPath(QString taskId,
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
        // Looked at after a blocked attempt, so a timeout of 0 still makes one try. The unlock
        // gives back the deeper claims that the blocked walks made, which would hold up other
        // workers.
        if (waited.elapsed() >= timeoutMs || (stopRequested && stopRequested())) {
            UnlockUploadPath(taskId, path, lockId);
            break;
        }
        // The mutex is not held during the sleep, so the owner of the blocking claim can save its
        // target or unlock.
        QThread::msleep(kPollMs);
        result = LockUploadPath(taskId, path, remaining, lockId);
    }
    return result;
}

void UploadBookkeeping::UnlockUploadPath(QString taskId, QString path, QString lockId)
{
    QMutexLocker lock(&m_targetMutex);
    const QPair<QString, QString> claim{kLock, lockId};
    for (const QString &prefix : PathPrefixes(path)) {
        const QString key = Key(taskId, prefix);
        // The whole pair must match: a prefix that has gained a target or belongs to another
        // worker stays. A missing key gives an empty pair, which is no claim.
        if (m_targets.value(key) == claim) {
            m_targets.remove(key);
            m_mirror->RemoveTarget(key);
        }
    }
}

void UploadBookkeeping::ReleaseUploadClaims(QString lockId)
{
    if (lockId.isEmpty())
        return;
    QMutexLocker lock(&m_targetMutex);
    const QPair<QString, QString> claim{kLock, lockId};
    // Unlike UnlockUploadPath this goes through the claims of all tasks and paths, so the worker
    // needs to know only its lock id.
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (it.value() == claim) {
            m_mirror->RemoveTarget(it.key());
            it = m_targets.erase(it);
        } else {
            ++it;
        }
    }
}

void UploadBookkeeping::SaveTaskTarget(QString taskId,
                                       QString path,
                                       QStringList targets,
                                       QString lockId)
{
    QMutexLocker lock(&m_targetMutex);
    const QStringList prefixes = PathPrefixes(path);
    // The deepest folder takes the last target; a shorter list covers only the deepest.
    for (int p = prefixes.size() - 1, t = targets.size() - 1; p >= 0 && t >= 0; --p, --t) {
        const QString &target = targets.at(t);
        // An empty target leaves the key as it was, a claim on it included.
        if (target.isEmpty())
            continue;
        const QString key = Key(taskId, prefixes.at(p));
        // Overwrites the claim under the same key, which is what lets a worker waiting in
        // AwaitUploadPath go on.
        m_targets.insert(key, {target, lockId});
        m_mirror->SaveTarget(taskId, key, target, lockId);
    }
}

// Merges the rows into the table, a loaded row replacing one with the same key, and passes nothing
// on to the mirror.
void UploadBookkeeping::LoadTaskTargets(QMap<QString, QPair<QString, QString>> rows)
{
    QMutexLocker lock(&m_targetMutex);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        m_targets.insert(it.key(), it.value());
}

void UploadBookkeeping::RemoveTaskTargets(QString taskId)
{
    QMutexLocker lock(&m_targetMutex);
    RemoveTaskEntries(&m_targets, taskId);
    m_mirror->CleanTarget(taskId);
}

QString UploadBookkeeping::GetTaskMd5(QString taskId, QString md5)
{
    QMutexLocker lock(&m_md5Mutex);
    return m_md5s.value(Key(taskId, md5));
}

void UploadBookkeeping::SaveTaskMd5(QString taskId, QString md5, QString sha1)
{
    // GetTaskMd5 answers an unknown key with an empty string, so a stored empty hash could not be
    // told from none.
    if (sha1.isEmpty())
        return;
    QMutexLocker lock(&m_md5Mutex);
    const QString key = Key(taskId, md5);
    m_md5s.insert(key, sha1);
    m_mirror->SaveMd5(taskId, key, sha1);
}

void UploadBookkeeping::LoadTaskMd5s(QMap<QString, QString> rows)
{
    QMutexLocker lock(&m_md5Mutex);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        m_md5s.insert(it.key(), it.value());
}

void UploadBookkeeping::RemoveTaskMd5(QString taskId)
{
    QMutexLocker lock(&m_md5Mutex);
    RemoveTaskEntries(&m_md5s, taskId);
    m_mirror->CleanMd5(taskId);
}

void UploadBookkeeping::AddUploadArg(QString path)
{
    if (!m_uploadArgs.contains(path))
        m_uploadArgs.append(path);
}

// Hands out the member itself, not a copy: AddUploadArg and ClearUploadArgs change the list behind
// the pointer.
QStringList *UploadBookkeeping::GetUploadArgs()
{
    return &m_uploadArgs;
}

void UploadBookkeeping::ClearUploadArgs()
{
    m_uploadArgs.clear();
}

void UploadBookkeeping::GetUploadLimits(qint64 *maxSize, int *maxCount)
{
    *maxSize = m_uploadMaxSize;
    *maxCount = m_uploadMaxCount;
}

void UploadBookkeeping::SetUploadLimits(qint64 maxSize, int maxCount)
{
    m_uploadMaxSize = maxSize;
    m_uploadMaxCount = maxCount;
}

void UploadBookkeeping::AddDownloadMapping(QString key, QString value)
{
    if (key.isEmpty() || value.isEmpty())
        return;
    QMutexLocker lock(&m_mappingMutex);
    m_downloadMapping.insert(key, value);
}

// An unknown key leaves *value untouched, so the caller sets its default beforehand.
void UploadBookkeeping::GetDownloadMapping(QString key, QString *value)
{
    QMutexLocker lock(&m_mappingMutex);
    const auto it = m_downloadMapping.constFind(key);
    if (it != m_downloadMapping.constEnd())
        *value = it.value();
}
