/*
 * Ties an upload to the file on disk it was planned from. A walk records device and inode by path
 * in a table shared under a mutex, and Open later compares the file it has opened with that
 * record, so NoteListed must run first for the comparison to take place. Other methods compare
 * size and modification time with the element's values, and mark or recognise the failures that
 * follow. The rest decide which entries a walk skips.
 */
#include "UploadSource.h"

#include "CUtility.h"
#include "TransferRoots.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/TransferDatabase.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Logger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPair>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Device and inode of each file a walk listed, by path.
QMutex s_listedMutex;
QHash<QString, QPair<quint64, quint64>> s_listed;
} // namespace

const int UploadSource::kResizedError = TRANSFER_ERROR_MERGE;
const int UploadSource::kResizedCode = UPLOAD_ERRORCODE_RESIZED;

void UploadSource::NoteListed(const QString &path, quint64 device, quint64 inode)
{
    QMutexLocker lock(&s_listedMutex);
    // A path listed again replaces its earlier pair, so the latest look decides.
    s_listed.insert(path, {device, inode});
}

UploadSource::Opened UploadSource::Open(const QString &taskId,
                                        const TransferElementInfo &element,
                                        QFile *file,
                                        QString *why)
{
    // For "a/b/c.txt" the slash is at 3, giving folder "a/b" and name "c.txt". Without a slash the
    // index is -1: qMax makes the folder empty and the name is the whole id.
    const int slash = element.fileid.lastIndexOf(QLatin1Char('/'));
    const QString folder = element.fileid.left(qMax(0, slash));
    const QString name = element.fileid.mid(slash + 1);
    HeldFolder::Fault fault;
    const HeldFolder held = TransferRoots::Reach(TransferRoots::Of(taskId, folder), folder, &fault);
    if (!held.IsOpen() || !held.Open(name, O_RDONLY, file, &fault)) {
        // Named by the file, whatever part of its way stood in it.
        *why = fault.text.startsWith(element.fileid)
                   ? fault.text
                   : element.fileid + QStringLiteral(": ") + fault.text;
        // Missing needs both ENOENT and no link in the way; any other fault is Refused.
        return fault.code == ENOENT && !fault.link ? Missing : Refused;
    }
    QPair<quint64, quint64> looked;
    {
        QMutexLocker lock(&s_listedMutex);
        // A path never listed yields a pair of zeros, so inode 0 below means there is no record to
        // compare with.
        looked = s_listed.value(element.fileid);
    }
    struct stat status = {};
    // fstat asks the open descriptor, so the answer concerns the file that will be read, not
    // whatever stands at the path by now. If fstat fails on a listed file, that counts as a
    // mismatch.
    const bool listed
        = looked.second == 0
          || (::fstat(file->handle(), &status) == 0 && quint64(status.st_dev) == looked.first
              && quint64(status.st_ino) == looked.second);
    if (listed)
        return OpenedFile;
    // Closed here so that a refused file is not left open in the caller's QFile.
    file->close();
    *why = element.fileid + QStringLiteral(": not the file the walk listed");
    return Refused;
}

bool UploadSource::IsResized(const QString &path, qint64 planned, qint64 seen)
{
    const QFileInfo info(path);
    // Either look is enough: planned 100 with 100 at the path but 80 seen is a resize. A missing
    // path with seen at -1 is not.
    return (info.isFile() && info.size() != planned) || (seen >= 0 && seen != planned);
}

void UploadSource::FailResized(TransferElementInfo *element)
{
    TransferLifecycle::Fail(element, kResizedError);
    // Set after Fail so that this code is the one that stays; IsResizeFailure looks at nothing
    // else.
    element->errorcode = kResizedCode;
}

bool UploadSource::IsResizeFailure(const TransferElementInfo &element)
{
    return element.errorcode == kResizedCode;
}

bool UploadSource::IsChanged(const TransferElementInfo &element)
{
    // A file that is gone is the upload's own failure to find.
    TransferElementInfo present = element;
    qint64 grown = 0;
    // Renew works on the copy, so the caller's element keeps its size, time and SHA-1.
    return Renew(&present, &grown);
}

bool UploadSource::Renew(TransferElementInfo *element, qint64 *grown)
{
    *grown = 0;
    const QFileInfo info(element->fileid);
    if (!info.isFile())
        return false;
    const qint64 time = info.lastModified().toSecsSinceEpoch();
    // Both differences must be taken before the element is overwritten below. Planned at 100 bytes
    // and now 150, the file gives grown 50; a shrunken one gives a negative value, and one with
    // only a new time gives 0 but still counts as changed.
    const bool changed = info.size() != element->filesize || time != element->modifytime;
    *grown = info.size() - element->filesize;
    element->filesize = info.size();
    element->modifytime = time;
    if (changed)
        element->sha1.clear();
    return changed;
}

bool UploadSource::IsDigestRefused(const TransferElementInfo &element)
{
    return element.errorcode == UPLOAD_ERRORCODE_DIGEST;
}

bool UploadSource::IsChangeRefused(const TransferElementInfo &element)
{
    return IsDigestRefused(element) || IsResizeFailure(element);
}

qint64 UploadSource::Time(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.lastModified().toSecsSinceEpoch() : 0;
}

bool UploadSource::IsSameFile(const QString &path, const QString &other)
{
    if (path.isEmpty() || other.isEmpty())
        return false;
    struct stat first = {};
    struct stat second = {};
    // stat follows links, so a link and its target count as one file.
    return ::stat(QFile::encodeName(path).constData(), &first) == 0
           && ::stat(QFile::encodeName(other).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool UploadSource::IsOwnStoreFile(const QString &path)
{
    // Each store is compared by inode together with its journals, whose paths are the store's path
    // plus a suffix. Only stat is used, so the question itself opens and closes no descriptor.
    for (const bool upload : {false, true}) {
        const QString store = DataCenter::GetInstance()->GetTransferStorePath(upload);
        if (store.isEmpty())
            continue;
        if (IsSameFile(path, store))
            return true;
        for (const char *suffix : TransferDatabase::kJournals) {
            if (IsSameFile(path, store + QLatin1String(suffix)))
                return true;
        }
    }
    return false;
}

bool UploadSource::IsLeftOut(const QFileInfo &entry, const QString &ownData)
{
    // Must come before isDir, which follows links and would take a link to a folder for a folder.
    if (entry.isSymLink())
        return true;
    if (entry.isDir()) {
        if (!IsSameFile(entry.filePath(), ownData))
            return false;
        Logger::GetInstance()->Write(
            LOG_INFO, "own data folder left out: %s", qPrintable(entry.filePath()));
        return true;
    }
    return CUtility::IsUploadFiltered(entry.fileName());
}

bool UploadSource::IsLeftOutOfWalk(const TransferElementInfo &root,
                                   const TransferElementInfo &element)
{
    // The closing slash keeps siblings apart: root "/a/b" must not match "/a/bc/x".
    const QString folder
        = root.fileid.endsWith(QLatin1Char('/')) ? root.fileid : root.fileid + QLatin1Char('/');
    if (root.type != 0 || !element.fileid.startsWith(folder))
        return false;
    const QString ownData = SettingManager::GetInstance()->GetUserDataPath();
    const QStringList parts
        = element.fileid.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = folder;
    // Tests each step below the root, never the root itself: for root "/a" and element
    // "/a/b/c.txt" it tries "/a/b", then "/a/b/c.txt".
    for (int i = 0; i < parts.size(); ++i) {
        path += parts.at(i);
        const QFileInfo entry(path);
        // A missing last part is still judged: being neither link nor folder, it reaches the name
        // filter. For earlier parts the link test is needed beside exists(), which is false for a
        // dangling link.
        const bool last = i == parts.size() - 1;
        // A folder on the way that is gone now says nothing of what was in it.
        if (!last && !entry.exists() && !entry.isSymLink())
            return false;
        if (IsLeftOut(entry, ownData))
            return true;
        path += QLatin1Char('/');
    }
    return false;
}
