// CTransferThread: the upload path of a block, one signed part request per segment.
#include "CTransferThread.h"
#include "CUtility.h"
#include "ObjectStorageSigner.h"
#include "ObjectStorageUpload.h"
#include "PartReader.h"
#include "UploadPartRequest.h"
#include "UploadSource.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {
// Piece size PartMatches uses when hashing, so a part is never held whole in memory there. A 10
// MiB part is read as 4, 4 and 2 MiB.
constexpr qint64 kPartHashPiece = 4 * 1024 * 1024;

Logger *Log()
{
    return Logger::GetInstance();
}

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// An empty segment list gives false: a block with nothing in it counts as unconfirmed, not as
// done.
bool AllPartsHaveETags(const TransferBlockInfo &block)
{
    for (const TransferSegmentInfo &segment : block.segments) {
        if (segment.etag.isEmpty())
            return false;
    }
    return !block.segments.isEmpty();
}
} // namespace

// Runs one block from resume check to final state. The error can come from the resume, from
// sending, or from parts left without an ETag. Only a block without error, not stopped and with
// loaded equal to filesize goes on to FinishUploadElement.
int CTransferThread::HandleUpload(TransferBlockInfo &block, TransferElementInfo element)
{
    Infor trace(LOG_DEBUG, "CTransferThread_CTransferThread::HandleUpload");
    int error = 0;
    if (CheckResume(block, element))
        error = SendParts(block, element);
    else
        error = block.error != 0 ? block.error : TRANSFER_ERROR_TRANSFER;
    if (m_file.isOpen())
        m_file.close();
    // Progress and ETags were saved through other copies of the block, so this one is read again
    // before its ETags and loaded count are judged.
    ReadBlock(&block);
    // A stopped upload may well have parts without an ETag, so m_quit keeps it from being marked
    // as failed here.
    if (error == 0 && !m_quit && !AllPartsHaveETags(block)) {
        // Parts without a confirmed ETag (no credentials, a wrong ETag) make
        // a block that only looks finished: it fails and is retried.
        Log()->Write(LOG_INFO, "block has unconfirmed parts");
        error = TRANSFER_ERROR_SEGMENT_TRANSFER;
        SetBlockError(error);
        ReadBlock(&block);
    }
    bool finished = false;
    DataCenter *data = DataCenter::GetInstance();
    if (error != 0) {
        // The error goes into a freshly read record. The element parameter is a copy from before
        // the upload, and saving it would undo what was stored meanwhile.
        TransferElementInfo stored;
        if (data->GetElementInfo(IsUpload(), m_blockId, &stored) < 1) {
            Log()->Write(LOG_INFO, "--- can not find element, before exit uploading !!!");
        } else {
            TransferLifecycle::Fail(&stored, error);
            data->SaveElementInfo(IsUpload(), m_blockId, stored);
        }
    } else if (block.filesize == block.loaded && !m_quit) {
        error = FinishUploadElement(element, &finished);
    }
    return EndTransfer(error, finished);
}

// Sends the block's parts one after another and skips those that already have an ETag. A quit or
// an empty token ends the loop with error 0, so HandleUpload has to look at the ETags itself.
int CTransferThread::SendParts(TransferBlockInfo &block, const TransferElementInfo &element)
{
    const std::string bucket = Utf8(element.bucket);
    const std::string object = Utf8(element.objectid);
    const std::string uploadId = Utf8(element.uploadid);
    InitNetwork(block, element);
    DataCenter *data = DataCenter::GetInstance();
    // Part numbers are base + i + 1: with base 10 the first segment is part 11. VerifyUploadBlock
    // matches listed parts by the same formula, so both must change together.
    const int base
        = data->GetPartNumberBase(IsUpload(), m_taskId, element, m_blockNo, m_perSegSize);
    Log()->Write(LOG_DEBUG,
                 "+++++ partStartNo:%d m_perSegSize:%lld",
                 base,
                 static_cast<long long>(m_perSegSize));
    int error = 0;
    for (int i = 0; i < block.segments.size(); ++i) {
        if (m_quit)
            break;
        QString id;
        QString secret;
        QString endpoint;
        QString token;
        // Asked for again on each pass, so a token replaced during a long block is used from the
        // next part on.
        data->GetOssToken(&id, &secret, &endpoint, &token);
        if (token.isEmpty())
            break;
        const ObjectStorageCredentials credentials{Utf8(id), Utf8(secret), Utf8(token)};
        // onUploadProgress reads both members to know which segment to credit and from what count,
        // so they are set before the request starts.
        m_curSegNo = i;
        m_partSent = 0;
        const int partNumber = base + i + 1;
        if (!block.segments.at(i).etag.isEmpty()) {
            Log()->Write(LOG_INFO, "this seg : %d, has uploaded", partNumber);
        } else {
            ForgetPartProgress(i);
            Log()->Write(LOG_DEBUG, "----------->>> upload page:%d", partNumber);
            UploadPartRequest request(bucket, object, uploadId, partNumber, Utf8(endpoint));
            // Signing has to come before SendPart, which copies the headers of the request into
            // the network request.
            ObjectStorageSigner::Sign(credentials, request);
            SendPart(block, i, request);
        }
        // SendPart returns nothing: a failure reaches this loop only as the error in the stored
        // block. A part that merely lacks a valid ETag, with no error stored, lets the loop go on
        // to the next one.
        ReadBlock(&block);
        error = block.error;
        if (error != 0) {
            Log()->Write(LOG_INFO, "[error]seg upload, %d %x %x", i, block.error, block.status);
            break;
        }
        if (block.segments.isEmpty()) {
            Log()->Write(LOG_INFO, "!!! segment is empty");
            break;
        }
    }
    return error;
}

// Works on a fresh record. MergeUpload gets it by reference, so whatever the merge writes there is
// seen by the verification and by CompletionError. A failed merge skips the verification.
int CTransferThread::FinishUploadElement(TransferElementInfo element, bool *finished)
{
    DataCenter *data = DataCenter::GetInstance();
    data->GetElementInfo(IsUpload(), m_blockId, &element);
    const bool merged = MergeUpload(element);
    const bool verified = merged && VerifyElement(element);
    // A quit is looked at before the completion starts, not after it.
    const int error = TransferLifecycle::MergeCheckError(
        merged, verified, false, ObjectStorageUpload::CompletionError(element));
    return SettleElement(element, error, finished);
}

// Sends one part and keeps its ETag only if it equals the MD5 of the bytes sent. Otherwise the
// segment stays without an ETag, which marks it for sending again.
void CTransferThread::SendPart(const TransferBlockInfo &block,
                               int index,
                               const ObjectStorageRequest &request)
{
    QString md5;
    QString etag;
    UploadSegment(block, index, request);
    // UploadSegment starts the MD5 right after put, so this tells whether a request went out and
    // there is an answer to wait for.
    if (m_parts.Md5Started()) {
        HandleNetRequest(&etag);
        etag = etag.toUpper();
        md5 = m_parts.TakeMd5();
    } else {
        Log()->Write(LOG_INFO, "upload segment md5 is empty, maybe read data failed");
    }
    // The empty test is needed on its own: when nothing was sent, both strings are empty and would
    // compare as equal. The comparison is case-sensitive, hence the upper-casing above.
    if (etag.isEmpty() || etag != md5) {
        Log()->Write(
            LOG_INFO, "[error]eTag is empty or verify failed: %s", etag.toUtf8().constData());
        return;
    }
    // The block parameter dates from before the request. Saving it would roll back the loaded
    // counts that onUploadProgress stored while the part was going out.
    TransferBlockInfo current;
    ReadBlock(&current);
    if (index >= current.segments.size()) {
        Log()->Write(LOG_DEBUG, "upload, segment is empty");
        return;
    }
    current.segments[index].etag = etag;
    SaveBlock(current);
    RefreshElement(TransferLifecycle::Progress::PartConfirmed);
    Log()->Write(LOG_DEBUG, "ETag:%s", etag.toUtf8().constData());
}

// Turns the signed request into a Qt request, reads the segment and starts the PUT without waiting
// for the answer. Each early return leaves the MD5 unstarted, which SendPart takes as nothing
// sent.
void CTransferThread::UploadSegment(const TransferBlockInfo &block,
                                    int index,
                                    const ObjectStorageRequest &request)
{
    Infor trace(LOG_DEBUG, "CTransferThread_CTransferThread::UploadSegment");
    if (request.Method() != "PUT")
        return;
    QMap<QString, QString> headers;
    for (const auto &header : request.GetHeaders())
        headers.insert(QString::fromStdString(header.first), QString::fromStdString(header.second));
    SetRequestHeaders(headers);
    const std::string query = request.Query();
    QString url = ObjectStorageUpload::Scheme() + QStringLiteral("://")
                  + QString::fromStdString(request.Host() + request.Path());
    if (!query.empty())
        url += QLatin1Char('?') + QString::fromStdString(query);
    m_request->setUrl(QUrl(url, QUrl::TolerantMode));
    if (url.contains(QLatin1String("https://")))
        ApplySslConfiguration(m_request);
    // Checked before each part, since the file can change between two parts of the same block.
    if (SourceResized(block)) {
        FailResized();
        return;
    }
    if (!m_file.isOpen() && !OpenSource())
        return;
    const TransferSegmentInfo segment = block.segments.value(index);
    const QByteArray data = PartReader::Read(m_file.handle(), segment.begin, segment.segsize);
    // A part shorter than planned is never sent: it would only make an
    // object the completion refuses.
    if (data.size() != segment.segsize || segment.segsize <= 0) {
        // The size may have changed between the first check and the read. Asking again separates a
        // resized file from a plain read failure, which gets a different error.
        if (SourceResized(block)) {
            FailResized();
            return;
        }
        Log()->Write(LOG_INFO, "upload read data failed!!!");
        SetBlockError(TRANSFER_ERROR_FILE_OPEN);
        return;
    }
    m_reply = m_manager->put(*m_request, data);
    m_parts.StartMd5(data);
}

// Opens the file for the current element. A refusal fails the element at once. Other failures are
// only logged: the part then gets no ETag, and HandleUpload reports the block as unconfirmed.
bool CTransferThread::OpenSource()
{
    TransferElementInfo element;
    DataCenter *data = DataCenter::GetInstance();
    if (data->GetElementInfo(IsUpload(), m_blockId, &element) < 1)
        return false;
    QString why;
    const UploadSource::Opened opened = UploadSource::Open(m_taskId, element, &m_file, &why);
    if (opened == UploadSource::OpenedFile)
        return true;
    Log()->Write(LOG_INFO, "upload failed to open upload file: %s", why.toUtf8().constData());
    if (opened == UploadSource::Refused) {
        // Not the file listed: the element fails, naming it, and no part goes.
        FailRequest(TRANSFER_ERROR_FILE_OPEN);
        // Read again after FailRequest, so that adding the message does not write back a record
        // from before the failure.
        if (data->GetElementInfo(IsUpload(), m_blockId, &element) >= 1) {
            element.message = why;
            data->SaveElementInfo(IsUpload(), m_blockId, element);
        }
    }
    return false;
}

// A file that is not open is passed as size -1. Path and name are joined without a separator, so
// the path must already end with one.
bool CTransferThread::SourceResized(const TransferBlockInfo &block)
{
    // The name and the open file both: a save that replaces the file leaves
    // the old one open, a cut in place shows on the open one too.
    return UploadSource::IsResized(
        block.path + block.name, block.filesize, m_file.isOpen() ? m_file.size() : -1);
}

void CTransferThread::FailResized()
{
    Log()->Write(LOG_INFO, "upload file resized, no part more sent");
    FailRequest(UploadSource::kResizedError, UploadSource::kResizedCode);
}

void CTransferThread::ForgetPartProgress(int index)
{
    // A part sent again counts its bytes again: what its last try counted
    // goes, or the block would seem to hold more than the file.
    TransferBlockInfo block;
    ReadBlock(&block);
    if (index >= block.segments.size() || block.segments.at(index).loaded == 0)
        return;
    // With 30 bytes loaded in the block and 10 in this segment, 20 remain. The lower bound of 0
    // keeps counts that disagree from going negative.
    block.loaded = qMax<qint64>(0, block.loaded - block.segments.at(index).loaded);
    block.segments[index].loaded = 0;
    SaveBlock(block);
}

// m_request serves one part after another. setRawHeader replaces a header of the same name, but
// one that a later part does not set stays from the part before.
void CTransferThread::SetRequestHeaders(const QMap<QString, QString> &headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        m_request->setRawHeader(it.key().toLatin1(), it.value().toLatin1());
}

// The sent value is a running total for the current request, so only the difference to the last
// call is added to the block: 1000 and then 2500 add 1000 and 1500.
void CTransferThread::onUploadProgress(qlonglong sent, qlonglong total)
{
    if (total == 0)
        return;
    // Bytes that left the machine are no progress until the store confirms
    // the part: the retry count is reset when its ETag is kept.
    RefreshPowerSave();
    // Starting a running QTimer restarts it, so the stall time counts from the latest progress.
    m_stallTimer->start();
    const qint64 previous = m_partSent;
    m_partSent = sent;
    TransferBlockInfo block;
    ReadBlock(&block);
    if (block.segments.isEmpty()) {
        Log()->Write(LOG_INFO, "upload progress, segment is empty");
        return;
    }
    // m_curSegNo is used as an index below, so it is checked against the freshly read block first.
    // The error is saved before the transfer is ended, so it is in the store when SendParts reads
    // the block.
    const int error = CheckSegmentNo(block);
    if (error != 0) {
        block.error = error;
        SaveBlock(block);
        if (m_reply) {
            TerminateTransfer();
            Log()->Write(LOG_INFO, "[error]read:%x", error);
        }
        return;
    }
    block.segments[m_curSegNo].loaded = sent;
    block.loaded += sent - previous;
    SaveBlock(block);
}

// Compares the saved segments with the parts the store lists and decides how to resume. The block
// is a copy: the corrected ETags and counts reach the caller only through SaveBlock.
CTransferThread::Resume CTransferThread::VerifyUploadBlock(TransferBlockInfo block,
                                                           const TransferElementInfo &element)
{
    if (block.filesize < m_perSegSize || block.segments.isEmpty())
        return ResumeAfresh;
    QList<UploadedPartInfo *> parts;
    const int listed = CUtility::ListUploadedParts(element, parts);
    if (listed == ObjectStorageUpload::kUploadGone) {
        // Parts sent to that id would all be refused: the upload starts anew.
        Log()->Write(LOG_INFO, "upload id is unknown to object storage");
        FailRequest(TRANSFER_ERROR_TRANSFER, UPLOAD_ERRORCODE_GONE);
        return ResumeFailed;
    }
    // Without a list there is nothing to compare, so the saved ETags and counts stay as they are.
    if (listed == -2) {
        Log()->Write(LOG_INFO, "failed to get upload part list, ignore verify");
        return ResumeKeep;
    }
    if (parts.isEmpty())
        return ResumeAfresh;
    const int base = DataCenter::GetInstance()->GetPartNumberBase(
        IsUpload(), m_taskId, element, m_blockNo, m_perSegSize);
    qint64 sum = 0;
    for (int i = 0; i < block.segments.size(); ++i) {
        TransferSegmentInfo &segment = block.segments[i];
        const UploadedPartInfo *found = nullptr;
        for (const UploadedPartInfo *part : qAsConst(parts)) {
            if (part->partNumber == base + i + 1)
                found = part;
        }
        // Clearing the ETag is what makes SendParts send this part again.
        if (!found || !PartMatches(block, segment, *found)) {
            segment.etag.clear();
            segment.loaded = 0;
            continue;
        }
        segment.etag = found->etag.toUpper();
        segment.loaded = found->size;
        // The block's count is rebuilt from matched parts alone: of three 5 MiB segments with two
        // matching, loaded becomes 10 MiB. PartMatches has made sure that the listed size equals
        // segsize.
        sum += segment.segsize;
    }
    // The list holds plain pointers that are freed here, so what is needed from a found part is
    // copied out before.
    qDeleteAll(parts);
    block.loaded = sum;
    SaveBlock(block);
    return ResumeKeep;
}

// Tests from cheap to costly: size, then the saved ETag, and only without one the MD5 of the local
// bytes.
bool CTransferThread::PartMatches(const TransferBlockInfo &block,
                                  const TransferSegmentInfo &segment,
                                  const UploadedPartInfo &part)
{
    const QString listed = part.etag.toUpper();
    if (part.size != segment.segsize) {
        Log()->Write(LOG_INFO,
                     "part %d listed with %lld bytes, not %lld",
                     part.partNumber,
                     static_cast<long long>(part.size),
                     static_cast<long long>(segment.segsize));
        return false;
    }
    // The ETag confirmed when the part was sent; a part whose answer never
    // came is compared with the local bytes' MD5, the ETag it must have.
    if (!segment.etag.isEmpty())
        return segment.etag.toUpper() == listed;
    Q_UNUSED(block)
    // The file the parts are read from: a part of another file is no match.
    if ((!m_file.isOpen() && !OpenSource()) || !m_file.seek(segment.begin))
        return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    qint64 left = segment.segsize;
    // A quit leaves the loop with bytes left over, and the check on left below then makes the part
    // count as no match.
    while (left > 0 && !m_quit) {
        const QByteArray piece = m_file.read(qMin(left, kPartHashPiece));
        // End of file or a read error; without this return, left would never shrink and the loop
        // would not end.
        if (piece.isEmpty())
            return false;
        md5.addData(piece);
        left -= piece.size();
    }
    const bool same = left == 0 && QString::fromLatin1(md5.result().toHex().toUpper()) == listed;
    if (!same)
        Log()->Write(LOG_INFO, "part %d listed with another ETag", part.partNumber);
    return same;
}

bool CTransferThread::MergeUpload(TransferElementInfo &element)
{
    Infor trace(LOG_DEBUG, "CTransferThread_CTransferThread::MergeUpload");
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    if (blocks.size() >= 2)
        return true;
    // The pointers lead into the local blocks list, which must not grow or go away until
    // CompleteUpload returns.
    QList<TransferBlockInfo *> pointers;
    for (TransferBlockInfo &block : blocks)
        pointers.append(&block);
    return CUtility::CompleteUpload(pointers, element);
}
