/*
 * Routes calls from the windows and the worker threads to the models that hold the data. Most
 * calls are plain forwards; for transfers, Store picks one of two like stores by direction. A few
 * add a step: SetUserInfo filters and then runs a hook, SetTaskStatus runs a hook first,
 * SetFileListRequest fills in the root folder, and LoadTransfer passes loaded rows on to the
 * upload bookkeeping. InitTransferData has to name the database files before LoadTransfer can read
 * them. Two calls in a row are not one atomic step, since nothing here holds a lock across them.
 */
#include "DataCenter.h"

#include "CFileSystemData.h"
#include "CFileSystemUIData.h"
#include "CLoginData.h"
#include "CTransferData.h"
#include "CTransferUIData.h"
#include "CUserAbnormalData.h"
#include "CUserData.h"
#include "LocalDiskTree.h"
#include "OssTokenCache.h"
#include "ResourceTables.h"
#include "RunValues.h"
#include "SettingManager.h"
#include "UploadBookkeeping.h"
#include "client/records/AbnormalInfo.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/records/TransferTaskEntry.h"
#include "client/records/UserInfo.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Built on first use, so it is ready however early the hook is installed. No mutex covers it,
// unlike the user-info hook, which is why it must be set before worker threads run and left alone
// afterwards.
std::function<void()> &TaskEndHook()
{
    static std::function<void()> hook;
    return hook;
}

// Installed on the GUI thread while worker threads may store records.
QMutex s_userInfoHookMutex;
std::function<void()> s_userInfoHook;

// Hands out a copy, so the caller runs the hook after the mutex is released. Run under the lock, a
// slow hook would hold up other threads, and one that installs a new hook would wait for itself.
std::function<void()> UserInfoHook()
{
    QMutexLocker lock(&s_userInfoHookMutex);
    return s_userInfoHook;
}
} // namespace

DataCenter *DataCenter::GetInstance()
{
    // A function-local static makes a first use from any thread safe as well.
    static DataCenter *instance = new DataCenter;
    // Only the pointer is static, so program exit does not destroy the object, and a thread still
    // running then does not find its models gone.
    return instance;
}

// Replaces the hook without a lock; an empty function switches it off, as SetTaskStatus tests it
// before the call.
void DataCenter::SetTaskEndHook(std::function<void()> hook)
{
    TaskEndHook() = std::move(hook);
}

// May be called while records are being stored: a thread that has already copied the old hook
// still runs it once more, so what the old hook captured must outlive that call.
void DataCenter::SetUserInfoHook(std::function<void()> hook)
{
    QMutexLocker lock(&s_userInfoHookMutex);
    s_userInfoHook = std::move(hook);
}

// The bookkeeping receives a raw pointer to the upload store, so m_uploadData has to be declared
// before m_upload in the class: members are built in order of declaration, whatever the order of
// this list, and destroyed in reverse, which ends the bookkeeping before its store.
DataCenter::DataCenter()
    : m_loginData(std::make_unique<CLoginData>())
    , m_userData(std::make_unique<CUserData>())
    , m_userAbnormalData(std::make_unique<CUserAbnormalData>())
    , m_fileSystemUIData(std::make_unique<CFileSystemUIData>())
    , m_fileSystemData(std::make_unique<CFileSystemData>())
    , m_downloadData(std::make_unique<CTransferData>())
    , m_uploadData(std::make_unique<CTransferData>())
    , m_transferUIData(std::make_unique<CTransferUIData>())
    , m_runValues(std::make_unique<RunValues>())
    , m_resources(std::make_unique<ResourceTables>())
    , m_localDisk(std::make_unique<LocalDiskTree>())
    , m_upload(std::make_unique<UploadBookkeeping>(m_uploadData.get()))
    , m_ossToken(std::make_unique<OssTokenCache>())
{}

// Defined here because the header only declares the model classes, and unique_ptr needs the
// complete types to delete them.
DataCenter::~DataCenter() = default;

// True gives the upload store, false the download store. The reference stays good as long as this
// object lives, since the two pointers are set only in the constructor.
CTransferData &DataCenter::Store(bool isUpload)
{
    return isUpload ? *m_uploadData : *m_downloadData;
}

void DataCenter::GetLoginInfo(LoginInfo *out)
{
    m_loginData->GetLoginInfo(out);
}

// Builds a fresh record, so the cookies passed in replace the stored set as a whole. To change
// single cookies use EditLoginCookies, which avoids a separate read and write that could lose
// another thread's change.
void DataCenter::SetLoginInfo(QMap<QString, QString> cookies, QString userId, int passwordReset)
{
    LoginInfo info;
    info.cookies = cookies;
    info.userId = userId;
    info.passwdReset = passwordReset;
    m_loginData->SetLoginInfo(info);
}

void DataCenter::EditLoginCookies(const std::function<bool(QMap<QString, QString> *)> &edit)
{
    m_loginData->EditCookies(edit);
}

void DataCenter::GetLogoutInfo(LogoutInfo *out)
{
    m_loginData->GetLogoutInfo(out);
}

void DataCenter::SetLogoutInfo(bool logout, QString reason)
{
    m_loginData->SetLogoutInfo(logout, reason);
}

void DataCenter::GetQrcodeInfo(QrcodeInfo *out)
{
    m_loginData->GetQrcodeInfo(out);
}

void DataCenter::SetQrcodeInfo(int state,
                               int status,
                               QString message,
                               QString uid,
                               int time,
                               QString sign,
                               QString qrcode,
                               QString bindCode,
                               QByteArray image)
{
    // Filled by position: the order must match the fields of QrcodeInfo. Several neighbours are
    // texts, so a swapped pair would still compile.
    m_loginData->SetQrcodeInfo({state, status, message, uid, time, sign, qrcode, bindCode, image});
}

// With separate calls for the status and the login, another thread could read a successful scan
// while the old cookies are still in place.
void DataCenter::SetQrcodeSignIn(QrcodeInfo qrcode, LoginInfo login)
{
    m_loginData->SetQrcodeSignIn(qrcode, login);
}

// The copy can come back with an empty key although the other fields are filled, once the stored
// key is too old; callers have to check the key on its own.
void DataCenter::GetUserInfo(UserInfo *out)
{
    m_userData->GetUserInfo(out);
}

void DataCenter::SetUserInfo(UserInfo info, bool updateKey, bool force)
{
    // A record without a user name is dropped silently, and the hook does not run; force lets one
    // through, for instance to blank the stored record.
    if (info.userName.isEmpty() && !force)
        return;
    m_userData->SetUserInfo(info, updateKey);
    // Runs after the record is stored and with no lock held here, so the hook may call GetUserInfo
    // and sees the new values. It runs on the caller's thread, so a hook that touches widgets must
    // pass the work to the GUI thread itself.
    if (const std::function<void()> hook = UserInfoHook())
        hook();
}

void DataCenter::GetAbnormalInfo(AbnormalInfo *out)
{
    m_userAbnormalData->GetAbnormalInfo(out);
}

void DataCenter::SetAbnormalInfo(bool abnormal, QString url)
{
    m_userAbnormalData->SetAbnormalInfo(abnormal, url);
}

// Read this before the request is sent and give it to SetAbnormalUnlessClearedSince with the
// answer. If the count was 3 and a clear makes it 4 meanwhile, the late refusal is ignored.
quint64 DataCenter::AbnormalClears()
{
    return m_userAbnormalData->Clears();
}

void DataCenter::SetAbnormalUnlessClearedSince(quint64 clears, QString url)
{
    m_userAbnormalData->SetAbnormalUnlessClearedSince(clears, url);
}

void DataCenter::GetFileListRequest(FileListRequest *out)
{
    m_fileSystemUIData->GetRequest(out);
}

void DataCenter::SetFileListRequest(
    QString cid, int page, QString scopeId, QString key, int filterType, int viewMode)
{
    if (cid.isEmpty())
        cid = QStringLiteral("0");
    // Also filled by position, in the order of the fields of FileListRequest.
    m_fileSystemUIData->SetRequest({cid, page, scopeId, key, filterType, viewMode});
}

int DataCenter::GetDirNode(QString cid, CDirNode *out)
{
    return m_fileSystemData->GetDirNode(cid, out);
}

int DataCenter::GetDirPageState(QString cid, int page, CDirNode *out)
{
    return m_fileSystemData->GetPageFolders(cid, page, out);
}

int DataCenter::GetDirChildCount(QString cid)
{
    return m_fileSystemData->GetFirstUnloadedPage(cid);
}

bool DataCenter::IsDirNodeExist(QString cid)
{
    return m_fileSystemData->HasDirNode(cid);
}

bool DataCenter::IsDirPageLoaded(QString cid, int page)
{
    return m_fileSystemData->IsPageLoaded(cid, page);
}

// Stores the node with no check against drops; a page that comes from a request belongs in
// SetLoadedDirNode.
int DataCenter::SetDirNode(CDirNode node)
{
    return m_fileSystemData->SetDirNode(node);
}

// Take the count before the request goes out, not when the answer arrives, or a drop made in
// between goes unnoticed by SetLoadedDirNode.
quint64 DataCenter::DirNodeDropCount()
{
    return m_fileSystemData->DropCount();
}

int DataCenter::SetLoadedDirNode(CDirNode node, quint64 dropCountAtRequest)
{
    return m_fileSystemData->SetLoadedDirNode(node, dropCountAtRequest);
}

int DataCenter::RemoveDirNode(QString cid)
{
    return m_fileSystemData->RemoveDirNode(cid);
}

void DataCenter::ClearDirNodes()
{
    m_fileSystemData->ClearDirNodes();
}

// The special folder is the one the file-system model keeps as its cloud-download folder.
void DataCenter::GetSpecialDirId(QString *out)
{
    *out = m_fileSystemData->GetCloudDownloadDirId();
}

void DataCenter::SetSpecialDirId(QString id)
{
    m_fileSystemData->SetCloudDownloadDirId(id);
}

void DataCenter::PushTransferOperate(TransferOperateInfo op)
{
    m_transferUIData->PushOperate(op);
}

void DataCenter::PopTransferOperate(TransferOperateInfo *io)
{
    m_transferUIData->PopOperate(io);
}

int DataCenter::GetAskedTransferOperate(int direction, QString taskId)
{
    return m_transferUIData->AskedOperate(direction, taskId);
}

// Gives each store its direction number, 0 for downloads and 1 for uploads, and its own file: a
// user path of "/u" leads to "/u/download.db" and "/u/upload.db". The user path must be settled
// before this call. The result is 0 in every case and says nothing about the files.
int DataCenter::InitTransferData()
{
    const QString userPath = SettingManager::GetInstance()->GetUserPath();
    m_downloadData->Init(0, userPath + QStringLiteral("/download.db"));
    m_uploadData->Init(1, userPath + QStringLiteral("/upload.db"));
    return 0;
}

QString DataCenter::GetTransferStorePath(bool isUpload)
{
    return Store(isUpload).GetDatabasePath();
}

bool DataCenter::IsTransferLoaded(bool isUpload)
{
    return Store(isUpload).IsLoaded();
}

bool DataCenter::IsTransferUnreadable(bool isUpload)
{
    return Store(isUpload).IsUnreadable();
}

bool DataCenter::LoadTransfer(bool isUpload)
{
    // Runs under the store's mutex, before the store counts as loaded: the
    // only place where a store's mutex is held while a map lock is taken.
    return Store(isUpload).Load(
        [this](QMap<QString, QPair<QString, QString>> targets, QMap<QString, QString> md5s) {
            // These loaders take their locks while the store's mutex is held. Code that holds one
            // of those locks must therefore not call into the store, or two threads could wait for
            // each other for good.
            m_upload->LoadTaskTargets(targets);
            m_upload->LoadTaskMd5s(md5s);
        });
}

int DataCenter::GetTaskCount(bool isUpload)
{
    return Store(isUpload).GetTaskCount();
}

// Asks the store for its active tasks only, where GetTaskCount asks for the plain count.
int DataCenter::CountTasks(bool isUpload)
{
    return Store(isUpload).GetActiveTaskCount();
}

void DataCenter::GetAllTasks(bool isUpload, QList<TransferFileInfo> *out)
{
    Store(isUpload).GetTaskList(out);
}

void DataCenter::GetTaskEntries(bool isUpload, QList<TransferTaskEntry> *out)
{
    Store(isUpload).GetTaskEntries(out);
}

bool DataCenter::GetTaskInfo(bool isUpload, QString taskId, TransferFileInfo *out)
{
    return Store(isUpload).GetTask(taskId, out);
}

bool DataCenter::SaveTaskInfo(bool isUpload, QString taskId, TransferFileInfo task)
{
    return Store(isUpload).UpdateTask(taskId, task);
}

bool DataCenter::FindSameTask(bool isUpload, TransferFileInfo task, QString *taskId)
{
    return Store(isUpload).FindSameTask(task, taskId);
}

void DataCenter::GetTaskStatus(bool isUpload, QString taskId, int *status)
{
    Store(isUpload).GetTaskStatus(taskId, status);
}

void DataCenter::SetTaskStatus(bool isUpload, QString taskId, int status)
{
    // The hook runs before the new status is stored, so a hook that reads this task still finds
    // the old one. Nothing compares old and new status: setting 8 twice runs the hook twice.
    if (TransferLifecycle::IsTaskFinished(status) && TaskEndHook())
        TaskEndHook()();
    Store(isUpload).SetTaskStatus(taskId, status);
}

// Does not run the task-end hook; only SetTaskStatus does.
void DataCenter::SetTaskError(bool isUpload, QString taskId, int error)
{
    Store(isUpload).SetTaskError(taskId, error);
}

bool DataCenter::GetTaskTypeAndExtra(bool isUpload, QString taskId, int *type, QString *extra)
{
    return Store(isUpload).GetTaskTypeAndExtra(taskId, type, extra);
}

void DataCenter::SetTaskExtra(bool isUpload, QString taskId, QString extra)
{
    Store(isUpload).SetTaskExtra(taskId, extra);
}

void DataCenter::GetTaskSize(
    bool isUpload, QString taskId, int *subfiles, int *subdirs, qint64 *filesize)
{
    Store(isUpload).GetTaskSize(taskId, subfiles, subdirs, filesize);
}

void DataCenter::SetTaskSize(
    bool isUpload, QString taskId, int subfiles, int subdirs, qint64 filesize)
{
    Store(isUpload).SetTaskSize(taskId, subfiles, subdirs, filesize);
}

// The store knows this value as the directory progress; the sub-percent below is its check
// progress. Keep the two pairs apart when tracing a value into the store.
int DataCenter::GetTaskPercent(bool isUpload, QString taskId)
{
    return Store(isUpload).GetTaskDirProgress(taskId);
}

void DataCenter::SetTaskPercent(bool isUpload, QString taskId, int percent)
{
    Store(isUpload).SetTaskDirProgress(taskId, percent);
}

int DataCenter::GetTaskSubPercent(bool isUpload, QString taskId)
{
    return Store(isUpload).GetTaskCheckProgress(taskId);
}

void DataCenter::SetTaskSubPercent(bool isUpload, QString taskId, int percent)
{
    Store(isUpload).SetTaskCheckProgress(taskId, percent);
}

// Takes no direction, because it goes to the upload store alone.
void DataCenter::SetTaskSha1(QString taskId, QString sha1)
{
    m_uploadData->SetTaskSha1(taskId, sha1);
}

float DataCenter::GetTotalSpeed(bool isUpload)
{
    return Store(isUpload).GetTotalSpeed();
}

qint64 DataCenter::SampleTaskProgress(bool isUpload,
                                      QString taskId,
                                      qint64 *lastTimeMs,
                                      qint64 *lastLoaded)
{
    return Store(isUpload).UpdateTaskSpeed(taskId, lastTimeMs, lastLoaded);
}

void DataCenter::RestoreTaskState(bool isUpload, QString taskId)
{
    Store(isUpload).ResumeTask(taskId);
}

// Despite the name no pattern is passed in: the store returns the ids of its preview tasks.
int DataCenter::GetTaskIdsMatching(bool isUpload, QStringList *ids)
{
    return Store(isUpload).GetPreviewTaskIds(ids);
}

bool DataCenter::RemoveTasksFromDB(bool isUpload, QStringList taskIds, bool keepTask)
{
    return Store(isUpload).RemoveTask(taskIds, keepTask);
}

// First step of a confirmed removal. For downloads, the entries put into toLook are then completed
// by ReadForRemovalLook, and what the look finds is kept with StoreRemovalLook, so that
// GetRemovalItems can return it later. Without toLook the removal is recorded and no look is
// prepared.
bool DataCenter::RecordTransferRemoval(bool isUpload,
                                       QStringList taskIds,
                                       bool deleteLocal,
                                       QList<RemovalToLook> *toLook)
{
    return Store(isUpload).RecordRemoval(taskIds, deleteLocal, toLook);
}

// This and the other calls about local items use the download store in every case, so an upload's
// task id must not be passed to them.
bool DataCenter::ReadForRemovalLook(RemovalToLook *look)
{
    return Store(false).ReadForLook(look);
}

bool DataCenter::StoreRemovalLook(QString taskId, QList<LocalItem> items)
{
    return Store(false).StoreRemovalLook(taskId, items);
}

QMap<QString, bool> DataCenter::GetRecordedRemovals(bool isUpload)
{
    return Store(isUpload).RecordedRemovals();
}

// A false result and a true one with an empty list differ: the first means that no look was made,
// the second that it found nothing of the task's own.
bool DataCenter::GetRemovalItems(QString taskId, QList<LocalItem> *items)
{
    return Store(false).RemovalItems(taskId, items);
}

bool DataCenter::RecordWrittenItem(QString taskId, LocalItem item)
{
    return Store(false).RecordWritten(taskId, item);
}

bool DataCenter::GetWrittenItems(QString taskId, QList<LocalItem> *items)
{
    return Store(false).WrittenItems(taskId, items);
}

bool DataCenter::SaveRunningBlocks(bool isUpload, bool checkpoint)
{
    return Store(isUpload).SaveRunningTasks(checkpoint);
}

// Reading uses the value up, so the one caller that takes it has to report it; a second call gets
// an empty text.
QString DataCenter::TakeTransferSetAside(bool isUpload)
{
    return Store(isUpload).TakeSetAside();
}

QMap<QString, MovedJournal> DataCenter::TakeTransferMovedFolders(bool isUpload)
{
    return Store(isUpload).TakeMovedFolders();
}

bool DataCenter::TakeTransferSpaceNotice(bool isUpload)
{
    return Store(isUpload).TakeSpaceNotice();
}

// One wake serves both stores, as it is kept by the class and not by a store; installing another
// replaces it for downloads and uploads alike.
void DataCenter::SetTransferRewriteWake(std::function<void()> wake)
{
    CTransferData::SetRewriteWake(std::move(wake));
}

StoreLoadFailure DataCenter::GetTransferLoadFailure(bool isUpload)
{
    return Store(isUpload).LoadFailure();
}

StoreWriteFailure DataCenter::GetTransferWriteFailure(bool isUpload)
{
    return Store(isUpload).WriteFailure();
}

bool DataCenter::TakeTransferWriteNotice(bool isUpload)
{
    return Store(isUpload).TakeWriteNotice();
}

int DataCenter::GetPendingElementCount(bool isUpload, QString taskId)
{
    return Store(isUpload).GetPendingElementCount(taskId);
}

int DataCenter::GetFinishedElementCount(bool isUpload, QString taskId)
{
    return Store(isUpload).GetFinishedElementCount(taskId);
}

// Looks the element up by the id of a block. FindElementInfo starts from a task id and an element
// to compare with instead, for callers that have no block id.
int DataCenter::GetElementInfo(bool isUpload, QString blockId, TransferElementInfo *out)
{
    return Store(isUpload).GetElement(blockId, out);
}

int DataCenter::SaveElementInfo(bool isUpload, QString blockId, TransferElementInfo element)
{
    return Store(isUpload).UpdateElement(blockId, element);
}

int DataCenter::FindElementInfo(bool isUpload,
                                QString taskId,
                                TransferElementInfo element,
                                TransferElementInfo *out)
{
    return Store(isUpload).FindElement(taskId, element, out);
}

int DataCenter::SetElementInfo(bool isUpload, QString taskId, TransferElementInfo element)
{
    return Store(isUpload).SetElement(taskId, element);
}

bool DataCenter::IsElementFinished(bool isUpload, QString taskId, TransferElementInfo element)
{
    return Store(isUpload).IsElementFinished(taskId, element);
}

// An element enters the pending list here and leaves it through SetElementFinished,
// SetElementFailed or DropPendingElement; the first two report an end, which CollectEndedElements
// gathers into separate lists.
void DataCenter::AddPendingElement(bool isUpload, QString taskId, TransferElementInfo element)
{
    Store(isUpload).AddPendingElement(taskId, element);
}

void DataCenter::DropPendingElement(bool isUpload, QString taskId, TransferElementInfo element)
{
    Store(isUpload).DropPendingElement(taskId, element);
}

void DataCenter::SetElementFinished(bool isUpload, QString taskId, TransferElementInfo element)
{
    Store(isUpload).FinishElement(taskId, element);
}

void DataCenter::SetElementFailed(bool isUpload, QString taskId, TransferElementInfo element)
{
    Store(isUpload).FailElement(taskId, element);
}

qint64 DataCenter::CollectEndedElements(bool isUpload,
                                        QString taskId,
                                        QList<TransferElementInfo> *finished,
                                        QList<TransferElementInfo> *failed,
                                        qint64 *total)
{
    return Store(isUpload).CollectEndedElements(taskId, finished, failed, total);
}

void DataCenter::ClearDownloadUrls(bool isUpload)
{
    Store(isUpload).ClearDownloadUrls();
}

// Passes the element by pointer so that the store can change its local name in place; the caller
// must go on with the changed element. Only downloads need this, as they create local files.
void DataCenter::CheckDownloadSameFile(QString taskId, TransferElementInfo *element)
{
    m_downloadData->MakeUniqueLocalName(taskId, element);
}

void DataCenter::GetBlockInfo(bool isUpload, QString blockId, TransferBlockInfo *out)
{
    Store(isUpload).GetBlock(blockId, out);
}

int DataCenter::GetBlockTaskId(bool isUpload, QString blockId, QString *taskId)
{
    return Store(isUpload).GetBlockTaskId(blockId, taskId);
}

void DataCenter::GetTaskBlocks(bool isUpload, QString taskId, QList<TransferBlockInfo> *out)
{
    Store(isUpload).GetTaskBlocks(taskId, out);
}

void DataCenter::GetElementBlocks(bool isUpload,
                                  QString taskId,
                                  TransferElementInfo element,
                                  QList<TransferBlockInfo> *out)
{
    Store(isUpload).GetElementBlocks(taskId, element, out);
}

int DataCenter::GetPartNumberBase(
    bool isUpload, QString taskId, TransferElementInfo element, int blockNo, qint64 segsize)
{
    return Store(isUpload).GetPartNumberBase(taskId, element, blockNo, segsize);
}

void DataCenter::UpdateBlockInfo(bool isUpload, QString blockId, TransferBlockInfo block)
{
    Store(isUpload).UpdateBlock(blockId, block);
}

void DataCenter::SetElementLocalName(bool isUpload, QString taskId, TransferElementInfo element)
{
    Store(isUpload).SetElementLocalName(taskId, element);
}

// Swaps the blocks of one element for the given list and leaves the choice of the new blocks to
// the caller; ResetTaskBlocks works on a whole task and takes no list.
void DataCenter::ResetElementBlocks(bool isUpload,
                                    QString taskId,
                                    TransferElementInfo element,
                                    QList<TransferBlockInfo> blocks)
{
    Store(isUpload).ReplaceElementBlocks(taskId, element, blocks);
}

// Acts on the task's blocks only; the task itself goes through RemoveTasksFromDB.
void DataCenter::RemoveTaskBlocksFromDB(bool isUpload, QString taskId)
{
    Store(isUpload).RemoveBlocks(taskId);
}

void DataCenter::ResetTaskBlocks(bool isUpload, QString taskId)
{
    Store(isUpload).ResetTaskBlocks(taskId);
}
