#pragma once

#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

class QPixmap;

// The records it passes; each file that uses one includes it.
struct AbnormalInfo;
class CDirNode;
struct FileListRequest;
struct LabelInfo;
struct LocalItem;
struct LoginInfo;
struct LogoutInfo;
struct MovedJournal;
struct OssCredentials;
struct RemovalToLook;
struct QrcodeInfo;
struct ShortcutInfo;
struct StoreLoadFailure;
struct StoreWriteFailure;
struct TransferBlockInfo;
struct TransferElementInfo;
struct TransferFileInfo;
struct TransferOperateInfo;
struct TransferTaskEntry;
struct UserInfo;

class CFileSystemData;
class CFileSystemUIData;
class CLoginData;
class CTransferData;
class CTransferUIData;
class CUserAbnormalData;
class CUserData;
class LocalDiskTree;
class OssTokenCache;
class ResourceTables;
class RunValues;
class ShareDetailInfo;
class UploadBookkeeping;

// Where worker threads and the GUI meet: owns every model of the client and
// copies values in and out of them. Each model guards itself; the forwarders
// take no lock of their own. Its own state lives in member classes, each with
// its own guards: tables (ResourceTables; the images are the widget toolkit's,
// see GetPixmap), upload bookkeeping (UploadBookkeeping), the local-disk
// listing of the upload picker (LocalDiskTree), object-storage credentials
// (OssTokenCache) and per-run values (RunValues).
class DataCenter
{
public:
    // Created on first use; the first call happens on the GUI thread at start-up.
    static DataCenter *GetInstance();
    virtual ~DataCenter();

    // Run when a task reaches an end status (8 or 16). The shell installs its
    // shutdown manager here at start-up, before any worker thread runs.
    static void SetTaskEndHook(std::function<void()> hook);
    // Run, on the storing thread, each time a user record was stored. The
    // shell installs its top bar's refresh here.
    static void SetUserInfoHook(std::function<void()> hook);

    // Login model.
    void GetLoginInfo(LoginInfo *out);
    void SetLoginInfo(QMap<QString, QString> cookies, QString userId, int passwordReset);
    void EditLoginCookies(const std::function<bool(QMap<QString, QString> *cookies)> &edit);
    void GetLogoutInfo(LogoutInfo *out);
    void SetLogoutInfo(bool logout, QString reason);
    void GetQrcodeInfo(QrcodeInfo *out);
    void SetQrcodeInfo(int state,
                       int status,
                       QString message,
                       QString uid,
                       int time,
                       QString sign,
                       QString qrcode,
                       QString bindCode,
                       QByteArray image);
    // The QR-code thread's success: status and login record in one step.
    void SetQrcodeSignIn(QrcodeInfo qrcode, LoginInfo login);

    // User models.
    void GetUserInfo(UserInfo *out);
    void SetUserInfo(UserInfo info, bool updateKey, bool force);
    void GetAbnormalInfo(AbnormalInfo *out);
    void SetAbnormalInfo(bool abnormal, QString url);
    // For a request's refusal: see CUserAbnormalData.
    quint64 AbnormalClears();
    void SetAbnormalUnlessClearedSince(quint64 clears, QString url);

    // File-system UI model: the page the views want next; an empty cid is the root.
    void GetFileListRequest(FileListRequest *out);
    void SetFileListRequest(
        QString cid, int page, QString scopeId, QString key, int filterType, int viewMode);

    // File-system model (CFileSystemData). GetDirPageState gives the folders
    // listed on a page, GetDirChildCount the first page not loaded yet.
    int GetDirNode(QString cid, CDirNode *out);
    int GetDirPageState(QString cid, int page, CDirNode *out);
    int GetDirChildCount(QString cid);
    bool IsDirNodeExist(QString cid);
    bool IsDirPageLoaded(QString cid, int page);
    int SetDirNode(CDirNode node);
    // A loaded page that a drop of its folder after the count made stale is
    // left out (0).
    quint64 DirNodeDropCount();
    int SetLoadedDirNode(CDirNode node, quint64 dropCountAtRequest);
    int RemoveDirNode(QString cid);
    void ClearDirNodes();
    void GetSpecialDirId(QString *out);
    void SetSpecialDirId(QString id);

    // Transfer-UI model.
    void PushTransferOperate(TransferOperateInfo op);
    void PopTransferOperate(TransferOperateInfo *io);
    // OPERATE_STOP or OPERATE_READY when the user's last one for the task
    // has not been applied yet, else 0.
    int GetAskedTransferOperate(int direction, QString taskId);

    // Transfer stores: isUpload false selects downloads, true uploads.
    int InitTransferData();
    // The store's database file; its journal files take its name and a suffix.
    QString GetTransferStorePath(bool isUpload);
    bool IsTransferLoaded(bool isUpload);
    // The store's last load failed on a file that was kept as it is.
    bool IsTransferUnreadable(bool isUpload);
    // Hands the upload rows of the md5 and target tables to the bookkeeping.
    bool LoadTransfer(bool isUpload);
    int GetTaskCount(bool isUpload);
    int CountTasks(bool isUpload);
    void GetAllTasks(bool isUpload, QList<TransferFileInfo> *out);
    // Light copies of every task, for the lists.
    void GetTaskEntries(bool isUpload, QList<TransferTaskEntry> *out);
    bool GetTaskInfo(bool isUpload, QString taskId, TransferFileInfo *out);
    bool SaveTaskInfo(bool isUpload, QString taskId, TransferFileInfo task);
    bool FindSameTask(bool isUpload, TransferFileInfo task, QString *taskId);
    void GetTaskStatus(bool isUpload, QString taskId, int *status);
    // An end status (8 or 16) runs the task-end hook first.
    void SetTaskStatus(bool isUpload, QString taskId, int status);
    void SetTaskError(bool isUpload, QString taskId, int error);
    bool GetTaskTypeAndExtra(bool isUpload, QString taskId, int *type, QString *extra);
    void SetTaskExtra(bool isUpload, QString taskId, QString extra);
    void GetTaskSize(bool isUpload, QString taskId, int *subfiles, int *subdirs, qint64 *filesize);
    void SetTaskSize(bool isUpload, QString taskId, int subfiles, int subdirs, qint64 filesize);
    int GetTaskPercent(bool isUpload, QString taskId);
    void SetTaskPercent(bool isUpload, QString taskId, int percent);
    int GetTaskSubPercent(bool isUpload, QString taskId);
    void SetTaskSubPercent(bool isUpload, QString taskId, int percent);
    void SetTaskSha1(QString taskId, QString sha1);
    float GetTotalSpeed(bool isUpload);
    qint64
    SampleTaskProgress(bool isUpload, QString taskId, qint64 *lastTimeMs, qint64 *lastLoaded);
    void RestoreTaskState(bool isUpload, QString taskId);
    int GetTaskIdsMatching(bool isUpload, QStringList *ids);
    bool RemoveTasksFromDB(bool isUpload, QStringList taskIds, bool keepTask);
    // A removal the user confirmed, kept in the store until the task's rows
    // go; false when it did not reach the file within the store's short
    // bound for it. With toLook, the downloads whose local files the look
    // is to see; ReadForRemovalLook reads the rest of what it needs.
    bool RecordTransferRemoval(bool isUpload,
                               QStringList taskIds,
                               bool deleteLocal,
                               QList<RemovalToLook> *toLook = nullptr);
    // Off the window's thread: a download's blocks and written items for the
    // look; false when the items could not be read.
    bool ReadForRemovalLook(RemovalToLook *look);
    // What a download's removal looked and found its own, stored with it.
    bool StoreRemovalLook(QString taskId, QList<LocalItem> items);
    // The recorded removals of stored tasks: task id to "delete local files".
    QMap<QString, bool> GetRecordedRemovals(bool isUpload);
    // The local items a download's removal found its own when confirmed;
    // false when it never looked.
    bool GetRemovalItems(QString taskId, QList<LocalItem> *items);
    // The local items a download wrote, each as it stood then.
    bool RecordWrittenItem(QString taskId, LocalItem item);
    bool GetWrittenItems(QString taskId, QList<LocalItem> *items);
    // checkpoint: the exit's save, after which the log holds nothing.
    bool SaveRunningBlocks(bool isUpload, bool checkpoint = false);
    // Where the load kept that direction's damaged store, once; then empty.
    QString TakeTransferSetAside(bool isUpload);
    // What the load moved out of the store's journal files' places (folders,
    // links), by old path, once; then empty.
    QMap<QString, MovedJournal> TakeTransferMovedFolders(bool isUpload);
    // Whether the user is still to be told that the store's writes fail for
    // space: once a run. Takes no lock.
    bool TakeTransferSpaceNotice(bool isUpload);
    // Run when a store can be written again after a failure for space, on
    // the writing thread: the saver that installs it writes the store whole.
    static void SetTransferRewriteWake(std::function<void()> wake);
    // Why the store's last load failed; kind None after a good one.
    StoreLoadFailure GetTransferLoadFailure(bool isUpload);
    // Why the loaded store's writes do not reach its file; kind None while
    // they go in. Takes no store lock.
    StoreWriteFailure GetTransferWriteFailure(bool isUpload);
    // Whether the user is still to be told of that failure: once until it
    // ends. Takes no lock.
    bool TakeTransferWriteNotice(bool isUpload);
    int GetPendingElementCount(bool isUpload, QString taskId);
    int GetFinishedElementCount(bool isUpload, QString taskId);
    int GetElementInfo(bool isUpload, QString blockId, TransferElementInfo *out);
    int SaveElementInfo(bool isUpload, QString blockId, TransferElementInfo element);
    int FindElementInfo(bool isUpload,
                        QString taskId,
                        TransferElementInfo element,
                        TransferElementInfo *out);
    int SetElementInfo(bool isUpload, QString taskId, TransferElementInfo element);
    bool IsElementFinished(bool isUpload, QString taskId, TransferElementInfo element);
    void AddPendingElement(bool isUpload, QString taskId, TransferElementInfo element);
    // Takes the element out of the pending list, into no other.
    void DropPendingElement(bool isUpload, QString taskId, TransferElementInfo element);
    void SetElementFinished(bool isUpload, QString taskId, TransferElementInfo element);
    void SetElementFailed(bool isUpload, QString taskId, TransferElementInfo element);
    qint64 CollectEndedElements(bool isUpload,
                                QString taskId,
                                QList<TransferElementInfo> *finished,
                                QList<TransferElementInfo> *failed,
                                qint64 *total);
    void ClearDownloadUrls(bool isUpload);
    void CheckDownloadSameFile(QString taskId, TransferElementInfo *element);
    void SetElementLocalName(bool isUpload, QString taskId, TransferElementInfo element);
    void GetBlockInfo(bool isUpload, QString blockId, TransferBlockInfo *out);
    int GetBlockTaskId(bool isUpload, QString blockId, QString *taskId);
    void GetTaskBlocks(bool isUpload, QString taskId, QList<TransferBlockInfo> *out);
    void GetElementBlocks(bool isUpload,
                          QString taskId,
                          TransferElementInfo element,
                          QList<TransferBlockInfo> *out);
    int GetPartNumberBase(
        bool isUpload, QString taskId, TransferElementInfo element, int blockNo, qint64 segsize);
    void UpdateBlockInfo(bool isUpload, QString blockId, TransferBlockInfo block);
    void ResetElementBlocks(bool isUpload,
                            QString taskId,
                            TransferElementInfo element,
                            QList<TransferBlockInfo> blocks);
    void RemoveTaskBlocksFromDB(bool isUpload, QString taskId);
    void ResetTaskBlocks(bool isUpload, QString taskId);

    // Images, style sheets, file types, label colours and user agents. The
    // three image operations need Qt Gui: the widget toolkit defines them
    // (client/widgets/DataCenterPixmaps.cpp), so only what paints links them.
    void InitPixmaps();
    void LoadPixmaps(QString dir, int scale);
    // *out points into the image maps and stays valid for the whole run.
    void GetPixmap(QString name, QPixmap **out, bool larger);
    void GetHScrollBarStyle(QString *out);
    void GetVScrollBarStyle(QString *out);
    void GetMenuStyle(QString *out);
    bool IsCodeFile(QString ext);
    bool IsWordFile(QString ext);
    bool IsPptFile(QString ext);
    bool IsExcelFile(QString ext);
    bool IsTextFile(QString ext);
    bool IsDocumentFile(QString ext);
    bool IsImageSupported(QString ext);
    bool IsAudioSupported(QString ext);
    void InitLabelColors();
    QMap<QString, QString> GetLabelColorIcons();
    QMap<QString, QString> GetLabelIconColors();
    void GetLabelColorList(QMap<QString, int> *out);
    void GetLabelColorIndex(QMap<int, QString> *out);
    QString GetUserAgent();
    QString GetWebUserAgent();
    // The image name a file extension is shown with (a lower-case name).
    static QString FoldIconName(QString name);

    // Upload bookkeeping (UploadBookkeeping, whose header gives its lock order).
    QPair<QString, QString>
    LockUploadPath(QString taskId, QString path, QString *remaining, QString lockId);
    QPair<QString, QString> AwaitUploadPath(QString taskId,
                                            QString path,
                                            QString *remaining,
                                            QString lockId,
                                            int timeoutMs,
                                            std::function<bool()> stopRequested);
    void UnlockUploadPath(QString taskId, QString path, QString lockId);
    void ReleaseUploadClaims(QString lockId);
    void SaveTaskTarget(QString taskId, QString path, QStringList targets, QString lockId);
    void LoadTaskTargets(QMap<QString, QPair<QString, QString>> rows);
    void RemoveTaskTargets(QString taskId);
    QString GetTaskMd5(QString taskId, QString md5);
    void SaveTaskMd5(QString taskId, QString md5, QString sha1);
    void LoadTaskMd5s(QMap<QString, QString> rows);
    void RemoveTaskMd5(QString taskId);
    void AddUploadArg(QString path);
    // The member list itself, for the GUI thread.
    QStringList *GetUploadArgs();
    void ClearUploadArgs();
    void GetUploadLimits(qint64 *maxSize, int *maxCount);
    void SetUploadLimits(qint64 maxSize, int maxCount);
    void AddDownloadMapping(QString key, QString value);
    void GetDownloadMapping(QString key, QString *value);

    // Object-storage credentials (OssTokenCache). The fetch is the API
    // facade's exchange, installed at start-up.
    void SetOssTokenFetch(std::function<OssCredentials()> fetch);
    bool GetOssToken(QString *accessKeyId,
                     QString *accessKeySecret,
                     QString *endpoint,
                     QString *securityToken);

    // Local-disk tree of the upload picker; GUI thread only.
    QString GetLocalRootPath();
    void SetLocalRootPath(QString path);
    int GetLocalDirPage(QString path, int page, CDirNode *node);
    int FillLocalDirPage(QString path, int page, CDirNode *node, QStringList *entries);
    void ClearLocalDirCache();
    void LoadLocalDir(QList<QPair<QString, QString>> *crumbs);
    void ListLocalDir(QString path, QList<QPair<QString, QString>> *crumbs);

    // Resource samples of the transfer engine's monitor.
    int GetMemoryPercent();
    void SetMemoryPercent(int percent);
    qint64 GetAvailableMemory();
    void SetAvailableMemory(qint64 mib);
    qint64 GetModifiedMemory();
    void SetModifiedMemory(qint64 mib);
    void SetTotalMemory(qint64 mib);
    void AddDiskActiveSample(QString name, int activePercent);
    int GetDiskBusyCount(QString drive);

    // Run values.
    int GetNetError();
    void SetNetError(int code);
    bool IsNetErrorShown();
    void GetHiddenState(QString *token, int *state);
    void SetHiddenState(QString token, int state);
    bool IsVirtualMachine();
    void SetVirtualMachine(bool virtualMachine);
    int GetLinkTaskCount();
    void SetLinkTaskCount(int count);
    QString GetOpenAfterDownload();
    void SetOpenAfterDownload(QString taskId);
    // The member list itself, for the GUI thread.
    QList<ShortcutInfo> *GetShortcuts();
    void SetShortcuts(QList<ShortcutInfo> list);
    bool IsShortcut(QString id);
    void GetLabelList(QList<LabelInfo> *out);
    void SetLabelList(QList<LabelInfo> list);
    // Takes ownership for the rest of the run.
    void AppendSelection(ShareDetailInfo *record);

private:
    DataCenter();
    CTransferData &Store(bool isUpload);

    // In the order of construction; the bookkeeping writes its rows to the upload store.
    std::unique_ptr<CLoginData> m_loginData;
    std::unique_ptr<CUserData> m_userData;
    std::unique_ptr<CUserAbnormalData> m_userAbnormalData;
    std::unique_ptr<CFileSystemUIData> m_fileSystemUIData;
    std::unique_ptr<CFileSystemData> m_fileSystemData;
    std::unique_ptr<CTransferData> m_downloadData;
    std::unique_ptr<CTransferData> m_uploadData;
    std::unique_ptr<CTransferUIData> m_transferUIData;
    std::unique_ptr<RunValues> m_runValues;
    std::unique_ptr<ResourceTables> m_resources;
    std::unique_ptr<LocalDiskTree> m_localDisk;
    std::unique_ptr<UploadBookkeeping> m_upload;
    std::unique_ptr<OssTokenCache> m_ossToken;
};
