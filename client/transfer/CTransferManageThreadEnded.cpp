// CTransferManageThread: elements whose blocks have ended.
#include "CTransferManageThread.h"
#include "CUtility.h"
#include "MergeFailure.h"
#include "MergedElement.h"
#include "ObjectStorageUpload.h"
#include "UploadSource.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QFile>

bool CTransferManageThread::IsRetried(const TransferElementInfo &element, int direction)
{
    return TransferLifecycle::IsRetried(TransferLifecycle::Failure::Of(element, direction));
}

bool CTransferManageThread::HandleEndedElements(qint64 *freed)
{
    DataCenter *data = DataCenter::GetInstance();
    data->SampleTaskProgress(IsUpload(), m_taskId, &m_speedTime, &m_speedBytes);
    QList<TransferElementInfo> ended;
    QList<TransferElementInfo> failed;
    *freed = 0;
    data->CollectEndedElements(IsUpload(), m_taskId, &ended, &failed, freed);
    m_inFlight = qMax<qint64>(0, m_inFlight - *freed);
    const int count = ended.size() + failed.size();
    if (count > 0) {
        m_concurrent -= count;
        Logger::GetInstance()->Write(
            LOG_INFO, "concurrent count:%d , exit count:%d", m_concurrent, count);
        m_concurrent = qMax(0, m_concurrent);
    }
    for (TransferElementInfo &element : ended) {
        const int error = MergeAndCheck(&element);
        // Cut short: the element stays pending with its files for the next run.
        if (error == TransferLifecycle::kCutShort)
            continue;
        if (error == TRANSFER_ERROR_NONE) {
            data->SetElementFinished(IsUpload(), m_taskId, element);
            if (IsUpload()) {
                data->RemoveDirNode(element.targetid);
                emit UploadFinish(element.targetid);
            }
            continue;
        }
        // It stays in the pending list until it is given up or started again.
        TransferLifecycle::Fail(&element, error);
        failed.append(element);
    }
    bool retried = false;
    for (TransferElementInfo &element : failed) {
        if (IsUpload() && UploadSource::IsChangeRefused(element))
            NoteRefusedDigest(&element);
        if (IsRetried(element, m_transferType)) {
            RetryTransfer(&element);
            retried = true;
            continue;
        }
        // A download that failed its check has no good bytes left to count.
        if (!IsUpload() && element.error == TRANSFER_ERROR_INTEGRITY)
            DropElementBlocks(&element);
        data->SetElementFailed(IsUpload(), m_taskId, element);
    }
    return retried;
}

void CTransferManageThread::RetryTransfer(TransferElementInfo *element)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::RetryTransfer");
    const int tried = element->retrycount;
    const TransferLifecycle::RetryStep step
        = TransferLifecycle::RetryStepFor(TransferLifecycle::Failure::Of(*element, m_transferType));
    switch (step.restart) {
    case TransferLifecycle::Restart::KeepBlocks:
        // The block files stay: each block's resume check keeps what is whole.
        RecheckElementBlocks(element);
        break;
    case TransferLifecycle::Restart::Afresh:
        StartAfresh(element);
        break;
    case TransferLifecycle::Restart::Address:
        element->downloadurl.clear();
        element->cookies.clear();
        break;
    case TransferLifecycle::Restart::Network:
    case TransferLifecycle::Restart::Review:
        break;
    }
    if (!PauseUnlessQuit(step.pauseMs)) {
        DataCenter::GetInstance()->SetElementFailed(IsUpload(), m_taskId, *element);
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO, step.line, tried);
    element->retrycount = tried + 1;
    TransferLifecycle::ClearForRetry(element);
    AddToQueue(*element);
}

void CTransferManageThread::StartAfresh(TransferElementInfo *element)
{
    // Bytes other than the SHA-1 named: the file is hashed again.
    if (!RenewElement(element) && UploadSource::IsDigestRefused(*element))
        element->sha1.clear();
    // The store's copy is the one the next start reads: it must not keep
    // the old upload id. Without blocks and without a failure it is not
    // handed back before it runs again.
    TransferElementInfo waiting = *element;
    TransferLifecycle::ClearForRetry(&waiting);
    DataCenter::GetInstance()->AddPendingElement(IsUpload(), m_taskId, waiting);
}

bool CTransferManageThread::RenewElement(TransferElementInfo *element)
{
    // The upload asks the broker again.
    RecordUtility::ClearUploadState(element);
    DropElementBlocks(element);
    // A file changed since it was hashed (a document saved during the
    // upload) is a new file: its size, parts and SHA-1 are planned again.
    qint64 grown = 0;
    const bool changed = UploadSource::Renew(element, &grown);
    if (grown != 0)
        ResizeTask(grown);
    return changed;
}

void CTransferManageThread::ResizeTask(qint64 delta)
{
    DataCenter *data = DataCenter::GetInstance();
    int files = 0;
    int folders = 0;
    qint64 size = 0;
    data->GetTaskSize(IsUpload(), m_taskId, &files, &folders, &size);
    data->SetTaskSize(IsUpload(), m_taskId, files, folders, qMax<qint64>(0, size + delta));
}

void CTransferManageThread::NoteRefusedDigest(TransferElementInfo *element)
{
    RefusedDigest &refused = m_refusedDigests[element->fileid];
    refused.changed = refused.changed || UploadSource::IsResizeFailure(*element)
                      || (!refused.sha1.isEmpty() && refused.sha1 != element->sha1)
                      || UploadSource::IsChanged(*element);
    refused.sha1 = element->sha1;
    element->retrycount
        = TransferLifecycle::RetriesAfterRefusal(element->retrycount, refused.count);
    refused.count = element->retrycount + 1;
    if (refused.changed && element->retrycount >= TransferLifecycle::kMaxRetries)
        element->message = QStringLiteral("文件在上传过程中被修改");
}

void CTransferManageThread::DropElementBlocks(TransferElementInfo *element)
{
    DataCenter *data = DataCenter::GetInstance();
    QList<TransferBlockInfo> blocks;
    data->GetElementBlocks(IsUpload(), m_taskId, *element, &blocks);
    if (!IsUpload()) {
        for (const TransferBlockInfo &block : qAsConst(blocks))
            MergedElement::RemoveBlockFile(m_taskId, element->path, block.blockid);
    }
    data->ResetElementBlocks(IsUpload(), m_taskId, *element, {});
}

void CTransferManageThread::RecheckElementBlocks(TransferElementInfo *element)
{
    DataCenter *data = DataCenter::GetInstance();
    QList<TransferBlockInfo> blocks;
    data->GetElementBlocks(IsUpload(), m_taskId, *element, &blocks);
    // Without block 0's file nothing is left to merge from; one that never
    // got its whole name (the folder refused the rename) is kept for the
    // block's resume check.
    const QString first = blocks.isEmpty()
                              ? QString()
                              : MergedElement::BlockFilePath(element->path, blocks.first().blockid);
    if (blocks.isEmpty()
        || (!QFile::exists(first)
            && !QFile::exists(
                MergedElement::PartialBlockFilePath(element->path, blocks.first().blockid)))) {
        DropElementBlocks(element);
        return;
    }
    // Not ended any more, so that it is not handed back before it runs again.
    for (TransferBlockInfo &block : blocks)
        TransferLifecycle::RestartBlock(&block, false);
    data->ResetElementBlocks(IsUpload(), m_taskId, *element, blocks);
}

bool CTransferManageThread::IsBlockThreadsFinished()
{
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetTaskBlocks(IsUpload(), m_taskId, &blocks);
    const int type = IsUpload() ? THREAD_TYPE_UPLOAD_BLOCK : THREAD_TYPE_DOWNLOAD_BLOCK;
    for (const TransferBlockInfo &block : qAsConst(blocks)) {
        const QString id = block.blockid + QLatin1Char('_') + QString::number(m_transferType);
        if (!ThreadManager::GetInstance()->IsThreadFinished(type, id))
            return false;
    }
    return true;
}

int CTransferManageThread::MergeAndCheck(TransferElementInfo *element)
{
    MergeFailure failure;
    if (Merge(element, &failure))
        IntegrityVerify(*element, &failure);
    // Its merge's digest counts for its own check only.
    m_mergedDigest.Clear();
    const int error = failure.ElementError(
        m_quit, IsUpload() ? ObjectStorageUpload::CompletionError(*element) : TRANSFER_ERROR_MERGE);
    // The row tells why the merge failed, not only that it did; a reason
    // of an earlier attempt says nothing of this one. A link or a folder
    // refused on the way has already named itself on the element.
    const bool named
        = failure.kind == MergeFailure::LinkRefused || failure.kind == MergeFailure::FolderRefused;
    if (!IsUpload() && !named)
        element->message = error == TRANSFER_ERROR_MERGE ? failure.Message() : QString();
    return error;
}

bool CTransferManageThread::Merge(TransferElementInfo *element, MergeFailure *failure)
{
    if (element->status == ELEMENT_STATUS_FINISHED)
        return true;
    Infor trace(LOG_DEBUG, "CTransferManageThread::Merge");
    m_mergedDigest.Clear();
    if (DataCenter::GetInstance()->IsElementFinished(IsUpload(), m_taskId, *element))
        return true;
    if (IsUpload() ? MergeUpload(element) : MergeDownload(element, failure))
        return true;
    if (!failure->Failed()) {
        Logger::GetInstance()->Write(LOG_INFO, "failed to merge");
        *failure = MergeFailure::Of(IsUpload() ? MergeFailure::NotCompleted : MergeFailure::Missing,
                                    element->path + element->localname);
    }
    return false;
}

bool CTransferManageThread::MergeDownload(TransferElementInfo *element, MergeFailure *failure)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::MergeDownload");
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, *element, &blocks);
    // A single block is completed by its own thread, which then marks the
    // element finished (status 8); without that mark the file is not there.
    return blocks.size() > 1 && CUtility::Merge(blocks, element, &m_quit, &m_mergedDigest, failure);
}

bool CTransferManageThread::MergeUpload(TransferElementInfo *element)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::MergeUpload");
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, *element, &blocks);
    // A single block is completed by its own thread, which then marks the
    // element finished; without that mark the upload is not complete.
    if (blocks.size() < 2)
        return false;
    QList<TransferBlockInfo *> pointers;
    for (TransferBlockInfo &block : blocks)
        pointers.append(&block);
    return CUtility::CompleteUpload(pointers, *element);
}

bool CTransferManageThread::IntegrityVerify(TransferElementInfo element, MergeFailure *failure)
{
    if (element.status == ELEMENT_STATUS_FINISHED)
        return true;
    Infor trace(LOG_DEBUG, "CTransferManageThread::IntegrityVerify");
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    if (blocks.size() < 2
        || DataCenter::GetInstance()->IsElementFinished(IsUpload(), m_taskId, element))
        return true;
    return CUtility::IntegrityVerify(
        m_transferType, m_taskId, element, &m_quit, &m_mergedDigest, failure);
}
