/*
 * Transfers one block of a download or upload on a thread of its own, segment by segment. run()
 * takes the block and direction from the thread id, prepares the element's address or upload ids,
 * hands over to HandleUpload or HandleDownload and stores the resulting status. Blocks of one
 * element cooperate through the store: one fetches the address or ids and saves them, the others
 * poll for them. Requests are asynchronous, but HandleNetRequest waits for each in a local event
 * loop. Quit() comes from outside and touches only m_quit and, under m_loopMutex, m_loop.
 */
#include "CTransferThread.h"

#include "CUtility.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/RequestRules.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {
constexpr qint64 kUploadSegment = 16777216;
// Up to this many segments of the normal size are allowed, which is 16,777,216,000 bytes with the
// default; larger files get larger segments instead of more of them.
constexpr int kUploadSegmentsAtMost = 1000;
constexpr int kUploadParts = 999;
constexpr int kFirstBlockPollMs = 50;
constexpr int kWebPickLength = 17;
constexpr int kLongErrorText = 1024;
// Atomic because block threads read these three while the setters below may change them.
std::atomic<int> s_stallMs{CTransferThread::kStallMs};
std::atomic<qint64> s_uploadSegment{kUploadSegment};
std::atomic<qint64> s_downloadSegment{CTransferThread::kDownloadSegment};

std::string Trace(const char *method)
{
    return std::string("CTransferThread_") + method;
}

Logger *Log()
{
    return Logger::GetInstance();
}

// The address's own cookies, as a Cookie header carries them.
QString CookiePairs(const QList<QNetworkCookie> &cookies)
{
    // Each pair ends with a semicolon, as in "a=1;b=2;". No cookies give an empty string, which
    // PrepareRequest takes as the sign to leave the header alone.
    QString text;
    for (const QNetworkCookie &cookie : cookies)
        text += QString::fromLatin1(cookie.name() + '=' + cookie.value()) + QLatin1Char(';');
    return text;
}
} // namespace

CTransferThread::CTransferThread() = default;

CTransferThread::~CTransferThread()
{
    // Covers a transfer that did not pass through EndTransfer. After one that did, the pointers
    // are null and this does nothing.
    ReleaseNetwork();
}

void CTransferThread::SetStallMsForTest(int ms)
{
    // Zero or a negative value restores the default. InitNetwork copies the value into the timer,
    // so a transfer already set up keeps its interval.
    s_stallMs = ms > 0 ? ms : kStallMs;
}

void CTransferThread::SetUploadPartSizeForTest(qint64 bytes)
{
    // The limit for normal-sized segments moves along: with 100 bytes, files up to 100,000 bytes
    // are cut at 100, and a file of 200,000 bytes is cut at 200.
    s_uploadSegment = bytes > 0 ? bytes : kUploadSegment;
}

void CTransferThread::SetDownloadSegmentForTest(qint64 bytes)
{
    s_downloadSegment = bytes > 0 ? bytes : kDownloadSegment;
}

void CTransferThread::Quit()
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::Quit"));
    // exchange() returns the old value, so only the first caller goes on to end the loop.
    if (m_quit.exchange(true)) {
        Log()->Write(LOG_INFO,
                     "transfer thread:%lld is about to quit, don't repeat",
                     static_cast<long long>(GetThreadId()));
        return;
    }
    // The loop lives on the block thread: only a queued quit is safe from here.
    QMutexLocker lock(&m_loopMutex);
    // m_loop is null outside a transfer; then the flag alone has to end the work. Holding the lock
    // keeps ReleaseNetwork from deleting the loop between the check and the call.
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool CTransferThread::IsUpload() const
{
    return m_transferType == TRANSFER_UPLOAD;
}

void CTransferThread::run()
{
    Log()->Write(LOG_DEBUG, "***Run***");
    Infor trace(LOG_DEBUG, Trace("CTransferThread::run"));
    CBaseThread::run();
    // The applied setting is remembered, because RefreshPowerSave compares against it to notice a
    // change during the transfer.
    m_blockSleep = SettingManager::GetInstance()->GetAwayModeBlockSleep();
    if (m_blockSleep)
        m_powerSaveBlocker.ApplyBlock();
    // Without a valid block there is no row to put a status in, so this path only undoes the sleep
    // block and leaves.
    if (!ParseThreadId()) {
        Log()->Write(LOG_ERROR, "thread have wrong param");
        m_powerSaveBlocker.RemoveBlock();
        return;
    }
    TransferBlockInfo block;
    ReadBlock(&block);
    LogBlock(block);
    SetBlockStatus(block, BLOCK_STATUS_RUNNING);
    TransferElementInfo element;
    PrepareTransfer(block, element);
    // The element's state after preparation decides for the block: a failed or already finished
    // element needs no transfer, and anything else goes on to the handler for its direction.
    int status = TransferLifecycle::BlockStatusFromElement(element.status);
    if (status == BLOCK_STATUS_FAILED) {
        SetBlockError(element.error);
    } else if (status == BLOCK_STATUS_FINISHED) {
        ReadBlock(&block);
        // A finished element counts as fully loaded. This must be saved before SetBlockStatus
        // below, which reads the block again and would drop an unsaved value.
        block.loaded = block.blocksize;
        SaveBlock(block);
    } else if (IsUpload()) {
        status = HandleUpload(block, element);
    } else {
        status = HandleDownload(block, element);
    }
    SetBlockStatus(block, status);
    // Clears what belonged to this transfer, so that another run of the same object would begin at
    // segment 0 without a pending quit, an open file or a held folder.
    m_curSegNo = 0;
    m_quit = false;
    if (m_file.isOpen())
        m_file.close();
    m_folder = HeldFolder();
    m_root.reset();
    m_powerSaveBlocker.RemoveBlock();
}

bool CTransferThread::ParseThreadId()
{
    // The thread id has the form block, underscore, direction: "b7_1" gives block "b7" and
    // direction 1. A block id containing an underscore would be cut short.
    const QStringList parts = GetId().toString().split(QLatin1Char('_'));
    if (!parts.isEmpty())
        m_blockId = parts.at(0);
    if (parts.size() >= 2)
        m_transferType = parts.at(1).toInt();
    // The direction must be set by now, since IsUpload() selects the records that are searched. A
    // negative block number or an empty task id makes the thread id invalid.
    m_blockNo = DataCenter::GetInstance()->GetBlockTaskId(IsUpload(), m_blockId, &m_taskId);
    return !m_blockId.isEmpty() && !m_taskId.isEmpty() && m_blockNo >= 0;
}

void CTransferThread::PrepareTransfer(TransferBlockInfo &block, TransferElementInfo &element)
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::PrepareTransfer"));
    // Read once, so that limit and size agree. A file of 20,000,000,000 bytes is over the default
    // limit and gets segments of 20,000,000,000 / 999 = 20,020,020 bytes; cut as a single block,
    // the 20 bytes left over go into the last of its 999 segments.
    const qint64 part = s_uploadSegment;
    if (!IsUpload())
        m_perSegSize = s_downloadSegment;
    else if (block.filesize <= kUploadSegmentsAtMost * part)
        m_perSegSize = part;
    else
        m_perSegSize = block.filesize / kUploadParts;
    DataCenter *data = DataCenter::GetInstance();
    if (data->GetElementInfo(IsUpload(), m_blockId, &element) < 1) {
        TransferLifecycle::Fail(&element, TRANSFER_ERROR_INIT);
        data->SaveElementInfo(IsUpload(), m_blockId, element);
        Log()->Write(LOG_INFO, "failed to get block element");
        return;
    }
    // One block asks for the address or ids; the others wait for its result in the store instead
    // of asking again.
    if (!FetchesAddress(block, element)) {
        WaitForFirstBlock(block, element);
        return;
    }
    if (IsUpload()) {
        PrepareUpload(element);
    } else {
        // An address already in the element is used as it is. The request is given a function that
        // reads m_quit, so a stop can be noticed while it runs.
        if (element.downloadurl.isEmpty())
            CUtility::GetDownloadUrl(m_taskId, &element, [this] { return m_quit.load(); });
        if (element.downloadurl.isEmpty()) {
            // The address request may have named its own cause.
            TransferLifecycle::Fail(&element,
                                    element.error != TRANSFER_ERROR_NONE
                                        ? element.error
                                        : TRANSFER_ERROR_NO_PARAMETERS);
            Log()->Write(LOG_INFO, "failed to get download information");
        }
    }
    // The file id is stored with the block because CreateSegments copies it into each segment. A
    // failure noted in the element is saved below as well, which is how the waiting blocks come to
    // see it.
    block.fileid = element.fileid;
    SaveBlock(block);
    // Makes the address visible to the threads of the element's other blocks.
    data->SaveElementInfo(IsUpload(), m_blockId, element);
}

bool CTransferThread::FetchesAddress(const TransferBlockInfo &block,
                                     const TransferElementInfo &element) const
{
    if (block.blockno == 0)
        return true;
    // An upload's ids outlive a stop; a download's address is asked again at
    // each start, by the first block that runs: a whole block 0 stays idle.
    if (IsUpload())
        return false;
    // With blocks 0 and 1 finished and 2 and 3 not, block 2 finds nothing unfinished before it and
    // asks, while block 3 sees block 2 and waits.
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    for (const TransferBlockInfo &other : qAsConst(blocks)) {
        if (other.blockno < block.blockno && other.status != BLOCK_STATUS_FINISHED)
            return false;
    }
    return true;
}

void CTransferThread::PrepareUpload(TransferElementInfo &element)
{
    // The blocks the manager cut decide how the upload is initiated and completed.
    QList<TransferBlockInfo> blocks;
    DataCenter::GetInstance()->GetElementBlocks(IsUpload(), m_taskId, element, &blocks);
    // Set before the calls below, which are given the element. An empty list leaves the stored
    // count as it was.
    if (!blocks.isEmpty())
        element.blockcount = blocks.size();
    // A stored callbackurl skips the quick upload and a stored uploadid skips the initiation, so a
    // resumed upload goes on with the ids it has. Either outcome of the quick upload that settles
    // the element returns before a multipart upload is begun.
    if (element.callbackurl.isEmpty()) {
        CUtility::QuickUpload(m_transferType, m_taskId, m_blockId, &element, &m_quit);
        if (element.status == ELEMENT_STATUS_FAILED) {
            Log()->Write(LOG_INFO, "failed to get object id");
            return;
        }
        if (element.status == ELEMENT_STATUS_FINISHED) {
            Log()->Write(LOG_INFO, "quick upload");
            return;
        }
    }
    if (element.uploadid.isEmpty())
        CUtility::InitMultipartUpload(element);
    if (element.uploadid.isEmpty()) {
        TransferLifecycle::Fail(&element, TRANSFER_ERROR_NO_PARAMETERS);
        Log()->Write(LOG_INFO, "failed to get upload id");
    }
}

void CTransferThread::WaitForFirstBlock(TransferBlockInfo &block, TransferElementInfo &element)
{
    DataCenter *data = DataCenter::GetInstance();
    // An upload needs bucket, object id and upload id together; having just some of them means the
    // first block is still at work.
    const auto ready = [this, &element] {
        if (IsUpload()) {
            return !element.bucket.isEmpty() && !element.objectid.isEmpty()
                   && !element.uploadid.isEmpty();
        }
        return !element.downloadurl.isEmpty();
    };
    // The wait ends when the data is there, when this thread is told to quit, or when the element
    // has settled. The caller is not told which; run() goes by the element's status.
    while (!ready() && !m_quit) {
        if (TransferLifecycle::IsElementSettled(element.status)) {
            Log()->Write(LOG_INFO, "element transfer quit, %d", element.status);
            break;
        }
        QThread::msleep(kFirstBlockPollMs);
        data->GetElementInfo(IsUpload(), m_blockId, &element);
    }
    if (!IsUpload()) {
        block.fileid = element.fileid;
        SaveBlock(block);
    }
}

bool CTransferThread::CheckResume(TransferBlockInfo &block, const TransferElementInfo &element)
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::CheckResume"));
    Resume resume = ResumeAfresh;
    if (IsUpload())
        resume = VerifyUploadBlock(block, element);
    else
        resume = VerifyDownloadBlock(block);
    // The block is read again after the check, since the check may have changed the stored copy
    // and the caller goes on with this one.
    if (resume == ResumeFailed) {
        ReadBlock(&block);
        return false;
    }
    if (resume == ResumeKeep) {
        ReadBlock(&block);
        // Progress is kept only if something was loaded. CreateSegments then returns at once
        // unless the stored segment list is empty.
        if (block.loaded != 0) {
            CreateSegments(block);
            return true;
        }
    }
    Log()->Write(LOG_INFO, "----------------> new segment");
    // The list has to be cleared first, because CreateSegments leaves an existing one alone.
    block.segments.clear();
    block.loaded = 0;
    CreateSegments(block);
    return true;
}

void CTransferThread::CreateSegments(TransferBlockInfo &block)
{
    if (!block.segments.isEmpty())
        return;
    // A download of 250 bytes from offset 1000 with segments of 100 gives 1000-1099, 1100-1199 and
    // 1200-1249. An upload of the same size gives two parts, 1000-1099 and 1100-1249, because its
    // remainder joins the last part. An upload smaller than one segment becomes a single part of
    // its own size.
    qint64 count = block.blocksize / m_perSegSize;
    const qint64 rest = block.blocksize % m_perSegSize;
    qint64 lastSize = m_perSegSize;
    if (IsUpload()) {
        if (count <= 0) {
            count = 1;
            lastSize = rest;
        } else {
            // The last part absorbs the remainder.
            lastSize = m_perSegSize + rest;
        }
    } else if (rest != 0) {
        ++count;
        lastSize = rest;
    } else if (block.filesize == 0) {
        count = 1;
    }
    for (qint64 i = 0; i < count; ++i) {
        TransferSegmentInfo segment;
        segment.segno = int(i);
        segment.segsize = i == count - 1 ? lastSize : m_perSegSize;
        segment.begin = block.begin + i * m_perSegSize;
        // end is inclusive, as in an HTTP range, hence the minus one.
        segment.end = segment.begin + segment.segsize - 1;
        if (block.filesize == 0) {
            // An empty file: one open-ended request.
            segment.begin = 0;
            segment.end = -1;
        }
        segment.fileid = block.fileid;
        segment.blockid = block.blockid;
        segment.blockno = block.blockno;
        block.segments.append(segment);
    }
    Log()->Write(LOG_DEBUG, "segnum:%d", int(block.segments.size()));
    SaveBlock(block);
}

void CTransferThread::InitNetwork(const TransferBlockInfo &block,
                                  const TransferElementInfo &element)
{
    Q_UNUSED(block)
    {
        // Quit() reads m_loop from another thread, so the pointer changes only under this lock.
        QMutexLocker lock(&m_loopMutex);
        m_loop = new QEventLoop;
    }
    // Qt objects belong to the thread that creates them, and a timer can be started only there, so
    // this has to run on the block thread and not in the constructor.
    m_manager = new QNetworkAccessManager;
    m_request = new QNetworkRequest;
    m_stallTimer = new QTimer;
    m_stallTimer->setInterval(s_stallMs);
    // A stalled connection emits no error of its own, so the timer calls onError itself. With the
    // timer as context, the connection ends when the timer is deleted.
    connect(m_stallTimer, &QTimer::timeout, m_stallTimer, [this] {
        Log()->Write(LOG_INFO, "no data for %d ms", s_stallMs.load());
        if (m_reply && m_reply->isRunning())
            onError(QNetworkReply::TimeoutError);
    });
    PrepareRequest(IsUpload(), element, m_request);
}

void CTransferThread::PrepareRequest(bool upload,
                                     const TransferElementInfo &element,
                                     QNetworkRequest *request)
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QMap<QString, QString> headers = login.cookies;
    if (upload) {
        // Parts go to object storage, which is no host of the service.
        headers.clear();
    } else {
        request->setUrl(QUrl(element.downloadurl, QUrl::TolerantMode));
        if (element.downloadurl.contains(QLatin1String("https://")))
            ApplySslConfiguration(request);
        // The login cookie stays on the service's own hosts.
        RequestRules::KeepCookieHome(element.downloadurl, &headers);
    }
    // Each redirect is checked by GuardRedirects when the request is sent.
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::UserVerifiedRedirectPolicy);
    DataCenter *data = DataCenter::GetInstance();
    // A pick of 18 or more characters gets the web user agent; 17 or fewer, including none, gets
    // the normal one.
    headers.insert(QStringLiteral("User-Agent"),
                   element.pick.size() > kWebPickLength ? data->GetWebUserAgent()
                                                        : data->GetUserAgent());
    const QString addressCookies = CookiePairs(element.cookies);
    const QString cookieKey = QStringLiteral("cookie");
    // The index operator creates the entry if there is none, so an upload, whose headers were
    // cleared, still sends the address's own cookies.
    if (!addressCookies.isEmpty())
        headers[cookieKey] += addressCookies;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request->setRawHeader(it.key().toLatin1(), it.value().toLatin1());
}

void CTransferThread::ReleaseNetwork()
{
    // The timer goes first, so its callback cannot meet half-released members. Each pointer is set
    // to null, which makes a second call harmless.
    delete m_stallTimer;
    m_stallTimer = nullptr;
    delete m_request;
    m_request = nullptr;
    {
        // Under the lock Quit() sees either a live loop or null. A quit already queued is dropped
        // by Qt together with its receiver.
        QMutexLocker lock(&m_loopMutex);
        delete m_loop;
        m_loop = nullptr;
    }
    if (m_manager)
        m_manager->deleteLater();
    m_manager = nullptr;
    m_reply = nullptr;
}

void CTransferThread::ApplySslConfiguration(QNetworkRequest *request)
{
    // Peers are verified as Qt does by default; nothing older than TLS 1.2.
    QSslConfiguration config = request->sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    request->setSslConfiguration(config);
}

void CTransferThread::HandleNetRequest(QString *etag)
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::HandleNetRequest"));
    if (etag)
        etag->clear();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    if (IsUpload()) {
        // These connections are direct because the thread object belongs to the thread that
        // created it; a queued slot would run there instead of on the block thread, where the
        // reply and the file are in use.
        connect(reply,
                &QNetworkReply::uploadProgress,
                this,
                &CTransferThread::onUploadProgress,
                Qt::DirectConnection);
    } else {
        connect(reply,
                &QNetworkReply::readyRead,
                this,
                &CTransferThread::onReadyRead,
                Qt::DirectConnection);
        connect(reply,
                &QNetworkReply::downloadProgress,
                this,
                &CTransferThread::onDownloadProgress,
                Qt::DirectConnection);
    }
    connect(
        reply, &QNetworkReply::finished, this, &CTransferThread::onFinished, Qt::DirectConnection);
    connect(reply,
            &QNetworkReply::errorOccurred,
            this,
            &CTransferThread::onError,
            Qt::DirectConnection);
    // Connected after onFinished, and Qt calls slots in the order of connection, so the result is
    // handled before the loop is told to end.
    connect(reply, &QNetworkReply::finished, m_loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, m_loop, &QEventLoop::quit, Qt::DirectConnection);
    RequestRules::GuardRedirects(reply, m_request->hasRawHeader("cookie"));
    m_stallTimer->start();
    // A quit set earlier skips the wait. One that comes between this check and exec() is queued on
    // the loop and ends it as soon as it processes events.
    if (!m_quit)
        m_loop->exec();
    m_stallTimer->stop();
    // Quit ended the wait while the request still runs.
    if (m_reply && m_reply->isRunning())
        TerminateTransfer();
    // onFinished only scheduled the reply's deletion, so its headers are still readable here.
    // After an abort m_reply is null and the etag stays empty. A header of "ABC" in quotes is
    // returned as ABC.
    if (IsUpload() && m_reply && etag) {
        *etag = QString::fromLatin1(m_reply->rawHeader("ETag"))
                    .remove(QLatin1Char('"'))
                    .remove(QLatin1Char('\''));
    }
}

void CTransferThread::onError(QNetworkReply::NetworkError code)
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::onError"));
    TransferBlockInfo block;
    ReadBlock(&block);
    Log()->Write(LOG_INFO, "net error:%d", int(code));
    // Object storage answers 404 to a part of an upload id it no longer knows.
    const bool gone
        = IsUpload() && m_reply
          && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404;
    // The status above and the log lines below need m_reply, which TerminateTransfer may set to
    // null, so that call comes last. An errorcode of 0 leaves the element's own code unchanged.
    FailRequest(TransferLifecycle::RequestError(code), gone ? UPLOAD_ERRORCODE_GONE : 0);
    if (m_reply) {
        Log()->Write(
            LOG_INFO, "request hearder:%s", m_reply->rawHeader("x-oss-request-id").constData());
    }
    LogNetError(code);
    TerminateTransfer();
}

void CTransferThread::FailRequest(int error, int errorcode)
{
    TransferBlockInfo block;
    // The block is failed first, so its error is kept even when the element cannot be found.
    ReadBlock(&block);
    TransferLifecycle::FailBlock(&block, error);
    SaveBlock(block);
    TransferElementInfo element;
    DataCenter *data = DataCenter::GetInstance();
    if (data->GetElementInfo(IsUpload(), m_blockId, &element) < 1) {
        Log()->Write(LOG_INFO, "++++++++ GetBlockElement not found !!!");
        return;
    }
    TransferLifecycle::Fail(&element, error);
    if (errorcode != 0)
        element.errorcode = errorcode;
    data->SaveElementInfo(IsUpload(), m_blockId, element);
}

void CTransferThread::onFinished()
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::onFinished"));
    // A reply that TerminateTransfer let go is no longer m_reply: nothing to do.
    if (!m_reply)
        return;
    // onError has already recorded this failure; all that remains is to free the reply.
    if (LogNetError(m_reply->error())) {
        m_reply->deleteLater();
        return;
    }
    if (!IsUpload() && !m_replyChecked) {
        // Nothing was read (an empty body): the status still has to fit the range.
        const int error = CheckRangeReply();
        if (error != 0) {
            SetBlockError(error);
            m_reply->deleteLater();
            return;
        }
    }
    Log()->Write(
        LOG_INFO, "request hearder:%s", m_reply->rawHeader("x-oss-request-id").constData());
    Log()->Write(LOG_INFO, "[infor]finish seg:%d", m_curSegNo);
    // The arrived size is taken over before the block is read, because the comparison below works
    // on the stored count.
    if (!IsUpload())
        TakeArrivedSize();
    TransferBlockInfo block;
    ReadBlock(&block);
    // Each segment's reply ends here, but a block of 250 bytes is complete only when loaded
    // reaches 250, not after its first 100.
    if (block.loaded == block.blocksize) {
        if (!IsUpload())
            FinishBlockFile(block);
        SaveBlock(block);
        Log()->Write(LOG_INFO, "[infor]finish the task");
    }
    m_reply->deleteLater();
}

bool CTransferThread::LogNetError(int code)
{
    // Without a reply the answer is false whatever the code, so the result is not a plain test of
    // the code.
    if (!m_reply)
        return false;
    if (code != 0) {
        const QString text = m_reply->errorString();
        if (text.size() < kLongErrorText)
            Log()->Write(LOG_INFO, "!!! net error code %d :%s", code, text.toUtf8().constData());
    }
    // The attribute is invalid when the connection failed before an HTTP status arrived.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        Log()->Write(LOG_INFO, "http code:%d", status.toInt());
    return code != 0;
}

void CTransferThread::TerminateTransfer()
{
    Infor trace(LOG_DEBUG, Trace("CTransferThread::TerminateTransfer"));
    if (!m_reply)
        return;
    // abort() reports a cancellation as an error; left connected, onError would store that over
    // the real cause. The loop's own connections stay, so the abort still ends the wait.
    disconnect(m_reply, &QNetworkReply::errorOccurred, this, &CTransferThread::onError);
    // A reply that reported its own error ends by itself; aborting it would report twice.
    if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError) {
        QNetworkReply *reply = m_reply;
        // Cleared before abort(), which emits finished at once: onFinished then finds no reply and
        // returns, so the reply has to be freed here.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
        Log()->Write(LOG_DEBUG, "[warning]abort");
    }
}

int CTransferThread::EndTransfer(int error, bool elementFinished)
{
    ReleaseNetwork();
    // m_quit still holds this transfer's value, as run() resets it only after the status is back.
    // It lets a stop be told apart from a failure.
    return TransferLifecycle::BlockEndStatus(error, elementFinished, m_quit);
}

int CTransferThread::SettleElement(TransferElementInfo element, int error, bool *finished)
{
    DataCenter *data = DataCenter::GetInstance();
    // The element is a copy, so the caller's own stays as it was. finished is written only on
    // success, so the caller has to initialise it.
    if (error == TRANSFER_ERROR_NONE) {
        TransferLifecycle::Finish(&element);
        data->SaveElementInfo(IsUpload(), m_blockId, element);
        *finished = true;
        return error;
    }
    TransferLifecycle::Fail(&element, error);
    data->SaveElementInfo(IsUpload(), m_blockId, element);
    SetBlockError(error);
    return error;
}

void CTransferThread::ReadBlock(TransferBlockInfo *block)
{
    DataCenter::GetInstance()->GetBlockInfo(IsUpload(), m_blockId, block);
}

void CTransferThread::SaveBlock(const TransferBlockInfo &block)
{
    DataCenter::GetInstance()->UpdateBlockInfo(IsUpload(), m_blockId, block);
}

void CTransferThread::SetBlockStatus(TransferBlockInfo &block, int status)
{
    // Starts from the stored block so that only the status changes, and errors saved by
    // SetBlockError survive. Unsaved changes in the caller's copy are overwritten.
    ReadBlock(&block);
    Log()->Write(
        LOG_DEBUG, "error:0x%x loaded:%lld", block.error, static_cast<long long>(block.loaded));
    Log()->Write(LOG_DEBUG, "old status:0x%x", block.status);
    block.status = status;
    Log()->Write(LOG_DEBUG, "new status:0x%x", block.status);
    SaveBlock(block);
}

void CTransferThread::SetBlockError(int error)
{
    TransferBlockInfo block;
    // Works on its own copy; a block the caller already holds does not show the new error until it
    // is read again.
    ReadBlock(&block);
    block.error = error;
    SaveBlock(block);
}

void CTransferThread::RefreshElement(TransferLifecycle::Progress progress)
{
    TransferElementInfo element;
    DataCenter *data = DataCenter::GetInstance();
    if (data->GetElementInfo(IsUpload(), m_blockId, &element) < 1)
        return;
    const int retries = TransferLifecycle::RetriesAfter(progress, element.retrycount);
    // Progress that leaves the count unchanged costs no write to the store.
    if (retries == element.retrycount)
        return;
    element.retrycount = retries;
    data->SaveElementInfo(IsUpload(), m_blockId, element);
}

int CTransferThread::CheckSegmentNo(const TransferBlockInfo &block)
{
    // With three segments 0, 1 and 2 are valid; an empty list makes any number an error.
    if (m_curSegNo < 0 || m_curSegNo >= block.segments.size()) {
        Log()->Write(
            LOG_INFO, "ERROR_SEGNO, m_curSegNo:%d segs:%d", m_curSegNo, int(block.segments.size()));
        return TRANSFER_ERROR_SEGMENT_NUMBER;
    }
    return 0;
}

void CTransferThread::LogBlock(const TransferBlockInfo &block)
{
    Log()->Write(LOG_DEBUG,
                 "->task:%s t:%d s:%d i:%s l:%lld s:%lld n:%d",
                 block.blockid.toUtf8().constData(),
                 block.type,
                 block.status,
                 block.fileid.toUtf8().constData(),
                 static_cast<long long>(block.loaded),
                 static_cast<long long>(block.blocksize),
                 int(block.segments.size()));
}

void CTransferThread::RefreshPowerSave()
{
    const bool block = SettingManager::GetInstance()->GetAwayModeBlockSleep();
    // Acts only when the setting differs from what was last applied, so the sleep block is not
    // applied or removed twice in a row here.
    if (block == m_blockSleep)
        return;
    if (block)
        m_powerSaveBlocker.ApplyBlock();
    else
        m_powerSaveBlocker.RemoveBlock();
    m_blockSleep = block;
}
