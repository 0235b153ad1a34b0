#include "CTransferData.h"

#include "common/Logger.h"

#include <QMutexLocker>

// The store's tables arrive with the transfer engine. Until then Load leaves
// the store unloaded and every operation below answers as the unloaded store
// does: nothing stored, neutral results, out-values untouched.

void CTransferData::Init(int direction, QString databasePath)
{
    QMutexLocker lock(&m_mutex);
    m_direction = direction;
    m_databasePath = databasePath;
}

void CTransferData::Load()
{
    Logger::GetInstance()->Write(
        LOG_INFO, "CTransferData::Load direction:%d store not available", m_direction);
}

bool CTransferData::IsLoaded()
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

int CTransferData::GetTaskCount()
{
    return 0;
}
int CTransferData::GetActiveTaskCount()
{
    return 0;
}
void CTransferData::GetTaskList(QList<TransferFileInfo> *) {}
bool CTransferData::GetTask(QString, TransferFileInfo *)
{
    return false;
}
void CTransferData::GetTaskStatus(QString, int *) {}
bool CTransferData::GetTaskTypeAndExtra(QString, int *, QString *)
{
    return false;
}
void CTransferData::GetTaskSize(QString, int *, int *, qint64 *) {}
int CTransferData::GetTaskDirProgress(QString)
{
    return 0;
}
int CTransferData::GetTaskCheckProgress(QString)
{
    return 0;
}
float CTransferData::GetTotalSpeed()
{
    return 0;
}
void CTransferData::GetPreviewTaskIds(QStringList *) {}
bool CTransferData::UpdateTask(QString, TransferFileInfo)
{
    return false;
}
void CTransferData::SetTaskStatus(QString, int) {}
void CTransferData::SetTaskError(QString, int) {}
void CTransferData::SetTaskSize(QString, int, int, qint64) {}
void CTransferData::SetTaskExtra(QString, QString) {}
void CTransferData::SetTaskDirProgress(QString, int) {}
void CTransferData::SetTaskCheckProgress(QString, int) {}
void CTransferData::SetTaskSha1(QString, QString) {}
bool CTransferData::FindFinishedTaskPath(TransferFileInfo, QString *)
{
    return false;
}
qint64 CTransferData::UpdateTaskSpeed(QString, qint64 *, qint64 *)
{
    return 0;
}
void CTransferData::ResumeTask(QString) {}
bool CTransferData::RemoveTask(QStringList, bool)
{
    return false;
}
int CTransferData::SaveRunningTasks()
{
    return 0;
}

int CTransferData::GetPendingElementCount(QString)
{
    return 0;
}
int CTransferData::GetFinishedElementCount(QString)
{
    return 0;
}
int CTransferData::GetElement(QString, TransferElementInfo *)
{
    return -1;
}
int CTransferData::GetElementByPick(QString, TransferElementInfo *)
{
    return -1;
}
int CTransferData::UpdateElementByPick(QString, TransferElementInfo)
{
    return -1;
}
int CTransferData::UpdateElement(QString, TransferElementInfo)
{
    return -1;
}
void CTransferData::AddPendingElement(QString, TransferElementInfo) {}
void CTransferData::FinishElement(QString, TransferElementInfo) {}
void CTransferData::ReplacePendingElement(QString, TransferElementInfo) {}
bool CTransferData::IsElementFinished(QString, TransferElementInfo)
{
    return false;
}
void CTransferData::ResetElementTexts() {}
qint64 CTransferData::CollectEndedElements(QString,
                                           QList<TransferElementInfo> *,
                                           QList<TransferElementInfo> *,
                                           qint64 *)
{
    return 0;
}
void CTransferData::MakeUniqueLocalName(QString, TransferElementInfo *) {}

void CTransferData::GetBlock(QString, TransferBlockInfo *) {}
void CTransferData::UpdateBlock(QString, TransferBlockInfo) {}
void CTransferData::GetTaskBlocks(QString, QList<TransferBlockInfo> *) {}
void CTransferData::GetElementBlocks(QString, TransferElementInfo, QList<TransferBlockInfo> *) {}
int CTransferData::GetPartNumberBase(QString, TransferElementInfo, int, qint64)
{
    return 0;
}
int CTransferData::GetBlockTaskId(QString, QString *)
{
    return -1;
}
void CTransferData::FindBlock(QString) {}
void CTransferData::RemoveBlock(QString, TransferElementInfo, QList<TransferBlockInfo>) {}
void CTransferData::RemoveBlocks(QString) {}

void CTransferData::SaveTarget(QString, QString, QString, QString) {}
void CTransferData::RemoveTarget(QString) {}
void CTransferData::CleanTarget(QString) {}
void CTransferData::SaveMd5(QString, QString, QString) {}
void CTransferData::CleanMd5(QString) {}
