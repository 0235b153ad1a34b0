#pragma once

#include "client/records/RecordUtility.h"
#include "client/records/UploadedPartInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>

class MergedDigest;
class QFile;
struct MergeFailure;
class ObjectStorageRequest;
struct ObjectStorageResponse;
struct UploadInitInfo;

// The transfer engine's static helpers as the browser, the views and the
// engine call them; none keeps state. A facade: the engine's own classes
// beside it do the work where it is more than a few lines (MergedElement,
// UploadSource, PickedNames, TransferPacing, TransferQuitWait,
// DownloadAddress, ObjectStorageUpload). The engine asks the API for the
// free cloud space and the object-storage parameters; what the records and
// stores beneath the API need is in the base.
class CUtility : public RecordUtility
{
public:
    // "1小时2分5秒", or "01:02:05" in clock style; hours only when there are any.
    static QString FormatTime(int seconds, bool clockStyle);
    // The user text of an error code; flag picks the local-disk (0) or cloud
    // text of 0x8001. Empty for codes without a text and for combined bits.
    static QString GetErrorText(int code, int flag);

    // The API's own name check (client/api/LocalNames.h).
    static void ValidFileName(int direction, QString *name);
    // For downloads inserts "_(1)" before the extension, again and again (at
    // most 50 times), while the name is in use in the folder.
    static void MakeUniqueName(int direction, QString folder, QString *name);
    // Anything of that name in the folder (a link, even one naming nothing,
    // included), or a download task of the same folder and name.
    static bool IsNameInUse(QString folder, QString name);

    // The text after the last "."; empty without one.
    static QString GetFileSuffix(QString name);
    // Asks the account service and keeps the reply as the account record; -1
    // when the reply gives no remaining space.
    static qint64 GetCloudFreeSpace();
    // The index of the part with that number, -1 when there is none.
    static int FindUploadedPart(QList<UploadedPartInfo> parts, int partNumber);
    // The text between the first <tag> and the first </tag> after it.
    static QByteArray GetXmlValue(QByteArray xml, QByteArray tag);
    static bool IsDirWritable(QString path);
    // The administrator-rights dialog asks it for a text it no longer shows.
    static QString FormatString(QString, QString) { return QString(); }
    // Whether the user's upload filter leaves the file out: an entry starting
    // with "." matches name endings, any other the whole name, case-sensitively.
    static bool IsUploadFiltered(QString fileName);

    // Sizes of the volume that holds path (the download folder when empty),
    // free being what this user may still write; all 0 when the query fails.
    static void GetDiskFreeSpace(qint64 *total, qint64 *free, qint64 *used, QString path);
    static qint64 GetAvailableSpace(QString path);
    // Whether path lies on a share reached over the network.
    static bool IsNetworkPath(QString path);

    // Wait for stopped transfer manager threads (TransferQuitWait); the
    // first two give up after 100 passes.
    static void WaitAllTransferQuit(QStringList threadIds);
    static void WaitTransferQuit(QString threadId);
    // A new manager's wait for an earlier one of its id, until it is gone or
    // stopRequested says the new one is to quit itself.
    static void WaitSameTransferQuit(QString threadId, std::function<bool()> stopRequested);

    // Open and release the readers of the disk and modified-memory samples;
    // while closed those two probes do nothing.
    static void InitWmi();
    static void UninitWmi();
    // Each logs its sample and stores it in DataCenter (the CPU use is only logged).
    static void ProbeMemory();
    static void ProbeModifiedMemory();
    static void ProbeDiskActivity();
    static void ProbeCpuUsage();
    static bool IsInVirtualMachine();

    // ---- File hashing (CUtilityHash.cpp) ----
    // Upper-case hex SHA-1 of the whole file read in 10 MiB pieces, with its
    // progress in the element's hashprogress; *size gets the file's size.
    // Empty when the file cannot be read, when stop is set, and when the file
    // ends before the size it had when opened (its hash would be of a
    // different file).
    static QString GetSha1(int direction,
                           QString taskId,
                           QString filePath,
                           qint64 *size,
                           TransferElementInfo *element,
                           const std::atomic_bool *stop);
    // The same of a file already open (read from its start by offset, never
    // by a name): the file the caller checked is the file hashed.
    static QString GetOpenFileSha1(int direction,
                                   QString taskId,
                                   QFile *file,
                                   qint64 *size,
                                   TransferElementInfo *element,
                                   const std::atomic_bool *stop);
    // SHA-1 of the inclusive byte range "start-end"; empty when the range or
    // the file is unusable.
    static QString GetFileRangeSha1(QString filePath, QString range);
    static QString GetStringSha1(QByteArray text);
    static QByteArray HexEncodeUpper(const unsigned char *bytes, int count);
    // Upper-case hex MD5 of "key-size-mtime", the key of the SHA-1 cache.
    static QString GetElementFingerprint(int direction, TransferElementInfo element);
    // Stores the element when its (merge, hash) progress differs from the
    // last one published by any thread.
    static void SaveElementProgress(int direction, QString taskId, TransferElementInfo element);

    // ---- Block merge and integrity check (CUtilityMerge.cpp, MergedElement) ----
    // Appends the further blocks' files to block 0's and gives the result the
    // element's local name (or a free one beside it, then recorded in
    // localname and in the store before the rename, and as the download's
    // own file after it). Without block 0's file the merge ended before: the
    // target is adopted only when its SHA-1, or without one its size,
    // matches, and a file the merge did not tag is recorded as found, never
    // as the download's own. False also when quit cut it short; the block
    // files then stay as a rerun can merge them. Given digest, an element of
    // two blocks with a SHA-1 is hashed behind the merge and its digest left
    // there for the check that follows. Why it failed is logged, and given
    // in *failure.
    static bool Merge(QList<TransferBlockInfo> blocks,
                      TransferElementInfo *element,
                      const std::atomic_bool *quit,
                      MergedDigest *digest = nullptr,
                      MergeFailure *failure = nullptr);
    // Compares the downloaded file with the cloud's SHA-1 (or size without
    // one). A file of the right size and the wrong SHA-1 is deleted only
    // while it is as its merge recorded it. The merge's digest, when given,
    // is taken instead of a read while the file is still the one it hashed.
    // Why it failed is logged, and given in *failure.
    static bool IntegrityVerify(int direction,
                                QString taskId,
                                TransferElementInfo element,
                                const std::atomic_bool *quit,
                                MergedDigest *merged = nullptr,
                                MergeFailure *failure = nullptr);

    // ---- Download address (CUtilityAddress.cpp) ----
    // Fills the element's downloadurl, cookies and blockcount (and what the
    // reply tells of the file); true when it holds an address or the reply
    // gave none, false when the request could not be made.
    static bool GetDownloadUrl(QString taskId,
                               TransferElementInfo *element,
                               std::function<bool()> stopRequested = {});

    // ---- Folder walks (CUtilityWalk.cpp) ----
    // The cloud tree under a folder root (the root itself for a file): its
    // folders, then its files. Number of files; 0 when quit, -1 when a
    // listing failed.
    static int GetDownloadAllChild(TransferElementInfo root,
                                   QList<TransferElementInfo> *elements,
                                   int *folders,
                                   qint64 *total,
                                   const std::atomic_bool *quit);
    // The local tree under an upload root: files not left out by the upload
    // filter, and the folders that hold nothing to upload. Symbolic links are
    // skipped. Number of files; 0 when quit.
    static int GetUploadAllChild(TransferElementInfo root,
                                 QList<TransferElementInfo> *files,
                                 QList<TransferElementInfo> *folders,
                                 qint64 *total,
                                 const std::atomic_bool *quit);

    // ---- Object-storage signing helpers (CUtilityOss.cpp) ----
    // HMAC-SHA1 (RFC 2104) into out[20]; a key over 64 bytes is hashed first.
    static void HmacSha1(unsigned char *out,
                         const unsigned char *key,
                         int keyLength,
                         const unsigned char *data,
                         int dataLength);
    // Base64 (RFC 4648) with "=" padding and no line breaks; the second form
    // writes no terminating zero and returns the characters written.
    static std::string Base64Encode(const unsigned char *bytes, int length);
    static int Base64EncodeTo(const unsigned char *bytes, int length, char *out);
    // "Tue, 01 Dec 2026 08:05:09 GMT" in English whatever the locale.
    static std::string GmtDate();
    static void ToLowerAscii(std::string &text);

    // ---- Object-storage multipart client (CUtilityMultipart.cpp) ----
    // Sends a signed GET or POST: 0 success, below 0 failure, 1 quit.
    static int SendObjectStorageRequest(const ObjectStorageRequest &request,
                                        const std::string &body,
                                        ObjectStorageResponse *response);
    // True when the element has an upload id afterwards.
    static bool InitMultipartUpload(TransferElementInfo &element);
    // -1 without credentials, -2 when the request failed,
    // ObjectStorageUpload::kUploadGone when object storage no longer knows
    // the upload id, else GetPartList's result; parts is replaced only when
    // the listed upload id is the element's.
    static int ListUploadedParts(const TransferElementInfo &element,
                                 QList<UploadedPartInfo *> &parts);
    // 1 for well-formed XML (appending its parts), -1 otherwise.
    static int GetPartList(QString xml, QString &uploadId, QList<UploadedPartInfo *> &parts);
    // Completes with the segments' ETags numbered 1, 2, ... in block and
    // segment order; true only when the service's callback answer accepts.
    // An element without callback fields asks the broker first: true without
    // a completion when the broker holds the file (the element's status is
    // then finished); false with error 0x8004 when the ask failed.
    static bool CompleteUpload(QList<TransferBlockInfo *> blocks, TransferElementInfo &element);

    // ---- Upload initialisation with the broker (CUtilityUploadInit.cpp) ----
    // Hashes the element when needed and asks the broker: true when the
    // element holds upload parameters or is finished (a quick upload).
    static bool QuickUpload(int direction,
                            QString taskId,
                            QString blockId,
                            TransferElementInfo *element,
                            const std::atomic_bool *stop);
    static bool InitUpload(QString taskId,
                           QString blockId,
                           TransferElementInfo *element,
                           UploadInitInfo *reply,
                           const std::atomic_bool *stop = nullptr);
    // The broker's address with the form in *body; empty (and an empty body)
    // when the token cannot be made.
    static QString BuildInitUploadRequest(QString fileName,
                                          qint64 fileSize,
                                          QString fileId,
                                          QString target,
                                          QString path,
                                          QString signVal,
                                          QString signKey,
                                          QString *body,
                                          QString signCheck,
                                          int topupload);
    // 40 upper-case hex digits the broker checks the request by.
    static QString GetUploadSig(QByteArray userId,
                                QByteArray userKey,
                                const QByteArray &fileId,
                                const QByteArray &extra,
                                const QByteArray &target);
};
