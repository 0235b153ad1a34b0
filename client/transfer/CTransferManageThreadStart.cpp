// CTransferManageThread: bringing one element to its block threads.
#include "CTransferManageThread.h"
#include "CUtility.h"
#include "DownloadedItems.h"
#include "MergedElement.h"
#include "MergedTag.h"
#include "TransferPacing.h"
#include "TransferRoots.h"
#include "UploadSource.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/core/VipLevel.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "client/records/UserInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QFileInfo>
#include <QUuid>

namespace {
constexpr qint64 kFreeUploadLimit = 5LL * 1024 * 1024 * 1024;
constexpr int kCapPollMs = 200;
constexpr int kFolderPollMs = 100; // also the wait for a block thread to end

// Whether a stored block was transferred whole in an earlier run: a
// download's file holds it, an upload's parts were all confirmed (bytes sent
// are not bytes kept).
bool BlockDone(const TransferBlockInfo &block, const TransferElementInfo &element, int direction)
{
    if (block.blocksize <= 0 || block.loaded < block.blocksize)
        return false;
    if (direction == TRANSFER_DOWNLOAD) {
        return QFileInfo(MergedElement::BlockFilePath(element.path, block.blockid)).size()
               == block.blocksize;
    }
    if (block.segments.isEmpty())
        return false;
    for (const TransferSegmentInfo &segment : block.segments) {
        if (segment.etag.isEmpty())
            return false;
    }
    return true;
}

// A download merged in an earlier run whose records did not all reach the
// store (a full disk): block 0's file went to the element's name, which
// still holds the file that merge tagged, at the element's size. It stands
// for every block; its check decides.
bool MergeDone(const QList<TransferBlockInfo> &blocks, const TransferElementInfo &element)
{
    if (blocks.isEmpty())
        return false;
    const QString first = blocks.first().blockid;
    const HeldFolder folder = TransferRoots::Reach(
        TransferRoots::Of(blocks.first().taskid, element.path), element.path, nullptr);
    qint64 size = -1;
    return !folder.IsTaken(MergedElement::BlockFilePath(QString(), first))
           && !folder.IsTaken(MergedElement::PartialBlockFilePath(QString(), first))
           && MergedTag::IsOnFileIn(folder, element.localname, first, &size)
           && size == element.filesize;
}
} // namespace

QList<TransferBlockInfo> CTransferManageThread::PlanBlocks(const TransferElementInfo &element,
                                                           const QString &taskId)
{
    const qint64 size = element.filesize;
    int count = element.blockcount;
    if (count <= 0 || size < 0 || size <= OneBlockLimit())
        count = 1;
    const qint64 nominal = size / count + size % count;
    QList<TransferBlockInfo> blocks;
    for (int i = 0; i < count; ++i) {
        TransferBlockInfo block;
        block.type = element.type;
        block.taskid = taskId;
        block.blockid = QUuid::createUuid().toString();
        block.blockno = i;
        block.fileid = element.fileid;
        block.filesize = element.filesize;
        block.pick = element.pick;
        block.name = element.name;
        block.localname = element.localname;
        block.path = element.path;
        block.begin = i * nominal;
        block.blocksize = i + 1 < count ? nominal : size - block.begin;
        blocks.append(block);
    }
    return blocks;
}

void CTransferManageThread::PrepareElement(TransferElementInfo &element)
{
    DataCenter *data = DataCenter::GetInstance();
    const int retries = element.retrycount;
    TransferElementInfo stored;
    if (data->FindElementInfo(IsUpload(), m_taskId, element, &stored) > 0)
        element = stored;
    element.retrycount = retries;
    CUtility::ResetElementState(&element, false);
    // A file cut, emptied or grown since its parts were planned (while the
    // upload stood) sends none of them: it is a new file.
    if (IsUpload() && element.type == 1
        && UploadSource::IsResized(element.fileid, element.filesize)) {
        Logger::GetInstance()->Write(LOG_INFO, "upload file resized, planned again");
        RenewElement(&element);
    }
    // A file changed since it was hashed, or refused for its digest in this
    // run (a change inside the same second keeps its time), is hashed again.
    const bool stale
        = IsUpload() && element.type == 1
          && (m_refusedDigests.contains(element.fileid) || UploadSource::IsChanged(element));
    const QString cached
        = data->GetTaskMd5(m_taskId, CUtility::GetElementFingerprint(m_transferType, element));
    if (stale) {
        // Without the broker's callback the block asks again, with the new SHA-1.
        element.sha1.clear();
        element.callbackurl.clear();
        element.callbackbody.clear();
        element.callbackvars.clear();
    } else if (element.sha1.isEmpty() && !cached.isEmpty()) {
        element.sha1 = cached;
    }
    if (IsUpload()) {
        if (CUtility::IsNetworkPath(element.fileid) || data->IsVirtualMachine())
            m_uploadBlocks = 1;
        element.blockcount = m_uploadBlocks;
    } else {
        element.blockcount = m_downloadBlocks;
    }
}

bool CTransferManageThread::CheckSize(TransferElementInfo &element)
{
    DataCenter *data = DataCenter::GetInstance();
    if (IsUpload()) {
        if (!IsSourceReadable(element))
            return false;
        if (element.filesize <= kFreeUploadLimit)
            return true;
        qint64 maxSize = 0;
        int maxCount = 0;
        data->GetUploadLimits(&maxSize, &maxCount);
        UserInfo user;
        data->GetUserInfo(&user);
        int error = TRANSFER_ERROR_NONE;
        if (GetVipLevel(user.vipMark, user.vipExpire) == 0) {
            error = TRANSFER_ERROR_OVER_5G;
            element.message = QStringLiteral("不能上传大于5GB文件");
        } else if (element.filesize > maxSize) {
            error = TRANSFER_ERROR_SIZE_LIMIT;
            element.message = QStringLiteral("上传的文件大小超过限制！");
        } else {
            return true;
        }
        TransferLifecycle::Fail(&element, error);
        return false;
    }
    QList<TransferBlockInfo> blocks;
    data->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    const qint64 size = element.filesize;
    const qint64 need = size > OneBlockLimit() ? size + size / 2 + 1 : size;
    if (need - CUtility::GetBlocksLoaded(blocks) > CUtility::GetAvailableSpace(element.path)) {
        TransferLifecycle::Fail(&element, TRANSFER_ERROR_NO_SPACE);
        element.message = QStringLiteral("磁盘空间不足！");
        return false;
    }
    return true;
}

bool CTransferManageThread::IsSourceReadable(TransferElementInfo &element)
{
    // A store file picked on its own is refused unread: the store keeps its
    // locks. A file deleted since the walk or since an earlier run says so
    // at once, rather than as a failed hash.
    if (UploadSource::IsOwnStoreFile(element.fileid)) {
        Logger::GetInstance()->Write(
            LOG_INFO, "own store file not uploaded: %s", qPrintable(element.fileid));
        TransferLifecycle::Fail(&element, TRANSFER_ERROR_FILE_OPEN);
        return false;
    }
    if (QFileInfo(element.fileid).isFile())
        return true;
    Logger::GetInstance()->Write(LOG_INFO, "upload file is gone: %s", qPrintable(element.fileid));
    TransferLifecycle::Fail(&element, TRANSFER_ERROR_FILE_MISSING);
    return false;
}

bool CTransferManageThread::CreateFolder(TransferElementInfo element)
{
    bool created = false;
    if (IsUpload()) {
        const int at = element.fileid.indexOf(element.parentid);
        const QString relative = element.parentid.isEmpty() || at < 0
                                     ? element.name
                                     : element.fileid.mid(at + element.parentid.size());
        // Only files in flight hold the folder back. The pending list also
        // holds elements that wait in the queue behind this folder (one
        // started afresh after a refused completion, one left pending by an
        // earlier run): waiting for those would never end.
        for (;;) {
            const bool idle = IsBlockThreadsFinished();
            qint64 freed = 0;
            HandleEndedElements(&freed);
            if (idle || m_quit)
                break;
            Logger::GetInstance()->Write(LOG_INFO, "still have transfering files");
            TransferPacing::Pause(kFolderPollMs);
        }
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        QString cid;
        const int result = Requester::GetInstance()->CreateFolder(
            login.userId, element.targetid, relative, &cid);
        created = result >= 0 && !cid.isEmpty();
    } else {
        const QString folder = element.path + element.localname;
        // Reached from the destination without following a link: a link put
        // at a folder's name (or on its way) since the task took the name is
        // no folder of the task's. One swapped for a link later is refused
        // the same way by every block thread and merge that reaches it.
        bool made = false;
        HeldFolder::Fault fault;
        const HeldFolder parent = TransferRoots::Reach(m_root, element.path, &fault);
        created
            = parent.IsOpen() && parent.Below({element.localname}, &fault, true, &made).IsOpen();
        // Only a folder this walk made is the download's own: one already
        // there, the user's, stays whatever the download put in it.
        if (made && !DownloadedItems::Record(m_taskId, folder, LocalItem::Folder))
            Logger::GetInstance()->Write(LOG_INFO, "made folder not recorded");
        if (!created)
            Logger::GetInstance()->Write(
                LOG_INFO, "create folder failed: %s", fault.text.toUtf8().constData());
        else if (made)
            FolderMade(folder);
        return created;
    }
    if (!created)
        Logger::GetInstance()->Write(LOG_INFO, "create folder failed!");
    return created;
}

void CTransferManageThread::BootTransfer(TransferElementInfo &element)
{
    Infor trace(LOG_DEBUG, "CTransferManageThread::BootTransfer");
    QList<TransferBlockInfo> blocks;
    CreateBlocks(element, &blocks);
    ++m_concurrent;
    Logger::GetInstance()->Write(LOG_INFO, "concurrent count:%d", m_concurrent);
    if (!IsUpload()) {
        element.downloadurl.clear();
        if (!WaitForThreadCap(blocks.size()))
            return;
    }
    DataCenter::GetInstance()->AddPendingElement(IsUpload(), m_taskId, element);
    for (const TransferBlockInfo &block : qAsConst(blocks))
        StartBlockThread(block);
}

bool CTransferManageThread::WaitForThreadCap(int blocks)
{
    bool waited = false;
    for (;;) {
        if (m_quit)
            return false;
        const int running = ThreadManager::GetInstance()->GetRunningDownloadThreadCount();
        if (running + blocks <= kMaxDownloadThreads) {
            if (waited) {
                Logger::GetInstance()->Write(LOG_INFO,
                                             "+++++++++++download thread count:%d all:%d",
                                             running,
                                             running + blocks);
            }
            return true;
        }
        if (!waited) {
            Logger::GetInstance()->Write(
                LOG_INFO, "-----------download thread count:%d all:%d", running, running + blocks);
        }
        waited = true;
        TransferPacing::Pause(kCapPollMs, "thread cap");
    }
}

void CTransferManageThread::CreateBlocks(TransferElementInfo element,
                                         QList<TransferBlockInfo> *blocks)
{
    DataCenter *data = DataCenter::GetInstance();
    data->GetElementBlocks(IsUpload(), m_taskId, element, blocks);
    if (blocks->isEmpty()) {
        *blocks = PlanBlocks(element, m_taskId);
        for (const TransferBlockInfo &block : qAsConst(*blocks)) {
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "task no:%d id:%s  size:%lld  offset:%lld",
                                         block.blockno,
                                         block.blockid.toUtf8().constData(),
                                         static_cast<long long>(block.blocksize),
                                         static_cast<long long>(block.begin));
        }
    } else {
        // A block that is already whole is not moved again, unless it is the
        // element's only one: its own thread then finishes the element.
        const bool managerFinishes = blocks->size() > 1;
        const bool merged = !IsUpload() && MergeDone(*blocks, element);
        for (TransferBlockInfo &block : *blocks) {
            // Whole, whatever its row says: nothing is fetched again.
            if (merged)
                block.loaded = block.blocksize;
            TransferLifecycle::RestartBlock(
                &block, managerFinishes && (merged || BlockDone(block, element, m_transferType)));
        }
    }
    data->ResetElementBlocks(IsUpload(), m_taskId, element, *blocks);
}

void CTransferManageThread::StartBlockThread(TransferBlockInfo block)
{
    if (block.status == BLOCK_STATUS_FINISHED) {
        Logger::GetInstance()->Write(
            LOG_INFO, "[infor]this block has finished : %s", block.blockid.toUtf8().constData());
        return;
    }
    ThreadManager *threads = ThreadManager::GetInstance();
    const int type = IsUpload() ? THREAD_TYPE_UPLOAD_BLOCK : THREAD_TYPE_DOWNLOAD_BLOCK;
    const QString id = block.blockid + QLatin1Char('_') + QString::number(m_transferType);
    if (!threads->StartThread(type, id)) {
        // A retried element keeps its block ids: the thread of its last
        // attempt may still be ending, or ended without being cleared away.
        while (!m_quit && !threads->IsThreadFinished(type, id))
            TransferPacing::Pause(kFolderPollMs, "block thread end");
        threads->ClearFinishedThreads();
        threads->StartThread(type, id);
    }
}
