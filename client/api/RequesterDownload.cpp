// Requester: download addresses and the folder walk of folder downloads.
#include "LocalNames.h"
#include "RequestFlowContrl.h"
#include "Requester.h"
#include "RequesterHelpers.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/JsonNumbers.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QThread>

#include <climits>

namespace {
// An address request that has to wait pauses 500 ms between checks, slept in steps of 50 ms so a
// stop is noticed soon. A walk page gets three tries in all, the first included.
constexpr int kAddressPauseMs = 500;
constexpr int kStopCheckMs = 50;
constexpr int kPageTries = 3;

using RequesterHelpers::IsTrue;

// The path must end with its open "pickcode=" parameter, because the value is appended directly.
// arg() works on the last literal alone, so a percent sign in the pick code is not taken for a
// placeholder.
QString WalkPageUrl(const char *path, const QString &pickCode, int page)
{
    return ServiceHosts::Url(ServiceHosts::kApi, QString::fromLatin1(path))
           + RequesterHelpers::QueryValue(pickCode)
           + QStringLiteral("&per_page=5000&page=%1").arg(page);
}

// Sleeps ms in short steps; false as soon as a stop is requested.
bool SleepUnlessStopped(int ms, const std::function<bool()> &stopRequested)
{
    // The stop is asked for before each step: 500 ms makes ten steps of 50. An empty function
    // means the sleep cannot be stopped.
    for (int slept = 0; slept < ms; slept += kStopCheckMs) {
        if (stopRequested && stopRequested())
            return false;
        QThread::msleep(kStopCheckMs);
    }
    // Catches a stop requested during the last step.
    return !(stopRequested && stopRequested());
}

// The data object of a successful walk page, or false.
bool PageData(const QByteArray &reply, QJsonObject *data)
{
    // A successful reply without a data object still returns true, with *data empty: AddRoot then
    // fails on the missing root id, while ParseAllFile sees a page without files.
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object)
        || !IsTrue(object.value(QStringLiteral("state"))))
        return false;
    *data = object.value(QStringLiteral("data")).toObject();
    return true;
}

// Whether the block files of a download can be made in that folder: the
// system refuses a longer path.
bool PathFits(const QString &folder)
{
    // PATH_MAX includes the terminating null byte, so the sum has to stay below it: with a limit
    // of 4096, at most 4095 bytes fit.
    if (LocalNames::Bytes(folder) + LocalNames::kBlockFileNameBytes < PATH_MAX)
        return true;
    Logger::GetInstance()->Write(LOG_ERROR, "local path too long!");
    return false;
}

// A folder's path from its parent's, with its trailing "/", checked to stay
// below the parent; false with *failure set to the walk's code when the
// folder may not or cannot be made there.
bool ChildPath(const QString &parentPath,
               const QString &localName,
               QString *path,
               int *failure = nullptr)
{
    // The parent path must already end with "/", since nothing is put between it and the name:
    // "/d/" and "a" give "/d/a/", which can serve as the parent of the next level.
    const QString candidate = parentPath + localName + QLatin1Char('/');
    int code = 0;
    if (!IsPathInside(parentPath, candidate)) {
        Logger::GetInstance()->Write(LOG_ERROR, "local path leaves its folder!");
        code = Requester::kWalkFailed;
    } else if (!PathFits(candidate)) {
        code = Requester::kWalkPathTooLong;
    }
    // *path is written only on success, so a refused folder never reaches the path table.
    if (code != 0) {
        if (failure)
            *failure = code;
        return false;
    }
    *path = candidate;
    return true;
}

// Builds a folder entry, marked by type 0. Its name is cleaned before it is copied to localname,
// so both hold the same text. The path stays empty, which CheckAllDirs reads as "not placed yet".
TransferElementInfo FolderElement(const QJsonObject &entry)
{
    TransferElementInfo element;
    element.type = 0;
    element.name = entry.value(QStringLiteral("fn")).toString();
    ValidFileName(TRANSFER_DOWNLOAD, &element.name);
    element.localname = element.name;
    element.fileid = entry.value(QStringLiteral("fid")).toString();
    element.parentid = entry.value(QStringLiteral("pid")).toString();
    return element;
}

// Builds a file entry, marked by type 1, which ArrangeDirs counts. No name is set here;
// ParseDownloadInfo fills in an empty one later.
TransferElementInfo FileElement(const QJsonObject &entry)
{
    TransferElementInfo element;
    element.type = 1;
    element.pick = entry.value(QStringLiteral("pc")).toString();
    element.fileid = entry.value(QStringLiteral("fid")).toString();
    element.parentid = entry.value(QStringLiteral("pid")).toString();
    element.sha1 = entry.value(QStringLiteral("sha1")).toString();
    element.filesize = RequesterHelpers::Size(entry.value(QStringLiteral("fs")));
    return element;
}

// The walked folder itself, listed once however many pages there are.
// False with *status set to the walk's code when the root cannot be placed.
bool AddRoot(const QJsonObject &data,
             const QString &localFolder,
             const QString &localName,
             QMap<QString, QString> *pathTable,
             QList<TransferElementInfo> *list,
             int *status)
{
    const QJsonObject root = data.value(QStringLiteral("root")).toObject();
    TransferElementInfo element;
    element.type = 0;
    element.path = localFolder;
    element.localname = localName;
    element.name = root.value(QStringLiteral("fn")).toString();
    element.fileid = root.value(QStringLiteral("fid")).toString();
    // *status is left alone here, so the failure code is the -1 that ParseAllDir stored
    // beforehand.
    if (element.fileid.isEmpty()) {
        Logger::GetInstance()->Write(LOG_ERROR, "root id is empty!");
        return false;
    }
    // Later pages name the same root again; its id in the table shows that it is already listed.
    if (pathTable->contains(element.fileid))
        return true;
    QString rootPath;
    // Checked before anything is stored, so a refused root leaves both the list and the table
    // unchanged.
    if (!ChildPath(localFolder, localName, &rootPath, status))
        return false;
    list->append(element);
    pathTable->insert(element.fileid, rootPath);
    return true;
}
} // namespace

// Waits until the flow control allows the address, and returns the milliseconds waited, or -1 when
// pause returns false. Once the limit is reached it returns normally, so the caller goes ahead
// anyway. pause has to do the sleeping, or the loop spins. With pauses of 500 ms it is given about
// 0, then about 500; the returned time leaves out the last pause.
qint64 Requester::AwaitFlow(const QString &url, const std::function<bool(qint64)> &pause)
{
    RequestFlowContrl *flow = RequestFlowContrl::GetInstance();
    const qint64 start = Clock::NowMs();
    qint64 waited = 0;
    while (!flow->CanRequest(url) && waited < kFlowWaitLimitMs) {
        waited = Clock::NowMs() - start;
        if (!pause(waited))
            return -1;
    }
    return waited;
}

// The request is reported to the flow control before it is sent, so one that fails is reported
// too.
int Requester::PostPaced(const QString &url,
                         const QString &body,
                         QByteArray *reply,
                         QList<QNetworkCookie> *cookies)
{
    RequestFlowContrl::GetInstance()->AddRequest(url);
    return RequesterHelpers::Post(url, body, reply, cookies);
}

// Returns 1 with *data and *cookies filled, or -1. When the service refuses, the element holds its
// error number and message; after a stop, a failed post or an unreadable reply the element is
// unchanged.
int Requester::GetDownloadAddr(QString body,
                               QString *data,
                               QList<QNetworkCookie> *cookies,
                               TransferElementInfo *element,
                               std::function<bool()> stopRequested)
{
    Infor trace(LOG_DEBUG, TraceName("GetDownloadAddr"));
    const QString url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/downurl"));
    const qint64 waited = AwaitFlow(url, [&](qint64) {
        Logger::GetInstance()->Write(
            LOG_INFO, "!!!can not request, wait:%s", url.toUtf8().constData());
        return SleepUnlessStopped(kAddressPauseMs, stopRequested);
    });
    if (waited < 0) {
        Logger::GetInstance()->Write(LOG_INFO, "GetDownloadAddr stopped while waiting");
        return -1;
    }
    QByteArray reply;
    QList<QNetworkCookie> received;
    const int result = PostPaced(url, body, &reply, &received);
    // The reply is parsed only after a successful post. A logged result of 0 therefore means that
    // the reply itself was unreadable or a refusal.
    if (result == 0 && ParseDownloadAddr(reply, data, element) > 0) {
        *cookies = received;
        return 1;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "GetDownloadAddr failed:%d!", result);
    return -1;
}

int Requester::ParseDownloadAddr(QByteArray reply, QString *data, TransferElementInfo *element)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(reply, &object))
        return -1;
    if (IsTrue(object.value(QStringLiteral("state")))) {
        *data = object.value(QStringLiteral("data")).toString();
        // Removes what an earlier refusal left in the element, so a successful retry does not
        // still show it.
        element->errorcode = 0;
        element->message.clear();
        return 1;
    }
    element->errorcode = object.value(QStringLiteral("errno")).toInt();
    element->message = object.value(QStringLiteral("msg")).toString();
    return -1;
}

// Completes the element from the information and hands out the address. There is no return value:
// the outcome shows in *address and in the element's error fields. Information that cannot be
// parsed, or has no entry for the file, leaves *address as it was, so it should be empty on entry.
void Requester::ParseDownloadInfo(QString taskId,
                                  TransferElementInfo *element,
                                  QByteArray information,
                                  QString *address)
{
    QJsonObject object;
    if (!RequesterHelpers::ParseJson(information, &object))
        return;
    QString key = element->fileid;
    // Without a known id the first entry is used, and its key becomes the file id. The emptiness
    // test is needed because first() must not be called on an empty list.
    if (key.isEmpty() && !object.isEmpty()) {
        key = object.keys().first();
        element->fileid = key;
    }
    const QJsonObject info = object.value(key).toObject();
    if (info.isEmpty())
        return;
    // A name that is already set is kept together with its localname. Otherwise the name is
    // cleaned first, so the search for a same-named file compares the form that will be used on
    // disk.
    if (element->name.isEmpty()) {
        element->name = info.value(QStringLiteral("file_name")).toString();
        ValidFileName(TRANSFER_DOWNLOAD, &element->name);
        element->localname = element->name;
        DataCenter::GetInstance()->CheckDownloadSameFile(taskId, element);
        // The unique name may carry the service's file id: it is checked again.
        ValidFileName(TRANSFER_DOWNLOAD, &element->localname);
    }
    // Zero stands for "not known yet", so a size from the folder walk is kept. The number passes
    // through a double, which is exact for whole numbers up to 2^53.
    if (element->filesize == 0)
        element->filesize
            = JsonNumbers::ToInt64(info.value(QStringLiteral("file_size")).toDouble());
    if (element->sha1.isEmpty())
        element->sha1 = info.value(QStringLiteral("sha1")).toString();

    // The address sits one level deeper, in an object also called "url". If that object is
    // missing, the address becomes empty and the flags below read as false.
    const QJsonObject url = info.value(QStringLiteral("url")).toObject();
    *address = url.value(QStringLiteral("url")).toString();
    // Tested outside the name block above, so it also covers a localname that was set before this
    // call.
    if (!IsPathInside(element->path, element->path + element->localname)) {
        Logger::GetInstance()->Write(LOG_ERROR, "local path leaves its folder!");
        address->clear();
        return;
    }
    // A file of a tree learns its name only here, before any byte is written.
    if (!LocalNames::FileFits(element->path, element->localname)) {
        Logger::GetInstance()->Write(LOG_ERROR, "local path too long!");
        // The address was already taken from the reply, so it must be cleared again to keep it
        // from being handed out with the error.
        address->clear();
        element->error = TRANSFER_ERROR_CREATE_FOLDER;
        element->message = LocalNames::PathTooLongMessage();
        return;
    }
    // The violation and review flags matter only when no address came; with an address they are
    // ignored.
    if (!address->isEmpty())
        return;
    if (url.value(QStringLiteral("is_violation")).toBool()) {
        element->error = TRANSFER_ERROR_VIOLATION;
        element->errorcode = 414;
        element->message = url.value(QStringLiteral("can_appeal")).toBool()
                               ? QStringLiteral("文件含违规内容！@@@&source_key=") + key
                               : QStringLiteral("文件含违规内容！");
    } else if (url.value(QStringLiteral("is_inreview")).toBool()) {
        element->error = TRANSFER_ERROR_IN_REVIEW;
    }
}

// Loads pages from 1 upwards and returns the number of entries in the list, or a negative code.
// The list must be the one loadPage appends to: it is taken by reference, so its size grows with
// each page.
int Requester::WalkPages(const std::function<bool(int, int *)> &loadPage,
                         const QList<TransferElementInfo> &list,
                         const std::function<bool()> &stopRequested)
{
    for (int page = 1;; ++page) {
        if (stopRequested && stopRequested())
            return kWalkStopped;
        // A listing that never ends, or a tree too large to plan, is refused
        // before it takes all memory.
        if (page > kMaxWalkPages || list.size() > kMaxWalkEntries) {
            Logger::GetInstance()->Write(LOG_ERROR, "walk too large, page:%d", page);
            return kWalkTooLarge;
        }
        int status = 1;
        const bool more = loadPage(page, &status);
        // loadPage returns false both after the last page and on failure; only a negative status
        // tells them apart, so it is tested first.
        if (status < 0)
            return status;
        // The last page was added after the size test above, so the limit is checked once more
        // before the count is returned.
        if (!more)
            return list.size() > kMaxWalkEntries ? kWalkTooLarge : list.size();
    }
}

// Returns 0 with the reply filled, or a negative walk code. failLine is a format string and must
// hold two integer placeholders, for the request's result and the try counted from 0.
int Requester::FetchWalkPage(const QString &url,
                             const char *failLine,
                             QByteArray *reply,
                             const std::function<bool()> &stopRequested)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    // Nobody signed in: nothing can be listed, and an empty tree must not pass as the folder.
    if (login.cookies.isEmpty())
        return kWalkFailed;
    for (int tried = 0; tried < kPageTries; ++tried) {
        if (stopRequested && stopRequested())
            return kWalkStopped;
        const int result = RequesterHelpers::Get(url, reply);
        if (result == 0)
            return 0;
        Logger::GetInstance()->Write(LOG_DEBUG, failLine, result, tried);
        // Waits 200 ms after the first failure and 400 ms after the second. After the third there
        // is no wait, as no try follows.
        if (tried + 1 < kPageTries && !SleepUnlessStopped(200 * (tried + 1), stopRequested))
            return kWalkStopped;
    }
    return kWalkFailed;
}

// Lists the folders of the tree and records in *pathTable where each placed one lies, by id.
// CheckAllDirs has to complete that table before GetDownloadFiles uses it, because a file with an
// unknown parent ends its walk.
int Requester::GetDownloadDirs(QString localFolder,
                               QString localName,
                               QString pickCode,
                               QMap<QString, QString> *pathTable,
                               QList<TransferElementInfo> *list,
                               const std::function<bool()> &stopRequested)
{
    Infor trace(LOG_DEBUG, TraceName("GetDownloadDirs"));
    return WalkPages(
        [&](int page, int *status) {
            return LoadAllDirPage(
                localFolder, localName, pickCode, page, pathTable, list, status, stopRequested);
        },
        *list,
        stopRequested);
}

bool Requester::LoadAllDirPage(QString localFolder,
                               QString localName,
                               QString pickCode,
                               int page,
                               QMap<QString, QString> *pathTable,
                               QList<TransferElementInfo> *list,
                               int *status,
                               const std::function<bool()> &stopRequested)
{
    QByteArray reply;
    *status = FetchWalkPage(WalkPageUrl("/pc/ufile/downfolders?pickcode=", pickCode, page),
                            "LoadAllDirPage failed, request return:%d retry:%d",
                            &reply,
                            stopRequested);
    // A failed fetch keeps its own code, such as kWalkStopped; the parser is not reached, which
    // would overwrite it with -1.
    if (*status < 0)
        return false;
    return ParseAllDir(reply, localFolder, localName, pathTable, list, status);
}

// Adds one page of folders and returns whether another follows. The status starts at -1, so an
// early return counts as a failure unless ChildPath supplies a more exact code; it becomes 1 only
// after the whole page has been read.
bool Requester::ParseAllDir(QByteArray reply,
                            QString localFolder,
                            QString localName,
                            QMap<QString, QString> *pathTable,
                            QList<TransferElementInfo> *list,
                            int *status)
{
    Infor trace(LOG_DEBUG, TraceName("ParseAllDir"));
    *status = -1;
    QJsonObject data;
    // The root goes in first, so that its direct children find their parent in the table.
    if (!PageData(reply, &data) || !AddRoot(data, localFolder, localName, pathTable, list, status))
        return false;
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray()) {
        TransferElementInfo element = FolderElement(value.toObject());
        if (element.fileid.isEmpty() || element.parentid.isEmpty()) {
            Logger::GetInstance()->Write(LOG_ERROR, "parent id is empty!");
            return false;
        }
        const auto parent = pathTable->constFind(element.parentid);
        // With folder 1 at "/d/a/", a child 2 named "b" gets the path "/d/a/", and the table maps
        // 2 to "/d/a/b/". An element's path is thus the folder that holds it, not its own. A child
        // listed before its parent is kept with an empty path for CheckAllDirs.
        if (parent != pathTable->constEnd()) {
            QString path;
            if (!ChildPath(parent.value(), element.localname, &path, status))
                return false;
            element.path = parent.value();
            pathTable->insert(element.fileid, path);
        } else {
            Logger::GetInstance()->Write(LOG_INFO, "parent path is empty!");
        }
        list->append(element);
    }
    *status = 1;
    return IsTrue(data.value(QStringLiteral("has_next_page")));
}

// The table is taken by value and only read; Qt shares the data, so the copies are cheap. The
// returned count is the size of the whole list, including entries it held before the call.
int Requester::GetDownloadFiles(QString pickCode,
                                QMap<QString, QString> pathTable,
                                QList<TransferElementInfo> *list,
                                const std::function<bool()> &stopRequested)
{
    return WalkPages(
        [&](int page, int *status) {
            return LoadAllFilePage(pickCode, page, pathTable, list, status, stopRequested);
        },
        *list,
        stopRequested);
}

bool Requester::LoadAllFilePage(QString pickCode,
                                int page,
                                QMap<QString, QString> pathTable,
                                QList<TransferElementInfo> *list,
                                int *status,
                                const std::function<bool()> &stopRequested)
{
    QByteArray reply;
    *status = FetchWalkPage(WalkPageUrl("/pc/ufile/downfiles?pickcode=", pickCode, page),
                            "LoadAllFilePage failed, request return:%d retry:%d",
                            &reply,
                            stopRequested);
    if (*status < 0)
        return false;
    return ParseAllFile(reply, pathTable, list, status);
}

// Adds one page of files. Unlike a folder, a file whose parent is unknown fails the walk, since no
// later pass places files. Entries added before the failure stay in the list, so a failed list is
// incomplete.
bool Requester::ParseAllFile(QByteArray reply,
                             QMap<QString, QString> pathTable,
                             QList<TransferElementInfo> *list,
                             int *status)
{
    Infor trace(LOG_DEBUG, TraceName("ParseAllFile"));
    *status = -1;
    QJsonObject data;
    if (!PageData(reply, &data))
        return false;
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray()) {
        TransferElementInfo element = FileElement(value.toObject());
        if (element.fileid.isEmpty() || element.parentid.isEmpty()) {
            Logger::GetInstance()->Write(LOG_ERROR, "self id or parent id is empty!");
            return false;
        }
        const auto parent = pathTable.constFind(element.parentid);
        if (parent == pathTable.constEnd()) {
            Logger::GetInstance()->Write(LOG_ERROR, "can not find parent path!");
            return false;
        }
        // This path ends with "/", so ParseDownloadInfo can append the localname directly.
        element.path = parent.value();
        list->append(element);
    }
    *status = 1;
    return IsTrue(data.value(QStringLiteral("has_next_page")));
}

// Places the folders that were listed before their parents. Returns 1 when all have a path, the
// walk's code when one cannot be made, and -1 when a parent never turned up.
int Requester::CheckAllDirs(QList<TransferElementInfo> *list, QMap<QString, QString> *pathTable)
{
    Infor trace(LOG_DEBUG, TraceName("CheckAllDirs"));
    // A folder may wait for a parent that itself waits for one: repeat until a
    // pass places nothing more.
    bool placed = true;
    while (placed) {
        placed = false;
        // Say C lies in B, B lies in A, and only A is placed. In the order C, B the first pass
        // places B, the second C, and the third finds nothing and ends the loop. Folders that name
        // each other as parent are never placed, so they cannot keep it running.
        for (TransferElementInfo &element : *list) {
            const auto parent = pathTable->constFind(element.parentid);
            if (element.type != 0 || !element.path.isEmpty() || parent == pathTable->constEnd())
                continue;
            QString path;
            int failure = 0;
            if (!ChildPath(parent.value(), element.localname, &path, &failure))
                return failure;
            element.path = parent.value();
            pathTable->insert(element.fileid, path);
            placed = true;
        }
    }
    // qAsConst keeps the loop from detaching the shared list, which would copy it.
    for (const TransferElementInfo &element : qAsConst(*list)) {
        if (element.type == 0 && element.path.isEmpty()) {
            Logger::GetInstance()->Write(LOG_INFO, "parent path is still empty!!");
            return -1;
        }
    }
    return 1;
}

// Adds the file sizes to *total without resetting it: starting at 5, files of 10 and 20 bytes give
// 35. The caller must set the starting value. Folders are skipped, and the result is always 1.
int Requester::ArrangeDirs(QList<TransferElementInfo> *list, qint64 *total)
{
    Infor trace(LOG_DEBUG, TraceName("ArrangeDirs"));
    for (const TransferElementInfo &element : qAsConst(*list)) {
        if (element.type == 1)
            *total += element.filesize;
    }
    return 1;
}
