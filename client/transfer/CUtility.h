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
class ObjectStorageRequest;
struct ObjectStorageResponse;
struct UploadInitInfo;

// Static helpers of the transfer engine that the browser and the views share;
// none keeps state. The engine asks the API for the free cloud space and the
// object-storage parameters; what the records and stores beneath the API need
// is in the base.
class CUtility : public RecordUtility
{
public:
    // "1小时2分5秒", or "01:02:05" in clock style; hours only when there are any.
    static QString FormatTime(int seconds, bool clockStyle);
    // The user text of an error code; flag picks the local-disk (0) or cloud
    // text of 0x8001. Empty for codes without a text and for combined bits.
    static QString GetErrorText(int code, int flag);

    // The API's own name checks (client/api/LocalNames.h).
    static void ValidFileName(int direction, QString *name);
    static bool IsPathInside(const QString &folder, const QString &path);
    // For downloads inserts "_(1)" before the extension, again and again (at
    // most 50 times), while the name is in use in the folder.
    static void MakeUniqueName(int direction, QString folder, QString *name);
    // The name MakeUniqueName gives on its n-th try; 0 gives name itself.
    static QString NumberedName(const QString &name, int n);
    // The name a download takes when the merge finds someone else's file
    // under its own: "a_<pick>.b.txt", then "a_<pick>(n).b.txt". Given a
    // folder, the base is cut until the path fits; empty when even the tail
    // alone does not.
    static QString
    PickedName(const QString &name, const QString &pick, int n, const QString &folder = QString());
    // The first picked name of name that nothing in folder holds, a link
    // included: where a download goes beside someone else's file. Empty
    // when none is free.
    static QString FreePickedName(const QString &folder, const QString &name, const QString &pick);
    // The files in folder under which a download of name may have been
    // kept: its numbered names while they are there, up to the first free
    // one or the last MakeUniqueName tries, and the picked names of each of
    // them while those are there.
    static QStringList KeptNames(const QString &folder, const QString &name, const QString &pick);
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
    // Whether both paths name one file or folder (device and inode), however
    // they are spelt; false when either is missing.
    static bool IsSameFile(const QString &path, const QString &other);
    // Whether the path names a transfer store of this client or one of its
    // journal files. An upload never reads them: closing any descriptor of a
    // file drops every lock this process holds on it, SQLite's among them.
    static bool IsOwnStoreFile(const QString &path);

    // Sizes of the volume that holds path (the download folder when empty),
    // free being what this user may still write; all 0 when the query fails.
    static void GetDiskFreeSpace(qint64 *total, qint64 *free, qint64 *used, QString path);
    static qint64 GetAvailableSpace(QString path);
    // Whether path lies on a share reached over the network.
    static bool IsNetworkPath(QString path);
    // The name under which the disk samples keep the disk holding path, for
    // DataCenter::GetDiskBusyCount; empty (every disk) when it is unknown.
    static QString GetDriveText(QString path);

    // Wait for stopped transfer manager threads (ids "<task>_<direction>")
    // to end, asking them again on every pass. Threads are never killed: a
    // thread ended under a store mutex or in a database write would leave
    // the store locked or broken. The first two give up after 100 passes.
    static void WaitAllTransferQuit(QStringList threadIds);
    static void WaitTransferQuit(QString threadId);
    // Whether no thread of that id (nor one of its block threads) is left.
    static bool IsTransferQuit(QString threadId);
    // A new manager's wait for an earlier one of its id, until it is gone or
    // stopRequested says the new one is to quit itself.
    static void WaitSameTransferQuit(QString threadId, std::function<bool()> stopRequested);
    // The pause between passes; 0 restores 100 ms.
    static void SetWaitPassMsForTest(int ms);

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

    // ---- Block merge and integrity check (CUtilityMerge.cpp) ----
    // Appends the further blocks' files to block 0's and gives the result the
    // element's local name (or a free one beside it, then recorded in
    // localname and in the store before the rename, and as the download's
    // own file after it). Without block 0's file the merge ended before: the
    // target is adopted only when its SHA-1, or without one its size,
    // matches, and a file the merge did not tag is recorded as found, never
    // as the download's own. False also when quit cut it short; the block
    // files then stay as a rerun can merge them. Given digest, an element of
    // two blocks with a SHA-1 is hashed behind the merge and its digest left
    // there for the check that follows.
    static bool Merge(QList<TransferBlockInfo> blocks,
                      TransferElementInfo *element,
                      const std::atomic_bool *quit,
                      MergedDigest *digest = nullptr);
    // Called once a merged file has its final name, before the other block
    // files go; empty removes it.
    static void SetMergedHookForTest(std::function<void(const TransferElementInfo &)> hook);
    // Compares the downloaded file with the cloud's SHA-1 (or size without
    // one). A file of the right size and the wrong SHA-1 is deleted only
    // while it is as its merge recorded it. The merge's digest, when given,
    // is taken instead of a read while the file is still the one it hashed.
    static bool IntegrityVerify(int direction,
                                QString taskId,
                                TransferElementInfo element,
                                const std::atomic_bool *quit,
                                MergedDigest *merged = nullptr);
    // The block file of a block of that element.
    static QString BlockFilePath(const QString &elementPath, const QString &blockId);
    // The same block's file while its bytes still arrive.
    static QString PartialBlockFilePath(const QString &elementPath, const QString &blockId);
    // Removes a block's file, whole (".dat") or in progress (".tmp").
    static void RemoveBlockFile(const QString &elementPath, const QString &blockId);
    // Whether the file carries the tag the merge of the element whose block
    // 0 has that id gave it, which it keeps until its check passes.
    static bool IsMergedFile(const QString &path, const QString &blockId);
    // Whether the file is the one the task's merge recorded at path, unchanged.
    static bool IsUnchangedSinceMerge(const QString &taskId, const QString &path);

private:
    static bool AdoptMerged(const QList<TransferBlockInfo> &blocks,
                            TransferElementInfo *element,
                            const std::atomic_bool *quit);
    // Gives the merged file the name, or the next free one beside what
    // took it meanwhile, never replacing nor copying; records it as the
    // download's own once it has its name. False when no rename succeeded.
    static bool NameMerged(const QList<TransferBlockInfo> &blocks,
                           TransferElementInfo *element,
                           const QString &mergedFile,
                           QString name);
    static void RemoveBlockFiles(const QList<TransferBlockInfo> &blocks,
                                 const TransferElementInfo &element);
    static void MergedHook(const TransferElementInfo &element);
    static QString MergedSha1(int direction,
                              const QString &taskId,
                              TransferElementInfo *element,
                              const std::atomic_bool *quit,
                              MergedDigest *merged,
                              qint64 *size);

public:
    // ---- Download address (CUtilityAddress.cpp) ----
    // Fills the element's downloadurl, cookies and blockcount (and what the
    // reply tells of the file); true when it holds an address or the reply
    // gave none, false when the request could not be made.
    static bool GetDownloadUrl(QString taskId,
                               TransferElementInfo *element,
                               std::function<bool()> stopRequested = {});
    // 1 to 10 connections, from the first "&"-part of the address holding "c=".
    static int BlockCountFromUrl(const QString &address);
    // The address request's JSON, each value written as a JSON string.
    static QByteArray DownloadAddrJson(const QString &pickCode, const QString &appVersion);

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
    // Whether the upload walk of that folder root leaves the element out by
    // its filters (a link on its way below the root, the client's own data
    // folder, the upload filter), were the element there now.
    static bool IsLeftOutOfUploadWalk(const TransferElementInfo &root,
                                      const TransferElementInfo &element);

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
    // Upper-case hex MD5 (OpenSSL's), the ETag object storage gives a part.
    static QString Md5Upper(const QByteArray &bytes);

    // ---- Object-storage multipart client (CUtilityMultipart.cpp) ----
    // Sends a signed GET or POST: 0 success, below 0 failure, 1 quit.
    static int SendObjectStorageRequest(const ObjectStorageRequest &request,
                                        const std::string &body,
                                        ObjectStorageResponse *response);
    // "https" or "http", as the API's HTTPS switch says.
    static QString ObjectStorageScheme();
    // True when the element has an upload id afterwards.
    static bool InitMultipartUpload(TransferElementInfo &element);
    // -1 without credentials, -2 when the request failed, kUploadGone when
    // object storage no longer knows the upload id, else GetPartList's
    // result; parts is replaced only when the listed upload id is the element's.
    static constexpr int kUploadGone = -3;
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
    static bool RenewUploadCallback(const QList<TransferBlockInfo *> &blocks,
                                    TransferElementInfo &element);
    // The error of a completion that gave false: a failed broker ask keeps
    // its own (retried with the parts kept), anything else is a merge error.
    static int CompletionError(const TransferElementInfo &element);
    // A completion refused because the bytes are not those the SHA-1 named.
    static bool IsDigestRefused(const TransferElementInfo &element);
    // An upload given up for its file: refused for its digest, or stopped
    // because the file is no longer the size its parts were planned for.
    static bool IsChangeRefused(const TransferElementInfo &element);
    // Whether the file at path is there with another size than size; a
    // file that is gone is the upload's own failure to find, not a change.
    static bool IsSourceResized(const QString &path, qint64 size);
    // Whether the element's source file is not the one its SHA-1 was taken
    // of: another size or modification time (0, a time not known, differs
    // from any).
    static bool IsSourceChanged(const TransferElementInfo &element);
    // Takes the source file's present size and time into the element; true
    // when either differed. A file that is gone leaves the element as it is.
    static bool RenewSource(TransferElementInfo *element);
    // A local file's modification time in seconds; 0, unknown, for no file.
    static qint64 LocalFileTime(const QString &path);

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

    // Sleeps ms on the calling thread; the transfer engine's pauses go
    // through it so that tests can replace it, told what the pause is for.
    // Empty restores sleeping.
    static void Pause(int ms, const char *reason = "wait");
    static void SetPauseForTest(std::function<void(int ms, const char *reason)> pause);
    // Called after every piece that hashing and merging handle, with the
    // element as it then stands.
    static void SetChunkHookForTest(std::function<void(const TransferElementInfo &)> hook);
    static void ChunkDone(const TransferElementInfo &element);
};
