#pragma once

#include "TransferRoots.h"
#include "client/core/CPowerSaveBlocker.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "client/records/UploadedPartInfo.h"
#include "client/transfer/PartReader.h"
#include "common/CBaseThread.h"
#include "platform/HeldFolder.h"

#include <QFile>
#include <QMutex>
#include <QNetworkReply>
#include <QString>

#include <atomic>
#include <functional>

struct MergeFailure;
class ObjectStorageRequest;
class QEventLoop;
class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

// Moves one block of a file element (thread id "<block id>_<direction>"):
// looks the block up in the task store, makes sure the element has its
// address, checks what an earlier run left, runs the block's segments one
// request after the other on its own event loop, finishes a single-block
// element itself and writes the block's final status back to the store,
// where the manager thread picks it up. Records are shared only through the
// store; Quit is the one call made from another thread.
class CTransferThread : public CBaseThread
{
    Q_OBJECT
public:
    static constexpr qint64 kDownloadSegment = 209715200;
    static constexpr int kStallMs = 30000;

    CTransferThread();
    ~CTransferThread() override;

    void Quit() override;

    // A request that moves no byte for this long fails as a network error;
    // 0 restores the default.
    static void SetStallMsForTest(int ms);
    // The part size of uploads of up to a thousand parts; 0 restores the
    // default. Lets a test cut a small file into many parts.
    static void SetUploadPartSizeForTest(qint64 bytes);
    // The segment size of downloads; 0 restores kDownloadSegment. Lets a
    // test cut a small file into blocks of several segments.
    static void SetDownloadSegmentForTest(qint64 bytes);
    // Called on the block thread once a block file has its final name and
    // before the store learns of it; empty removes it.
    static void SetBlockFileHookForTest(std::function<void(const QString &blockId)> hook);
    // The address, headers and cookies of a block's request for the element,
    // also those of a request made outside a block thread.
    static void
    PrepareRequest(bool upload, const TransferElementInfo &element, QNetworkRequest *request);

protected:
    void run() override;

private slots:
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void onUploadProgress(qlonglong sent, qlonglong total);
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    // What the resume check found of an earlier run's work.
    enum Resume { ResumeFailed, ResumeAfresh, ResumeKeep };

    // The frame both directions share (CTransferThread.cpp).
    bool ParseThreadId();
    void PrepareTransfer(TransferBlockInfo &block, TransferElementInfo &element);
    bool FetchesAddress(const TransferBlockInfo &block, const TransferElementInfo &element) const;
    void PrepareUpload(TransferElementInfo &element);
    void WaitForFirstBlock(TransferBlockInfo &block, TransferElementInfo &element);
    // False when the block cannot go on; its error is then stored.
    bool CheckResume(TransferBlockInfo &block, const TransferElementInfo &element);
    void CreateSegments(TransferBlockInfo &block);
    void InitNetwork(const TransferBlockInfo &block, const TransferElementInfo &element);
    void ReleaseNetwork();
    void HandleNetRequest(QString *etag);
    void TerminateTransfer();
    // errorcode, when not 0, names the cause beside the error: object
    // storage no longer knows the upload, or the file was resized.
    void FailRequest(int error, int errorcode = 0);
    bool LogNetError(int code);
    int EndTransfer(int error, bool elementFinished);
    // Stores the element finished (error 0) or failed after its merge and check.
    int SettleElement(TransferElementInfo element, int error, bool *finished);
    void ReadBlock(TransferBlockInfo *block);
    void SaveBlock(const TransferBlockInfo &block);
    void SetBlockStatus(TransferBlockInfo &block, int status);
    void SetBlockError(int error);
    // Progress: the element's retries may start again from 0.
    void RefreshElement(TransferLifecycle::Progress progress);
    int CheckSegmentNo(const TransferBlockInfo &block);
    void LogBlock(const TransferBlockInfo &block);
    static void ApplySslConfiguration(QNetworkRequest *request);
    void RefreshPowerSave();
    bool IsUpload() const;

    // The upload path (CTransferThreadUpload.cpp).
    int HandleUpload(TransferBlockInfo &block, TransferElementInfo element);
    // Sends the parts without a confirmed ETag; the block's error.
    int SendParts(TransferBlockInfo &block, const TransferElementInfo &element);
    void SendPart(const TransferBlockInfo &block, int index, const ObjectStorageRequest &request);
    // Starts the part's request and its MD5 (m_parts) when it can be sent.
    void
    UploadSegment(const TransferBlockInfo &block, int index, const ObjectStorageRequest &request);
    void ForgetPartProgress(int index);
    // Opens the upload's file, the one its walk listed, once for the block:
    // false, the element failed when it is not that file, when it cannot.
    bool OpenSource();
    // Whether the source file is no longer the size the block was planned for.
    bool SourceResized(const TransferBlockInfo &block);
    // Stops the block and fails its element for a resized file: it is planned again.
    void FailResized();
    void SetRequestHeaders(const QMap<QString, QString> &headers);
    Resume VerifyUploadBlock(TransferBlockInfo block, const TransferElementInfo &element);
    // Whether a part object storage lists holds the local bytes of the segment.
    bool PartMatches(const TransferBlockInfo &block,
                     const TransferSegmentInfo &segment,
                     const UploadedPartInfo &part);
    bool MergeUpload(TransferElementInfo &element);
    int FinishUploadElement(TransferElementInfo element, bool *finished);

    // The download path (CTransferThreadDownload.cpp).
    int HandleDownload(TransferBlockInfo &block, TransferElementInfo element);
    bool GetSegmentRange(int index, qint64 *begin, qint64 *end);
    void SendRangeRequest(qint64 begin, qint64 end);
    qint64 ReadData(const TransferBlockInfo &block, int *error);
    // Bytes the current segment can still take; -1 when its end is open.
    qint64 RoomInSegment(const TransferBlockInfo &block) const;
    int CheckRangeReply();
    void AdjustReadBuffer(bool *throttled);
    void FinishBlockFile(const TransferBlockInfo &block);
    // The file's size, unknown when the task was made, is now known: the
    // block, the task and the element take it.
    void TakeFileSize(TransferBlockInfo &block, qint64 size);
    // At the clean end of a reply: a block of unknown size takes what arrived.
    void TakeArrivedSize();
    // Reaches the block's folder from the task's root, making what is
    // missing; an error (the way is no longer plain folders) when it cannot.
    int ReachFolder(const TransferBlockInfo &block);
    // Whether a link stands at a block file's name; the fault is then kept.
    bool LinkAt(const QString &name);
    // Fails the element with error and the fault kept, before any transfer.
    int FailDownload(TransferElementInfo element, int error);
    Resume VerifyDownloadBlock(TransferBlockInfo block);
    bool VerifyElement(const TransferElementInfo &element, MergeFailure *failure = nullptr);
    int FinishElement(TransferElementInfo element, bool *finished);

    std::atomic_bool m_quit{false};
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkRequest *m_request = nullptr;
    QNetworkReply *m_reply = nullptr;
    QEventLoop *m_loop = nullptr;
    QMutex m_loopMutex; // m_loop, as Quit reaches it from another thread
    QTimer *m_stallTimer = nullptr;
    int m_curSegNo = 0;
    qint64 m_partSent = 0;
    QString m_blockId;
    QString m_taskId;
    int m_blockNo = -1;
    int m_transferType = 0;
    qint64 m_perSegSize = 0;
    qint64 m_firstTotal = -1;
    QFile m_file;
    // A download's: the task's root and the block's folder reached from it,
    // and why a block file or the folder was refused (the element's message).
    TransferRoots::Root m_root;
    HeldFolder m_folder;
    QString m_fault;
    PartReader m_parts;
    QString m_drive;
    CPowerSaveBlocker m_powerSaveBlocker;
    bool m_blockSleep = false;

    // The range the request in flight asked for, and whether its status
    // and Content-Range were checked.
    qint64 m_askedBegin = 0;
    qint64 m_askedEnd = -1;
    bool m_replyChecked = false;
    // The last read brought more than the reply's read-buffer size.
    bool m_readOverBound = false;
};
