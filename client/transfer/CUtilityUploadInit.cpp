// CUtility: upload initialisation with the upload broker and quick upload.
#include "CUtility.h"
#include "UploadSource.h"
#include "client/api/Requester.h"
#include "client/api/UploadInitInfo.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/records/TransferLifecycle.h"
#include "client/records/UserInfo.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"

#include <QDateTime>
#include <QFile>
#include <QMap>

#include <cerrno>
#include <cstring>

namespace {
// AwaitUploadPath gives this in place of a target when the folder chain could not be had;
// InitUpload then fails without asking the broker.
const QString kLock = QStringLiteral("LOCK");
// Reply code with which the broker asks for the SHA-1 of a byte range of the local file before it
// decides.
constexpr int kStatusProof = 701;
// Set locally by InitUpload, when the proof or the request carrying it cannot be made.
constexpr int kStatusProofFailed = 703;
// A refusal with this code may carry an appeal text, which InitUpload appends to the element's
// message.
constexpr int kStatusRefused = 414;
// Compared with the reply's status, not its statuscode: the storage already has the content and no
// bytes need to be sent.
constexpr int kStatusHeld = 2;
// A block that creates the folders another one waits for asks the broker
// once; far longer than that means it is stuck, and the waiter fails and is
// retried instead of waiting for ever.
constexpr int kFolderLockWaitMs = 300000;

Logger *Log()
{
    return Logger::GetInstance();
}

// Also encodes the separators of the request body, so a file named "a&b=c" becomes "a%26b%3Dc" and
// cannot split into further parameters. The result is plain ASCII, hence Latin-1 loses nothing.
QString PercentEncoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// The part of the element's folder below the folder the task started from,
// "A/B/"; empty for a file at the task's top level.
QString FolderChain(const TransferElementInfo &element)
{
    if (element.parentid.isEmpty())
        return QString();
    // With the path "/home/u/A/B/" and the parentid "/home/u/" the result is "A/B/". The first
    // occurrence counts, and a parentid that is not in the path gives an empty chain, as for a
    // top-level file.
    const int at = element.path.indexOf(element.parentid);
    return at < 0 ? QString() : element.path.mid(at + element.parentid.size());
}

// The element's target: a cloud folder id as the walk gives it, the
// broker's target text once an earlier ask wrote it back (a retried
// element, a completion that asks again).
QString UploadTarget(const QString &targetId)
{
    static const QString prefix = QStringLiteral("U_");
    // The id "123" becomes "U_1_123", while "U_1_123" comes back unchanged, so applying this
    // repeatedly does no harm.
    return targetId.startsWith(prefix) ? targetId : QStringLiteral("U_1_%1").arg(targetId);
}

// Value of the topupload parameter: 0 when the task's type is not 0, or stays at the initial -1; 1
// when the task's extra text is this very element's fileid; 2 for other elements of a type 0 task.
int TopUpload(const QString &taskId, const TransferElementInfo &element)
{
    int type = -1;
    QString extra;
    DataCenter::GetInstance()->GetTaskTypeAndExtra(true, taskId, &type, &extra);
    if (type != 0)
        return 0;
    return extra == element.fileid ? 1 : 2;
}

// Prefers the stored key and asks the server only when that is blank. If the request fails too,
// the result is empty and nothing is stored.
QString UserKey()
{
    DataCenter *data = DataCenter::GetInstance();
    UserInfo user;
    // Blank when it was fetched more than a day ago.
    data->GetUserInfo(&user);
    if (!user.userKey.isEmpty())
        return user.userKey;
    QString key;
    if (Requester::GetInstance()->GetUserKey(&key) > 0 && !key.isEmpty()) {
        // Read again after the request, so that the whole record written back below starts from
        // its present state and not from the copy taken before the wait.
        data->GetUserInfo(&user);
        user.userKey = key;
        user.userKeyTime = Clock::NowSecs();
        data->SetUserInfo(user, true, true);
        Log()->Write(LOG_INFO, "update user key");
    }
    return key;
}

// True only for statuscode 0. The reply's target is then cut at the slashes, with empty parts
// dropped, and saved for the folder chain under this block's id, so that later files of the same
// folders can use it.
bool Accepted(const QString &taskId,
              const QString &blockId,
              const QString &chain,
              const UploadInitInfo &reply)
{
    if (reply.statuscode != 0)
        return false;
    DataCenter::GetInstance()->SaveTaskTarget(
        taskId, chain, reply.target.split(QLatin1Char('/'), Qt::SkipEmptyParts), blockId);
    return true;
}

// The element's SHA-1, or its failure: stopped, the file resized since its
// parts were planned (a short read, another size), or the file unreadable.
bool HashElement(int direction,
                 const QString &taskId,
                 TransferElementInfo *element,
                 const std::atomic_bool *stop)
{
    // Taken before the bytes are read: a change while they are read
    // leaves a later time, which the next start sees.
    if (const qint64 time = UploadSource::Time(element->fileid))
        element->modifytime = time;
    qint64 size = 0;
    QFile file;
    QString why;
    const UploadSource::Opened opened = UploadSource::Open(taskId, *element, &file, &why);
    if (opened == UploadSource::Refused) {
        // No byte of a file the walk did not list is read, nor sent.
        TransferLifecycle::Fail(element, TRANSFER_ERROR_FILE_OPEN);
        element->message = why;
        Log()->Write(LOG_INFO, "upload file refused: %s", why.toUtf8().constData());
        return false;
    }
    // A missing file is not returned at once: the message is set here, and the empty hash then
    // leads to one of the failure branches below.
    if (opened == UploadSource::Missing)
        element->message = QString::fromLocal8Bit(std::strerror(ENOENT));
    element->sha1 = opened == UploadSource::OpenedFile
                        ? CUtility::GetOpenFileSha1(direction, taskId, &file, &size, element, stop)
                        : QString();
    Log()->Write(LOG_INFO, "file sha1:%s", element->sha1.toUtf8().constData());
    const bool stopped = stop && *stop;
    // A hash of other bytes than the planned ones is never asked for: the
    // upload is planned again at the file's present size.
    const bool resized = UploadSource::IsResized(
        element->fileid, element->filesize, element->sha1.isEmpty() ? -1 : size);
    // The order matters: an interrupted hash must be reported as stopped before its missing size
    // is taken for a resize. A stop that comes after the hash is complete does not discard it; the
    // element goes on to the other checks.
    if (stopped && element->sha1.isEmpty()) {
        TransferLifecycle::FailStopped(element);
    } else if (resized) {
        // Cleared so that the next QuickUpload hashes the file again; a hash left here would be
        // taken as valid and skip HashElement.
        element->sha1.clear();
        UploadSource::FailResized(element);
        Log()->Write(LOG_INFO, "upload file resized while hashed");
    } else if (element->sha1.isEmpty()) {
        TransferLifecycle::Fail(element, TRANSFER_ERROR_INIT);
    } else {
        // Despite the name, the value saved is the SHA-1, stored with the element's fingerprint.
        DataCenter::GetInstance()->SaveTaskMd5(
            taskId, CUtility::GetElementFingerprint(direction, *element), element->sha1);
        return true;
    }
    Log()->Write(LOG_INFO, "failed to calc file hash");
    return false;
}
} // namespace

// Hashes the element if needed, asks the broker, and fills in the storage parameters. True does
// not mean the upload is done: the element is finished here only if the storage already has the
// content, otherwise its bytes still have to be sent. On false the element has already been marked
// as failed.
bool CUtility::QuickUpload(int direction,
                           QString taskId,
                           QString blockId,
                           TransferElementInfo *element,
                           const std::atomic_bool *stop)
{
    // A hash already in the element is used without reading the file, which spares a retry the
    // whole pass over a large file.
    if (element->sha1.isEmpty() && !HashElement(direction, taskId, element, stop))
        return false;
    UploadInitInfo reply;
    if (!InitUpload(taskId, blockId, element, &reply, stop)) {
        TransferLifecycle::Fail(element, TRANSFER_ERROR_NO_PARAMETERS);
        Log()->Write(LOG_INFO, "failed to get upload information");
        return false;
    }
    // Bucket and object from an earlier attempt are kept together with uploadid, so that a
    // multipart upload already begun can go on. If either is missing, both come from the reply and
    // uploadid is cleared, since an upload id is valid only for the object it was created for.
    if (!element->objectid.isEmpty() && !element->bucket.isEmpty()) {
        Log()->Write(LOG_INFO, "use last upload parameter");
    } else {
        element->bucket = reply.bucket;
        element->objectid = reply.object;
        element->uploadid.clear();
    }
    // Taken from the newest reply in both cases, even when the old object is kept.
    element->callbackurl = reply.callbackUrl;
    element->callbackbody = reply.callbackBody;
    element->callbackvars = reply.callbackVars;
    if (reply.status == kStatusHeld) {
        TransferLifecycle::Finish(element);
        Log()->Write(LOG_INFO, "quick upload");
    }
    return true;
}

// Settles the target folder, asks the broker, and answers at most one demand for proof. On success
// the reply holds the storage parameters; on failure the path lock is given up and a broker's
// error is copied into the element.
bool CUtility::InitUpload(QString taskId,
                          QString blockId,
                          TransferElementInfo *element,
                          UploadInitInfo *reply,
                          const std::atomic_bool *stop)
{
    Infor trace(LOG_DEBUG, "CUtility::InitUpload");
    DataCenter *data = DataCenter::GetInstance();
    QString target = UploadTarget(element->targetid);
    const QString chain = FolderChain(*element);
    QString path;
    // May block for up to five minutes while another block has the same chain in hand; the
    // callback lets a stop end the wait early, and a null stop never does.
    const QPair<QString, QString> found = data->AwaitUploadPath(
        taskId, chain, &path, blockId, kFolderLockWaitMs, [stop] { return stop && *stop; });
    bool ok = found.first != kLock;
    // An empty first value means no broker target is known yet for this chain, so the one derived
    // from the element stays, and the request's path parameter tells the folders.
    if (ok && !found.first.isEmpty())
        target = found.first;
    const int topupload = TopUpload(taskId, *element);
    // Written back for later asks; UploadTarget recognises the prefix and leaves such a text
    // alone. After a failed wait the element keeps its old target.
    if (ok)
        element->targetid = target;
    QString body;
    QString url;
    if (ok) {
        url = BuildInitUploadRequest(element->name,
                                     element->filesize,
                                     element->sha1,
                                     target,
                                     path,
                                     QString(),
                                     QString(),
                                     &body,
                                     QString(),
                                     topupload);
    }
    // An empty url means that no token could be made, and nothing is sent then.
    ok = ok && !url.isEmpty()
         && Requester::GetInstance()->InitResumableUpload(url, body, reply) > 0;
    if (ok) {
        data->SetTaskSha1(taskId, element->sha1);
        if (Accepted(taskId, blockId, chain, *reply))
            return true;
        // The broker names the range in sign_check. Its SHA-1, read from the local file, goes into
        // a second request that is otherwise built from the same values, together with the
        // broker's sign_key. The answer overwrites reply, and a second demand for proof is treated
        // as a failure.
        if (reply->statuscode == kStatusProof) {
            const QString proof = GetFileRangeSha1(element->fileid, reply->sign_check);
            const QString signKey = reply->sign_key;
            const QString signCheck = reply->sign_check;
            url = proof.isEmpty() ? QString()
                                  : BuildInitUploadRequest(element->name,
                                                           element->filesize,
                                                           element->sha1,
                                                           target,
                                                           path,
                                                           proof,
                                                           signKey,
                                                           &body,
                                                           signCheck,
                                                           topupload);
            if (url.isEmpty()) {
                // Replaces the broker's 701, so that the block below reports the failed check and
                // not a demand for proof.
                reply->statuscode = kStatusProofFailed;
                reply->statusmsg = QStringLiteral("上传校验失败");
            } else {
                Requester::GetInstance()->InitResumableUpload(url, body, reply);
                if (Accepted(taskId, blockId, chain, *reply))
                    return true;
            }
        }
    }
    // With statuscode 0 there is no broker error to pass on, for instance after a failed wait, and
    // the element's errorcode and message stay untouched.
    if (reply->statuscode != 0) {
        element->errorcode = reply->statuscode;
        element->message = reply->statusmsg;
        // The marker separates the two texts: a message "refused" with the appeal "x" becomes
        // "refused@@@x".
        if (reply->statuscode == kStatusRefused && !reply->appeal.isEmpty())
            element->message += QStringLiteral("@@@") + reply->appeal;
    }
    // Every failing route comes through here, while the successful ones return earlier, after
    // Accepted has saved the target. A new early return on failure would skip this and could leave
    // other blocks waiting for the chain.
    data->UnlockUploadPath(taskId, chain, blockId);
    Log()->Write(LOG_DEBUG,
                 "[error]init upload failed:code:%d %s",
                 reply->statuscode,
                 reply->statusmsg.toUtf8().constData());
    return false;
}

// Returns the address and fills body with the form text, token last. Without a token the address
// is empty and body stays cleared, so callers need to test only the address. An empty signVal
// makes the first request, a filled one the answer to a demand for proof.
QString CUtility::BuildInitUploadRequest(QString fileName,
                                         qint64 fileSize,
                                         QString fileId,
                                         QString target,
                                         QString path,
                                         QString signVal,
                                         QString signKey,
                                         QString *body,
                                         QString signCheck,
                                         int topupload)
{
    body->clear();
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    const QString userKey = UserKey();
    // Read once, because the t parameter and the token must carry the same second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString t = QString::number(now);
    const QString url
        = ServiceHosts::Url(ServiceHosts::kUploadBroker, QStringLiteral("/4.0/initupload.php"));
    // Covers the target exactly as it is sent below; changing one without the other would make the
    // signature disagree with the body.
    const QString sig = GetUploadSig(
        login.userId.toUtf8(), userKey.toUtf8(), fileId.toUtf8(), QByteArray(), target.toUtf8());
    // QMap iterates in key order, so the pairs come out sorted: appid, appversion, fileid,
    // filename and so on. Only the free texts, filename and path, are percent-encoded.
    const QMap<QString, QString> parameters{
        {QStringLiteral("appid"), QStringLiteral("0")},
        {QStringLiteral("appversion"), GetAppVersion()},
        {QStringLiteral("sig"), sig},
        {QStringLiteral("t"), t},
        {QStringLiteral("userid"), login.userId},
        {QStringLiteral("filename"), PercentEncoded(fileName)},
        {QStringLiteral("filesize"), QString::number(fileSize)},
        {QStringLiteral("fileid"), fileId},
        {QStringLiteral("pickcode"), QString()},
        {QStringLiteral("target"), target},
        {QStringLiteral("path"), PercentEncoded(path)},
        {QStringLiteral("topupload"), QString::number(topupload)},
    };
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // Parameters without a value are left out entirely: pickcode here, and path for a file at
        // the top level.
        if (!it.key().isEmpty() && !it.value().isEmpty())
            pairs.append(it.key() + QLatin1Char('=') + it.value());
    }
    QString text = pairs.join(QLatin1Char('&'));
    // The proof fields follow the sorted pairs and are absent from a first request.
    if (!signVal.isEmpty()) {
        text += QStringLiteral("&sign_key=") + signKey + QStringLiteral("&sign_val=") + signVal;
        if (!signCheck.isEmpty())
            text += QStringLiteral("&sign_check=") + signCheck;
    }
    const QByteArray fileIdBytes = fileId.toUtf8();
    // Key and proof are joined without a separator, key first; a first request passes an empty
    // value.
    const QByteArray sign = signVal.isEmpty() ? QByteArray() : (signKey + signVal).toUtf8();
    QByteArray token;
    // The token is computed from the same user, time, size, hash and version as the body, so a
    // change to any of them must be made in both places.
    const int result = StringEncrypt::GetInstance()->GetToken(login.userId.toUInt(),
                                                              int(now),
                                                              fileSize,
                                                              fileIdBytes.constData(),
                                                              fileIdBytes.size(),
                                                              sign.constData(),
                                                              sign.size(),
                                                              GetAppVersion().toUtf8(),
                                                              token);
    if (result != 0)
        return QString();
    *body = text + QStringLiteral("&token=") + QString::fromLatin1(token);
    return url;
}

// Hashes twice: first the ids, extra, target and a literal "0", then that digest's text between
// the user key and the configured suffix. The order of the parts is fixed, as another order gives
// another signature.
QString CUtility::GetUploadSig(QByteArray userId,
                               QByteArray userKey,
                               const QByteArray &fileId,
                               const QByteArray &extra,
                               const QByteArray &target)
{
    // Lower case matters because the second hash runs over the hexadecimal text, where "A" and "a"
    // are different bytes. The outer digest is returned in the case GetStringSha1 gives it.
    const QString inner = GetStringSha1(userId + fileId + extra + target + "0").toLower();
    const QByteArray suffix = SettingManager::GetInstance()->GetUploadSigSuffix().toLatin1();
    return GetStringSha1(userKey + inner.toLatin1() + suffix);
}
