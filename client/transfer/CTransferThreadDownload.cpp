// CTransferThread: the download path of a block.
#include "CTransferThread.h"
#include "CUtility.h"
#include "MergeFailure.h"
#include "MergedElement.h"
#include "ReadThrottle.h"
#include "TransferPacing.h"
#include "WebFileSize.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kReadPauseMs = 100;
constexpr int kLoggedBody = 512;
QMutex s_hookMutex;
std::function<void(const QString &)> s_blockFileHook;

Logger *Log()
{
    return Logger::GetInstance();
}

// The block's files, by name inside the block's folder.
QString TmpName(const TransferBlockInfo &block)
{
    return MergedElement::PartialBlockFilePath(QString(), block.blockid);
}

QString DatName(const TransferBlockInfo &block)
{
    return MergedElement::BlockFilePath(QString(), block.blockid);
}

// The size of the plain file at name; -1 when none stands there.
qint64 PlainSize(const HeldFolder &folder, const QString &name)
{
    struct stat status = {};
    return folder.Look(name, &status) && S_ISREG(status.st_mode) ? qint64(status.st_size) : -1;
}

// The first byte a 206 reply's "Content-Range: bytes B-E/T" says it holds; -1 when unreadable.
qint64 ContentRangeStart(const QByteArray &header)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Puts a block file of size bytes back to loaded bytes: true when it now holds them.
bool FitToLoaded(const HeldFolder &folder,
                 const QString &name,
                 qint64 size,
                 qint64 loaded,
                 const char *shorter,
                 const char *failed)
{
    if (size == loaded)
        return true;
    if (size < loaded) {
        Log()->Write(LOG_INFO, "%s", shorter);
        return false;
    }
    QFile file;
    if (!folder.Open(name, O_WRONLY, &file) || !file.resize(loaded)) {
        Log()->Write(LOG_INFO, "%s", failed);
        return false;
    }
    return true;
}
} // namespace

int CTransferThread::HandleDownload(TransferBlockInfo &block, TransferElementInfo element)
{
    Infor trace(LOG_DEBUG, "CTransferThread_CTransferThread::HandleDownload");
    m_fault.clear();
    const int refused = ReachFolder(block);
    if (refused != 0)
        return FailDownload(element, refused);
    if (!CheckResume(block, element))
        return FailDownload(element, block.error);
    const int colon = element.path.indexOf(QLatin1String(":/"));
    m_drive = colon > 0 ? element.path.left(colon + 1) : TransferPacing::DriveText(element.path);
    InitNetwork(block, element);
    int error = 0;
    for (int i = 0; i < block.segments.size(); ++i) {
        if (m_quit)
            break;
        m_curSegNo = i;
        qint64 begin = 0;
        qint64 end = 0;
        if (!GetSegmentRange(i, &begin, &end)) {
            Log()->Write(LOG_DEBUG, "[infor]loaded data not in %d", m_curSegNo);
            continue;
        }
        SendRangeRequest(begin, end);
        HandleNetRequest(nullptr);
        ReadBlock(&block);
        error = block.error;
        if (block.segments.isEmpty()) {
            Log()->Write(LOG_INFO, "download, segment is empty");
            break;
        }
        if (error != 0) {
            Log()->Write(LOG_DEBUG, "[error]seg download, %d %x %x", i, block.error, block.status);
            break;
        }
    }
    ReadBlock(&block);
    if (error == 0 && !m_quit && block.loaded < block.blocksize) {
        // A reply that ended early without an error left the block short.
        Log()->Write(LOG_INFO,
                     "block short, loaded:%lld size:%lld",
                     static_cast<long long>(block.loaded),
                     static_cast<long long>(block.blocksize));
        error = TRANSFER_ERROR_SEGMENT_TRANSFER;
        SetBlockError(error);
    }
    bool finished = false;
    if (error != 0) {
        TransferLifecycle::Fail(&element, error);
        if (!m_fault.isEmpty())
            element.message = m_fault;
        DataCenter::GetInstance()->SaveElementInfo(IsUpload(), m_blockId, element);
    } else if (block.filesize == block.loaded && (block.blocksize > 0 || !m_quit)) {
        // A block of unknown size is whole only once its reply ended cleanly.
        error = FinishElement(element, &finished);
    }
    return EndTransfer(error, finished);
}

int CTransferThread::ReachFolder(const TransferBlockInfo &block)
{
    m_root = TransferRoots::Of(m_taskId, block.path);
    HeldFolder::Fault fault;
    // A folder gone missing is made again as the walk makes it, never through a link.
    m_folder = TransferRoots::Reach(m_root, block.path, &fault, true);
    if (m_folder.IsOpen())
        return 0;
    m_fault = fault.text;
    Log()->Write(LOG_INFO, "block folder refused: %s", fault.text.toUtf8().constData());
    return TRANSFER_ERROR_CREATE_FOLDER;
}

bool CTransferThread::LinkAt(const QString &name)
{
    struct stat status = {};
    if (!m_folder.Look(name, &status) || !S_ISLNK(status.st_mode))
        return false;
    HeldFolder::Fault fault;
    m_folder.Blame(name, ELOOP, &fault);
    m_fault = fault.text;
    Log()->Write(LOG_INFO, "block file refused: %s", fault.text.toUtf8().constData());
    return true;
}

int CTransferThread::FailDownload(TransferElementInfo element, int error)
{
    SetBlockError(error);
    TransferLifecycle::Fail(&element, error);
    if (!m_fault.isEmpty())
        element.message = m_fault;
    DataCenter::GetInstance()->SaveElementInfo(IsUpload(), m_blockId, element);
    return EndTransfer(error, false);
}

int CTransferThread::FinishElement(TransferElementInfo element, bool *finished)
{
    DataCenter *data = DataCenter::GetInstance();
    TransferBlockInfo block;
    ReadBlock(&block);
    if (block.blocksize == 0) {
        HeldFolder::Fault fault;
        const int fd = m_folder.OpenAt(DatName(block), O_WRONLY | O_CREAT | O_TRUNC, &fault);
        if (fd < 0) {
            element.message = m_fault = fault.text;
            return SettleElement(element, TRANSFER_ERROR_FILE_OPEN, finished);
        }
        ::close(fd);
    }
    if (element.filesize == 0)
        data->GetElementInfo(IsUpload(), m_blockId, &element);
    QList<TransferBlockInfo> blocks;
    data->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    MergeFailure failure;
    if (blocks.size() < 2 && CUtility::Merge(blocks, &element, &m_quit, nullptr, &failure))
        VerifyElement(element, &failure);
    const int error = failure.ElementError(m_quit, TRANSFER_ERROR_MERGE);
    // Cut short: the block file (or the merged file) stays for the next run.
    if (error == TransferLifecycle::kCutShort)
        return 0;
    return SettleElement(element, error, finished);
}

bool CTransferThread::GetSegmentRange(int index, qint64 *begin, qint64 *end)
{
    TransferBlockInfo block;
    ReadBlock(&block);
    if (block.blockid.isEmpty() || index < 0 || index >= block.segments.size())
        return false;
    const TransferSegmentInfo &segment = block.segments.at(index);
    *begin = segment.begin;
    *end = segment.end;
    const qint64 position = block.begin + block.loaded;
    if (segment.begin <= position && (position <= segment.end || segment.end < 0)) {
        *begin = position;
        Log()->Write(LOG_DEBUG, "[infor]in seg:%d", index);
        return true;
    }
    return false;
}

void CTransferThread::SendRangeRequest(qint64 begin, qint64 end)
{
    QByteArray range;
    if (end >= 0) {
        range = QByteArray("bytes=") + QByteArray::number(begin) + '-' + QByteArray::number(end);
        m_request->setRawHeader("Range", range);
    } else {
        m_request->setRawHeader("Range", QByteArray());
    }
    m_askedBegin = begin;
    m_askedEnd = end;
    m_replyChecked = false;
    m_reply = m_manager->get(*m_request);
    bool throttled = false;
    AdjustReadBuffer(&throttled);
    // Told again once the reply has its head: a size set before the request
    // reached the network thread is not always kept there.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        reply->setReadBufferSize(reply->readBufferSize());
    });
    Log()->Write(LOG_DEBUG, "range:%s", range.constData());
}

int CTransferThread::CheckRangeReply()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    TransferBlockInfo block;
    ReadBlock(&block);
    bool fits = false;
    if (status == 206) {
        fits = ContentRangeStart(m_reply->rawHeader("Content-Range")) == m_askedBegin;
    } else if (status == 200) {
        // The whole body: right only when the whole file was asked for.
        fits = m_askedBegin == 0 && (m_askedEnd < 0 || m_askedEnd + 1 >= block.filesize);
    }
    if (!fits) {
        Log()->Write(LOG_INFO,
                     "reply does not fit the range, status:%d range:%s asked:%lld",
                     status,
                     m_reply->rawHeader("Content-Range").constData(),
                     static_cast<long long>(m_askedBegin));
        return TRANSFER_ERROR_TRANSFER;
    }
    m_replyChecked = true;
    return 0;
}

void CTransferThread::onReadyRead()
{
    if (m_quit || !m_reply)
        return;
    m_stallTimer->start();
    RefreshElement(TransferLifecycle::Progress::BytesRead);
    TransferBlockInfo block;
    ReadBlock(&block);
    if (block.segments.isEmpty()) {
        Log()->Write(LOG_INFO, "read data, segment is empty");
        return;
    }
    int error = CheckSegmentNo(block);
    qint64 written = 0;
    if (error == 0) {
        written = ReadData(block, &error);
        if (error == 0) {
            block.segments[m_curSegNo].loaded += written;
            block.loaded += written;
        }
    }
    if (error != 0) {
        block.error = error;
        if (m_reply) {
            TerminateTransfer();
            Log()->Write(LOG_INFO, "[error]read:%x", error);
        }
    }
    if (written != 0 || error != 0)
        SaveBlock(block);
    const qint64 limit = SettingManager::GetInstance()->GetDownloadSpeed();
    if (limit != 0)
        QThread::msleep(kReadPauseMs);
    bool throttled = false;
    AdjustReadBuffer(&throttled);
    if (throttled && limit == 0)
        QThread::msleep(kReadPauseMs);
}

qint64 CTransferThread::ReadData(const TransferBlockInfo &block, int *error)
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 300) {
        QByteArray body = m_reply->readAll().left(kLoggedBody);
        // Error pages are text; anything else is not fit for the log.
        for (char &byte : body) {
            if (byte < 0x20 || byte > 0x7e)
                byte = '.';
        }
        Log()->Write(LOG_INFO, "ReadData, http error code:%d %s", status, body.constData());
        return 0;
    }
    if (!m_replyChecked) {
        *error = CheckRangeReply();
        if (*error != 0)
            return 0;
    }
    if (!m_file.isOpen()) {
        HeldFolder::Fault fault;
        if (!m_folder.Open(TmpName(block), O_WRONLY | O_APPEND | O_CREAT, &m_file, &fault)) {
            *error = TRANSFER_ERROR_FILE_OPEN;
            m_fault = fault.text;
            Log()->Write(LOG_INFO, "block file open failed: %s", fault.text.toUtf8().constData());
            return 0;
        }
    }
    QByteArray data = m_reply->readAll();
    m_readOverBound = m_reply->readBufferSize() > 0 && data.size() > m_reply->readBufferSize();
    if (data.isEmpty())
        return 0;
    const qint64 before = m_file.size();
    // The file holds exactly the counted bytes: anything else was written by
    // someone else, and the retry puts the file back to what is counted.
    if (before != block.loaded) {
        *error = TRANSFER_ERROR_SEGMENT_TRANSFER;
        Log()->Write(LOG_ERROR,
                     "block file size:%lld, loaded:%lld",
                     static_cast<long long>(before),
                     static_cast<long long>(block.loaded));
        return 0;
    }
    const qint64 room = RoomInSegment(block);
    if (room >= 0 && data.size() > room) {
        // Never past the range asked for: the rest is not this block's.
        Log()->Write(LOG_INFO,
                     "reply runs past its range, dropped:%lld",
                     static_cast<long long>(data.size() - room));
        data.truncate(int(room));
        if (data.isEmpty())
            return 0;
    }
    qint64 written = m_file.write(data);
    const qint64 after = m_file.size();
    if (written == data.size()) {
        *error = 0;
    } else {
        written = 0;
        *error = TRANSFER_ERROR_FILE_WRITE;
        Log()->Write(LOG_ERROR, "write data lost");
    }
    if (after - before != written)
        Log()->Write(LOG_INFO, "write speed is not synchronize !!!");
    return written;
}

qint64 CTransferThread::RoomInSegment(const TransferBlockInfo &block) const
{
    if (m_curSegNo < 0 || m_curSegNo >= block.segments.size())
        return -1;
    const qint64 end = block.segments.at(m_curSegNo).end;
    if (end < 0)
        return -1;
    // By the block's count, the one the file is cut back to on a resume.
    return qMax<qint64>(0, end + 1 - (block.begin + block.loaded));
}

void CTransferThread::AdjustReadBuffer(bool *throttled)
{
    *throttled = false;
    if (!m_reply)
        return;
    const qint64 current = m_reply->readBufferSize();
    DataCenter *data = DataCenter::GetInstance();
    ReadThrottle::Sample sample;
    sample.memoryPercent = data->GetMemoryPercent();
    sample.diskPercent = data->GetDiskBusyCount(m_drive);
    sample.availableMib = data->GetAvailableMemory();
    sample.modifiedMib = data->GetModifiedMemory();
    TransferBlockInfo block;
    ReadBlock(&block);
    const ReadThrottle::Result result = ReadThrottle::BufferSize(
        SettingManager::GetInstance()->GetDownloadSpeed(), block.filesize, m_taskId, sample);
    *throttled = result.throttled;
    if (result.throttled) {
        Log()->Write(LOG_INFO,
                     "mem-pecent:%d disk-percent:%d modifiedSize:%lld modifiedPercent:%lld, "
                     "percent:%.2f",
                     sample.memoryPercent,
                     sample.diskPercent,
                     static_cast<long long>(sample.modifiedMib),
                     static_cast<long long>(result.modifiedPercent),
                     result.factor);
    }
    // Told again after a read above it: the network thread does not always
    // keep a size, and the body then piles up without a bound whenever this
    // thread writes slower than the network reads.
    if (result.size != current || m_readOverBound)
        m_reply->setReadBufferSize(result.size);
    m_readOverBound = false;
}

void CTransferThread::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    Q_UNUSED(bytesReceived)
    m_stallTimer->start();
    if (m_firstTotal == -1) {
        m_firstTotal = qMax<qlonglong>(0, bytesTotal);
        TransferBlockInfo block;
        ReadBlock(&block);
        // The store had no size for the file when the task was made. Only a
        // length the head named counts: the last report of a reply without
        // one, or of one cut off, counts what came.
        const qint64 announced = m_reply ? WebFileSize::Announced(m_reply) : -1;
        if (block.filesize == 0 && announced > 0)
            TakeFileSize(block, announced);
    }
    RefreshPowerSave();
}

void CTransferThread::TakeFileSize(TransferBlockInfo &block, qint64 size)
{
    DataCenter *data = DataCenter::GetInstance();
    block.filesize = size;
    SaveBlock(block);
    int files = 0;
    int folders = 0;
    qint64 taskSize = 0;
    data->GetTaskSize(IsUpload(), m_taskId, &files, &folders, &taskSize);
    data->SetTaskSize(IsUpload(), m_taskId, files, folders, size);
    TransferElementInfo element;
    if (data->GetElementInfo(IsUpload(), m_blockId, &element) >= 1 && element.filesize == 0) {
        element.filesize = size;
        data->SaveElementInfo(IsUpload(), m_blockId, element);
    }
}

void CTransferThread::TakeArrivedSize()
{
    TransferBlockInfo block;
    ReadBlock(&block);
    // A file whose size no one knew ends where its reply ended cleanly: what
    // arrived is the file, and the check holds the file to it.
    if (block.blocksize != 0 || block.loaded <= 0)
        return;
    Log()->Write(LOG_INFO, "size learnt at the end:%lld", static_cast<long long>(block.loaded));
    block.blocksize = block.loaded;
    TakeFileSize(block, block.loaded);
}

void CTransferThread::FinishBlockFile(const TransferBlockInfo &block)
{
    const qint64 size = PlainSize(m_folder, TmpName(block));
    if (qMax<qint64>(0, size) != block.loaded)
        return;
    m_file.close();
    // Only a plain file of that name goes: a link there stays, and refuses the rename.
    if (size >= 0 && PlainSize(m_folder, DatName(block)) >= 0)
        m_folder.Remove(DatName(block), false);
    HeldFolder::Fault fault;
    const HeldFolder::Rename renamed
        = m_folder.RenameNew(TmpName(block), m_folder, DatName(block), &fault);
    if (renamed != HeldFolder::Renamed) {
        if (renamed == HeldFolder::Taken)
            fault.text = QStringLiteral("the name is taken");
        Log()->Write(LOG_INFO,
                     "[warning]rename tmp file failed: %s to %s in %s: %s",
                     qPrintable(TmpName(block)),
                     qPrintable(DatName(block)),
                     qPrintable(m_folder.Path()),
                     qPrintable(fault.text));
        return;
    }
    std::function<void(const QString &)> hook;
    {
        QMutexLocker lock(&s_hookMutex);
        hook = s_blockFileHook;
    }
    if (hook)
        hook(block.blockid);
}

void CTransferThread::SetBlockFileHookForTest(std::function<void(const QString &)> hook)
{
    QMutexLocker lock(&s_hookMutex);
    s_blockFileHook = std::move(hook);
}

CTransferThread::Resume CTransferThread::VerifyDownloadBlock(TransferBlockInfo block)
{
    const QString tmp = TmpName(block);
    const QString dat = DatName(block);
    // A link at a block file's name is neither cut, written through nor
    // renamed: the element fails, naming it.
    if (LinkAt(tmp) || LinkAt(dat)) {
        SetBlockError(TRANSFER_ERROR_FILE_OPEN);
        return ResumeFailed;
    }
    if (block.blocksize == 0 && block.loaded > 0) {
        // Of a file whose size no one knows nothing proves the rest would
        // follow on: it is fetched whole again.
        Log()->Write(LOG_INFO, "size unknown, the block starts again");
        m_folder.Remove(tmp, false);
        return ResumeAfresh;
    }
    const qint64 datSize = PlainSize(m_folder, dat);
    if (datSize >= 0) {
        if (datSize == block.blocksize) {
            // Renamed before the store learnt of it: the block is whole.
            m_folder.Remove(tmp, false);
            if (block.loaded != block.blocksize) {
                block.loaded = block.blocksize;
                SaveBlock(block);
            }
            return ResumeKeep;
        }
        // Anything else is partial again.
        m_folder.Remove(tmp, false);
        m_folder.RenameNew(dat, m_folder, tmp);
    }
    bool ok = false;
    const qint64 measured = PlainSize(m_folder, tmp);
    const qint64 target = PlainSize(m_folder, block.localname);
    if (measured >= 0) {
        ok = FitToLoaded(m_folder,
                         tmp,
                         measured,
                         block.loaded,
                         "tmp file size < block loaded!",
                         "tmp file resize failed!");
        if (ok && block.blocksize > 0 && block.loaded == block.blocksize)
            FinishBlockFile(block);
    } else if (block.loaded == 0) {
        ok = true; // nothing to resume
    } else if (block.loaded == block.blocksize) {
        ok = target == block.filesize;
        if (!ok)
            Log()->Write(LOG_INFO, "loaded = block size, but block file is not exist!");
    } else if (block.loaded == block.filesize) {
        ok = target == block.filesize;
        if (!ok)
            Log()->Write(LOG_INFO, "loaded = file size, but file is not exist!");
    } else {
        Log()->Write(LOG_INFO, "tmp and dat file are not exist!!!");
    }
    if (!ok) {
        Log()->Write(LOG_INFO,
                     "verify failed, fileSize:%lld loaded:%lld",
                     static_cast<long long>(qMax<qint64>(0, measured)),
                     static_cast<long long>(block.loaded));
        // The block starts again from its begin: no byte of before may stay.
        m_folder.Remove(tmp, false);
    }
    return ok ? ResumeKeep : ResumeAfresh;
}

bool CTransferThread::VerifyElement(const TransferElementInfo &element, MergeFailure *failure)
{
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    if (blocks.size() < 2)
        return CUtility::IntegrityVerify(
            m_transferType, m_taskId, element, &m_quit, nullptr, failure);
    // The manager checks it after its merge.
    return true;
}
