// DataCenter: forwarders to the member classes that hold its own state.
#include "DataCenter.h"
#include "LocalDiskTree.h"
#include "OssTokenCache.h"
#include "ResourceTables.h"
#include "RunValues.h"
#include "UploadBookkeeping.h"
#include "client/records/CDirNode.h"
#include "client/records/LabelInfo.h"
#include "client/records/OssCredentials.h"
#include "client/records/ShortcutInfo.h"

// Passes each call straight on to one of five member objects and hands back what that object
// returns, so callers keep one DataCenter interface while the state lives elsewhere. Styles, file
// type checks, label colours and user agents go to m_resources, upload and download bookkeeping to
// m_upload, storage credentials to m_ossToken, local folders to m_localDisk, and samples and
// single run values to m_runValues. Nothing here locks, checks an argument or keeps a result, so
// those rules belong to the member objects. Each must be set before the first call that reaches it
// through its pointer.
void DataCenter::GetHScrollBarStyle(QString *out)
{
    m_resources->GetHScrollBarStyle(out);
}

void DataCenter::GetVScrollBarStyle(QString *out)
{
    m_resources->GetVScrollBarStyle(out);
}

void DataCenter::GetMenuStyle(QString *out)
{
    m_resources->GetMenuStyle(out);
}

// The extension goes on exactly as given: no dot is stripped and no case is folded here. The same
// holds for the other type checks below.
bool DataCenter::IsCodeFile(QString ext)
{
    return m_resources->IsCodeFile(ext);
}

bool DataCenter::IsWordFile(QString ext)
{
    return m_resources->IsWordFile(ext);
}

bool DataCenter::IsPptFile(QString ext)
{
    return m_resources->IsPptFile(ext);
}

bool DataCenter::IsExcelFile(QString ext)
{
    return m_resources->IsExcelFile(ext);
}

bool DataCenter::IsTextFile(QString ext)
{
    return m_resources->IsTextFile(ext);
}

bool DataCenter::IsDocumentFile(QString ext)
{
    return m_resources->IsDocumentFile(ext);
}

bool DataCenter::IsImageSupported(QString ext)
{
    return m_resources->IsImageSupported(ext);
}

bool DataCenter::IsAudioSupported(QString ext)
{
    return m_resources->IsAudioSupported(ext);
}

void DataCenter::InitLabelColors()
{
    m_resources->InitLabelColors();
}

// The map comes back by value, so a caller can change its copy without touching what m_resources
// holds.
QMap<QString, QString> DataCenter::GetLabelColorIcons()
{
    return m_resources->GetLabelColorIcons();
}

QMap<QString, QString> DataCenter::GetLabelIconColors()
{
    return m_resources->GetLabelIconColors();
}

void DataCenter::GetLabelColorList(QMap<QString, int> *out)
{
    m_resources->GetLabelColorList(out);
}

// Keyed by number with text as the value, the opposite way round from GetLabelColorList.
void DataCenter::GetLabelColorIndex(QMap<int, QString> *out)
{
    m_resources->GetLabelColorIndex(out);
}

QString DataCenter::GetUserAgent()
{
    return m_resources->GetUserAgent();
}

QString DataCenter::GetWebUserAgent()
{
    return m_resources->GetWebUserAgent();
}

QString DataCenter::FoldIconName(QString name)
{
    // Called on the class rather than through m_resources, so it needs no instance behind that
    // pointer.
    return ResourceTables::FoldIconName(name);
}

// Two results come back: the returned pair and whatever is written through remaining, which is the
// caller's own pointer handed on.
QPair<QString, QString>
DataCenter::LockUploadPath(QString taskId, QString path, QString *remaining, QString lockId)
{
    return m_upload->LockUploadPath(taskId, path, remaining, lockId);
}

QPair<QString, QString> DataCenter::AwaitUploadPath(QString taskId,
                                                    QString path,
                                                    QString *remaining,
                                                    QString lockId,
                                                    int timeoutMs,
                                                    std::function<bool()> stopRequested)
{
    // stopRequested is a by-value parameter, so moving it hands over the callable and its captures
    // without another copy. It must not be used here afterwards.
    return m_upload->AwaitUploadPath(
        taskId, path, remaining, lockId, timeoutMs, std::move(stopRequested));
}

void DataCenter::UnlockUploadPath(QString taskId, QString path, QString lockId)
{
    m_upload->UnlockUploadPath(taskId, path, lockId);
}

// Takes only the lockId, where UnlockUploadPath also needs the task and the path.
void DataCenter::ReleaseUploadClaims(QString lockId)
{
    m_upload->ReleaseUploadClaims(lockId);
}

void DataCenter::SaveTaskTarget(QString taskId, QString path, QStringList targets, QString lockId)
{
    m_upload->SaveTaskTarget(taskId, path, targets, lockId);
}

void DataCenter::LoadTaskTargets(QMap<QString, QPair<QString, QString>> rows)
{
    m_upload->LoadTaskTargets(rows);
}

void DataCenter::RemoveTaskTargets(QString taskId)
{
    m_upload->RemoveTaskTargets(taskId);
}

QString DataCenter::GetTaskMd5(QString taskId, QString md5)
{
    return m_upload->GetTaskMd5(taskId, md5);
}

void DataCenter::SaveTaskMd5(QString taskId, QString md5, QString sha1)
{
    m_upload->SaveTaskMd5(taskId, md5, sha1);
}

void DataCenter::LoadTaskMd5s(QMap<QString, QString> rows)
{
    m_upload->LoadTaskMd5s(rows);
}

void DataCenter::RemoveTaskMd5(QString taskId)
{
    m_upload->RemoveTaskMd5(taskId);
}

void DataCenter::AddUploadArg(QString path)
{
    m_upload->AddUploadArg(path);
}

// The pointer is passed through as it is, so the caller gets no snapshot of its own and should
// treat the list as borrowed.
QStringList *DataCenter::GetUploadArgs()
{
    return m_upload->GetUploadArgs();
}

void DataCenter::ClearUploadArgs()
{
    m_upload->ClearUploadArgs();
}

void DataCenter::GetUploadLimits(qint64 *maxSize, int *maxCount)
{
    m_upload->GetUploadLimits(maxSize, maxCount);
}

// Size comes first and count second, as in GetUploadLimits. Swapped integer arguments would still
// compile through implicit conversion, so the order needs care.
void DataCenter::SetUploadLimits(qint64 maxSize, int maxCount)
{
    m_upload->SetUploadLimits(maxSize, maxCount);
}

void DataCenter::AddDownloadMapping(QString key, QString value)
{
    m_upload->AddDownloadMapping(key, value);
}

// Nothing is returned to tell a hit from a miss; the caller can judge only by what value holds
// afterwards.
void DataCenter::GetDownloadMapping(QString key, QString *value)
{
    m_upload->GetDownloadMapping(key, value);
}

void DataCenter::SetOssTokenFetch(std::function<OssCredentials()> fetch)
{
    // Whatever the callable captures by pointer or reference must stay alive for as long as it may
    // still be called.
    m_ossToken->SetFetch(std::move(fetch));
}

bool DataCenter::GetOssToken(QString *accessKeyId,
                             QString *accessKeySecret,
                             QString *endpoint,
                             QString *securityToken)
{
    return m_ossToken->GetOssToken(accessKeyId, accessKeySecret, endpoint, securityToken);
}

QString DataCenter::GetLocalRootPath()
{
    return m_localDisk->GetLocalRootPath();
}

void DataCenter::SetLocalRootPath(QString path)
{
    m_localDisk->SetLocalRootPath(path);
}

int DataCenter::GetLocalDirPage(QString path, int page, CDirNode *node)
{
    return m_localDisk->GetLocalDirPage(path, page, node);
}

// Differs from GetLocalDirPage by one more pointer, entries, which passes a list of strings beside
// the node.
int DataCenter::FillLocalDirPage(QString path, int page, CDirNode *node, QStringList *entries)
{
    return m_localDisk->FillLocalDirPage(path, page, node, entries);
}

void DataCenter::ClearLocalDirCache()
{
    m_localDisk->ClearLocalDirCache();
}

// Takes no path, unlike ListLocalDir, so the choice of folder is left to m_localDisk.
void DataCenter::LoadLocalDir(QList<QPair<QString, QString>> *crumbs)
{
    m_localDisk->LoadLocalDir(crumbs);
}

void DataCenter::ListLocalDir(QString path, QList<QPair<QString, QString>> *crumbs)
{
    m_localDisk->ListLocalDir(path, crumbs);
}

int DataCenter::GetMemoryPercent()
{
    return m_runValues->GetMemoryPercent();
}

void DataCenter::SetMemoryPercent(int percent)
{
    m_runValues->SetMemoryPercent(percent);
}

qint64 DataCenter::GetAvailableMemory()
{
    return m_runValues->GetAvailableMemory();
}

// The number is not converted on the way, so a caller holding bytes divides by 1048576 first:
// 8589934592 bytes is passed as 8192.
void DataCenter::SetAvailableMemory(qint64 mib)
{
    m_runValues->SetAvailableMemory(mib);
}

qint64 DataCenter::GetModifiedMemory()
{
    return m_runValues->GetModifiedMemory();
}

void DataCenter::SetModifiedMemory(qint64 mib)
{
    m_runValues->SetModifiedMemory(mib);
}

void DataCenter::SetTotalMemory(qint64 mib)
{
    m_runValues->SetTotalMemory(mib);
}

void DataCenter::AddDiskActiveSample(QString name, int activePercent)
{
    m_runValues->AddDiskActiveSample(name, activePercent);
}

int DataCenter::GetDiskBusyCount(QString drive)
{
    return m_runValues->GetDiskBusyCount(drive);
}

int DataCenter::GetNetError()
{
    return m_runValues->GetNetError();
}

void DataCenter::SetNetError(int code)
{
    m_runValues->SetNetError(code);
}

bool DataCenter::IsNetErrorShown()
{
    return m_runValues->IsNetErrorShown();
}

void DataCenter::GetHiddenState(QString *token, int *state)
{
    m_runValues->GetHiddenState(token, state);
}

void DataCenter::SetHiddenState(QString token, int state)
{
    m_runValues->SetHiddenState(token, state);
}

bool DataCenter::IsVirtualMachine()
{
    return m_runValues->IsVirtualMachine();
}

void DataCenter::SetVirtualMachine(bool virtualMachine)
{
    m_runValues->SetVirtualMachine(virtualMachine);
}

int DataCenter::GetLinkTaskCount()
{
    return m_runValues->GetLinkTaskCount();
}

void DataCenter::SetLinkTaskCount(int count)
{
    m_runValues->SetLinkTaskCount(count);
}

QString DataCenter::GetOpenAfterDownload()
{
    return m_runValues->GetOpenAfterDownload();
}

void DataCenter::SetOpenAfterDownload(QString taskId)
{
    m_runValues->SetOpenAfterDownload(taskId);
}

// Returns a pointer, where GetLabelList fills a list the caller owns. Do not delete it or keep it
// beyond the life of the object behind m_runValues.
QList<ShortcutInfo> *DataCenter::GetShortcuts()
{
    return m_runValues->GetShortcuts();
}

void DataCenter::SetShortcuts(QList<ShortcutInfo> list)
{
    m_runValues->SetShortcuts(list);
}

bool DataCenter::IsShortcut(QString id)
{
    return m_runValues->IsShortcut(id);
}

void DataCenter::GetLabelList(QList<LabelInfo> *out)
{
    m_runValues->GetLabelList(out);
}

void DataCenter::SetLabelList(QList<LabelInfo> list)
{
    m_runValues->SetLabelList(list);
}

// Only the pointer travels on and no record is copied here, so the record must outlive the use
// made of it.
void DataCenter::AppendSelection(ShareDetailInfo *record)
{
    m_runValues->AppendSelection(record);
}
