#pragma once

#include "client/browser/CFileSystemData.h"
#include "client/browser/CFileSystemUIData.h"
#include "client/login/CLoginData.h"
#include "client/login/CUserAbnormalData.h"
#include "client/login/CUserData.h"
#include "client/transfer/CTransferData.h"
#include "client/transferui/CTransferUIData.h"

// Where worker threads and the GUI meet: owns every model of the client and
// copies values in and out of them. Each model guards itself; the forwarders
// take no lock of their own.
class DataCenter
{
public:
    // Created on first use; the first call happens on the GUI thread at start-up.
    static DataCenter *GetInstance();
    virtual ~DataCenter();

    // Login model.
    void GetLoginInfo(LoginInfo *out);
    void SetLoginInfo(QMap<QString, QString> cookies, QString userId, int passwordReset);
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

    // User models.
    void GetUserInfo(UserInfo *out);
    void SetUserInfo(UserInfo info, bool updateKey, bool force);
    void GetAbnormalInfo(AbnormalInfo *out);
    void SetAbnormalInfo(bool abnormal, QString url);

    // File-system UI model.
    void GetFileListRequest(FileListRequest *out);
    void SetFileListRequest(QString cid,
                            int page,
                            QString scopeId,
                            QString key,
                            int filterType,
                            int extra);

    // File-system model.
    int GetDirNode(QString cid, CDirNode *out);
    int GetDirPageState(QString cid, int page, CDirNode *out);
    int GetDirChildCount(QString cid);
    bool IsDirNodeExist(QString cid);
    bool IsDirPageLoaded(QString cid, int page);
    int SetDirNode(CDirNode node);
    int RemoveDirNode(QString cid);
    void ClearDirNodes();
    void GetSpecialDirId(QString *out);
    void SetSpecialDirId(QString id);

    // Transfer-UI model.
    void PushTransferOperate(TransferOperateInfo op);
    void PopTransferOperate(TransferOperateInfo *io);

    // Transfer stores: isUpload false selects downloads, true uploads.
    int InitTransferData();
    bool IsTransferLoaded(bool isUpload);
    void LoadTransfer(bool isUpload);
    int GetTaskCount(bool isUpload);
    int CountTasks(bool isUpload);
    void GetAllTasks(bool isUpload, QList<TransferFileInfo> *out);
    bool GetTaskInfo(bool isUpload, QString taskId, TransferFileInfo *out);
    bool SaveTaskInfo(bool isUpload, QString taskId, TransferFileInfo task);
    bool FindSameTask(bool isUpload, TransferFileInfo task, QString *taskId);
    void GetTaskStatus(bool isUpload, QString taskId, int *status);
    void SetTaskStatus(bool isUpload, QString taskId, int status);
    void SetTaskError(bool isUpload, QString taskId, int error);
    bool GetTaskTypeAndExtra(bool isUpload, QString taskId, int *type, QString *extra);
    void SetTaskExtra(bool isUpload, QString taskId, QString extra);
    void GetTaskSize(bool isUpload, QString taskId, int *subfiles, int *count, qint64 *filesize);
    void SetTaskSize(bool isUpload, QString taskId, int subfiles, int count, qint64 filesize);
    int GetTaskPercent(bool isUpload, QString taskId);
    void SetTaskPercent(bool isUpload, QString taskId, int percent);
    int GetTaskSubPercent(bool isUpload, QString taskId);
    void SetTaskSubPercent(bool isUpload, QString taskId, int percent);
    void SetTaskSha1(QString taskId, QString sha1);
    float GetTotalSpeed(bool isUpload);
    qint64 SampleTaskProgress(bool isUpload, QString taskId, qint64 *lastTimeMs, qint64 *lastLoaded);
    void RestoreTaskState(bool isUpload, QString taskId);
    void GetTaskIdsMatching(bool isUpload, QStringList *ids);
    bool RemoveTasksFromDB(bool isUpload, QStringList taskIds, bool elementsOnly);
    int SaveRunningBlocks(bool isUpload);
    int GetPendingElementCount(bool isUpload, QString taskId);
    int GetFinishedElementCount(bool isUpload, QString taskId);
    int GetElementInfo(bool isUpload, QString blockId, TransferElementInfo *out);
    int FindElementInfo(bool isUpload, QString taskId, TransferElementInfo *element);
    int SetElementInfo(bool isUpload, QString taskId, TransferElementInfo element);
    int SaveElementInfo(bool isUpload, QString blockId, TransferElementInfo element);
    void AddPendingElement(bool isUpload, QString taskId, TransferElementInfo element);
    void SetElementFinished(bool isUpload, QString taskId, TransferElementInfo element);
    void SetElementFailed(bool isUpload, QString taskId, TransferElementInfo element);
    bool UpdatePendingElement(bool isUpload, QString taskId, TransferElementInfo element);
    qint64 GetPendingElements(bool isUpload,
                              QString taskId,
                              QList<TransferElementInfo> *finished,
                              QList<TransferElementInfo> *failed,
                              qint64 *endedBytes);
    void ClearElementNotes(bool isUpload);
    void CheckDownloadSameFile(QString taskId, TransferElementInfo *element);
    void GetBlockInfo(bool isUpload, QString blockId, TransferBlockInfo *out);
    void UpdateBlockInfo(bool isUpload, QString blockId, TransferBlockInfo block);
    void GetTaskBlocks(bool isUpload, QString taskId, QList<TransferBlockInfo> *out);
    void UpdateElementInfo(bool isUpload,
                           QString taskId,
                           TransferElementInfo element,
                           QList<TransferBlockInfo> *out);
    int UpdateElementProgress(bool isUpload,
                              QString taskId,
                              TransferElementInfo element,
                              int blockNo,
                              qint64 segmentSize);
    int GetBlockTaskId(bool isUpload, QString blockId, QString *taskId);
    void ResetTaskBlocks(bool isUpload, QString taskId);
    void ResetElementBlocks(bool isUpload,
                            QString taskId,
                            TransferElementInfo element,
                            QList<TransferBlockInfo> blocks);
    void RemoveTaskBlocksFromDB(bool isUpload, QString taskId);

private:
    DataCenter();
    CTransferData &Store(bool isUpload) { return isUpload ? m_uploadData : m_downloadData; }

    CLoginData m_loginData;
    CUserData m_userData;
    CUserAbnormalData m_userAbnormalData;
    CFileSystemUIData m_fileSystemUIData;
    CFileSystemData m_fileSystemData;
    CTransferData m_downloadData;
    CTransferData m_uploadData;
    CTransferUIData m_transferUIData;
};
