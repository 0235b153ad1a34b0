// CUtility: the folder walks that turn a task's root into its elements.
#include "CUtility.h"
#include "UploadSource.h"
#include "client/api/Requester.h"
#include "client/core/SettingManager.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
bool Quitting(const std::atomic_bool *quit, const char *line)
{
    if (!quit || !quit->load())
        return false;
    Logger::GetInstance()->Write(LOG_INFO, "%s", line);
    return true;
}

QString AsFolder(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

TransferElementInfo
LocalElement(const TransferElementInfo &root, const QString &folder, const QFileInfo &entry)
{
    TransferElementInfo element;
    element.type = entry.isDir() ? 0 : 1;
    element.fileid = folder + entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
    element.parentid = root.parentid;
    element.path = folder;
    element.name = entry.fileName();
    element.localname = element.name;
    element.targetid = root.targetid;
    if (element.type == 1) {
        element.filesize = entry.size();
        element.modifytime = entry.lastModified().toSecsSinceEpoch();
        // The file listed: the one later opened must be this very one.
        struct stat status = {};
        if (::lstat(QFile::encodeName(element.fileid).constData(), &status) == 0)
            UploadSource::NoteListed(element.fileid, status.st_dev, status.st_ino);
    }
    return element;
}

// The walk of one local folder; ownData is the client's own data folder.
int WalkLocal(const TransferElementInfo &root,
              QList<TransferElementInfo> *files,
              QList<TransferElementInfo> *folders,
              qint64 *total,
              const std::atomic_bool *quit,
              const QString &ownData)
{
    if (Quitting(quit, "quit in GetUploadAllChild"))
        return 0;
    if (root.type == 1) {
        files->append(root);
        *total += root.filesize;
        return 1;
    }
    const QString folder = AsFolder(root.fileid);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    int count = 0;
    int taken = 0;
    for (const QFileInfo &entry : entries) {
        if (quit && quit->load())
            return 0;
        if (UploadSource::IsLeftOut(entry, ownData))
            continue;
        TransferElementInfo element = LocalElement(root, folder, entry);
        if (element.type == 0) {
            count += WalkLocal(element, files, folders, total, quit, ownData);
        } else {
            files->append(element);
            *total += element.filesize;
            ++count;
        }
        ++taken;
    }
    if (taken == 0) {
        folders->append(root);
        *total += root.filesize;
        return 0;
    }
    return count;
}
} // namespace

int CUtility::GetDownloadAllChild(TransferElementInfo root,
                                  QList<TransferElementInfo> *elements,
                                  int *folders,
                                  qint64 *total,
                                  const std::atomic_bool *quit)
{
    Infor trace(LOG_DEBUG, "CUtility::GetDownloadAllChild");
    if (root.type == 1) {
        elements->append(root);
        *total = root.filesize;
        return 1;
    }
    *folders = 0;
    Requester *requester = Requester::GetInstance();
    // A listing on a slow network takes long: a stop is looked at between
    // its requests, and a listing it cut short is no failure.
    const std::function<bool()> stopRequested = [quit] {
        return quit && quit->load();
    };
    QMap<QString, QString> pathTable;
    QList<TransferElementInfo> list;
    int walked = requester->GetDownloadDirs(
        root.path, root.localname, root.pick, &pathTable, &list, stopRequested);
    if (walked >= 0)
        walked = requester->CheckAllDirs(&list, &pathTable);
    if (Quitting(quit, "quit in GetDownloadAllChild 0"))
        return 0;
    if (walked < 0)
        return walked;
    const int folderCount = list.size();
    walked = requester->GetDownloadFiles(root.pick, pathTable, &list, stopRequested);
    if (Quitting(quit, "quit in GetDownloadAllChild 1"))
        return 0;
    if (walked < 0)
        return walked;
    const int listed = list.size();
    requester->ArrangeDirs(&list, total);
    if (list.size() != listed)
        Logger::GetInstance()->Write(LOG_INFO, "total != dir + file");
    *folders = folderCount;
    elements->append(list);
    return listed - folderCount;
}

int CUtility::GetUploadAllChild(TransferElementInfo root,
                                QList<TransferElementInfo> *files,
                                QList<TransferElementInfo> *folders,
                                qint64 *total,
                                const std::atomic_bool *quit)
{
    // Below the root the client's own data folder is left out: its stores
    // change while they upload, and reading them would drop SQLite's locks.
    // A root inside it is the user's own pick.
    return WalkLocal(
        root, files, folders, total, quit, SettingManager::GetInstance()->GetUserDataPath());
}
