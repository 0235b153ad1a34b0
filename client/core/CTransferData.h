#pragma once

#include "UploadRowMirror.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"
#include "common/CData.h"

#include <QStringList>

// A transfer store (downloads or uploads) mirrored in its SQLite database.
// Until Load has completed every operation gives its neutral result.
class CTransferData : public CData, public UploadRowMirror
{
    Q_OBJECT
public:
    void Init(int direction, QString databasePath);
    void Load();
    bool IsLoaded();
    int GetDirection() const { return m_direction; }
    QString GetDatabasePath() const { return m_databasePath; }

    int GetTaskCount();
    int GetActiveTaskCount();
    void GetTaskList(QList<TransferFileInfo> *out);
    bool GetTask(QString taskId, TransferFileInfo *out);
    void GetTaskStatus(QString taskId, int *status);
    bool GetTaskTypeAndExtra(QString taskId, int *type, QString *extra);
    void GetTaskSize(QString taskId, int *subfiles, int *count, qint64 *filesize);
    int GetTaskDirProgress(QString taskId);
    int GetTaskCheckProgress(QString taskId);
    float GetTotalSpeed();
    void GetPreviewTaskIds(QStringList *ids);
    bool UpdateTask(QString taskId, TransferFileInfo task);
    void SetTaskStatus(QString taskId, int status);
    void SetTaskError(QString taskId, int error);
    void SetTaskSize(QString taskId, int subfiles, int count, qint64 filesize);
    void SetTaskExtra(QString taskId, QString extra);
    void SetTaskDirProgress(QString taskId, int percent);
    void SetTaskCheckProgress(QString taskId, int percent);
    void SetTaskSha1(QString taskId, QString sha1);
    bool FindFinishedTaskPath(TransferFileInfo task, QString *taskId);
    qint64 UpdateTaskSpeed(QString taskId, qint64 *lastTimeMs, qint64 *lastLoaded);
    void ResumeTask(QString taskId);
    bool RemoveTask(QStringList taskIds, bool elementsOnly);
    int SaveRunningTasks();

    int GetPendingElementCount(QString taskId);
    int GetFinishedElementCount(QString taskId);
    int GetElement(QString blockId, TransferElementInfo *out);
    int GetElementByPick(QString taskId, TransferElementInfo *element);
    int UpdateElementByPick(QString taskId, TransferElementInfo element);
    int UpdateElement(QString blockId, TransferElementInfo element);
    void AddPendingElement(QString taskId, TransferElementInfo element);
    void FinishElement(QString taskId, TransferElementInfo element);
    void ReplacePendingElement(QString taskId, TransferElementInfo element);
    bool IsElementFinished(QString taskId, TransferElementInfo element);
    void ResetElementTexts();
    qint64 CollectEndedElements(QString taskId,
                                QList<TransferElementInfo> *finished,
                                QList<TransferElementInfo> *failed,
                                qint64 *endedBytes);
    void MakeUniqueLocalName(QString taskId, TransferElementInfo *element);

    void GetBlock(QString blockId, TransferBlockInfo *out);
    void UpdateBlock(QString blockId, TransferBlockInfo block);
    void GetTaskBlocks(QString taskId, QList<TransferBlockInfo> *out);
    void
    GetElementBlocks(QString taskId, TransferElementInfo element, QList<TransferBlockInfo> *out);
    int
    GetPartNumberBase(QString taskId, TransferElementInfo element, int blockNo, qint64 segmentSize);
    int GetBlockTaskId(QString blockId, QString *taskId);
    void FindBlock(QString taskId);
    void RemoveBlock(QString taskId, TransferElementInfo element, QList<TransferBlockInfo> blocks);
    void RemoveBlocks(QString taskId);

    void SaveTarget(QString taskId, QString key, QString target, QString lockId) override;
    void RemoveTarget(QString key) override;
    void CleanTarget(QString taskId) override;
    void SaveMd5(QString taskId, QString key, QString sha1) override;
    void CleanMd5(QString taskId) override;

private:
    int m_direction = 0;
    QString m_databasePath;
    bool m_loaded = false;
};
