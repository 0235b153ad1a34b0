// CUtility: the object-storage multipart client (initiate, list, complete).
#include "CUtility.h"
#include "CompleteMultipartUploadRequest.h"
#include "ContentTypeMap.h"
#include "InitiateMultipartUploadRequest.h"
#include "ListPartsRequest.h"
#include "ObjectStorageCallback.h"
#include "ObjectStorageResponse.h"
#include "ObjectStorageSigner.h"
#include "ObjectStorageUpload.h"
#include "SequentialInitiateMultipartUploadRequest.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QXmlStreamReader>

#include <memory>

namespace {
// Filled by a single GetOssToken call, so the host a request goes to and the credentials that sign
// it come from the same reading.
struct OssAccess
{
    ObjectStorageCredentials credentials;
    std::string endpoint;
};

// False when there is no security token: nothing may be sent then.
bool GetAccess(OssAccess *access)
{
    QString id;
    QString secret;
    QString endpoint;
    QString token;
    DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
    access->credentials = {id.toStdString(), secret.toStdString(), token.toStdString()};
    access->endpoint = endpoint.toStdString();
    return !token.isEmpty();
}

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// Expects the reader on a Part start element and leaves it on the matching end element. For that
// each branch must consume its child completely, by reading its text or by skipping it; otherwise
// the loop would run into the wrong level.
void ReadPart(QXmlStreamReader &xml, QList<UploadedPartInfo *> &parts)
{
    auto part = std::make_unique<UploadedPartInfo>();
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        if (name == QLatin1String("PartNumber")) {
            bool ok = false;
            part->partNumber = xml.readElementText().trimmed().toInt(&ok);
            // A number that does not parse becomes 0, which the test at the end turns down.
            if (!ok)
                part->partNumber = 0;
        } else if (name == QLatin1String("ETag")) {
            // The listing may carry the ETag in quotes; they are removed so that "ABC" with quotes
            // and ABC without compare as the same value.
            part->etag = xml.readElementText().remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        } else if (name == QLatin1String("Size")) {
            part->size = xml.readElementText().trimmed().toLongLong();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Part numbers start at 1, and a part without an ETag could not be named in a completion, so
    // incomplete entries are dropped and freed by the unique_ptr. On release the list becomes the
    // owner.
    if (part->partNumber > 0 && !part->etag.isEmpty())
        parts.append(part.release());
}

// Asks the broker again for the callback fields a completion needs.
bool RenewUploadCallback(const QList<TransferBlockInfo *> &blocks, TransferElementInfo &element)
{
    // The request needs a task id and a block id, which only a block can supply here.
    if (blocks.isEmpty())
        return false;
    // Keeps the bucket, object key and upload id; the broker may answer that
    // it holds the file already (its completion went through before a stop).
    const TransferBlockInfo &first = *blocks.first();
    // No stop flag is passed, so the caller cannot interrupt this request through one.
    return CUtility::QuickUpload(TRANSFER_UPLOAD, first.taskid, first.blockid, &element, nullptr);
}
} // namespace

int CUtility::SendObjectStorageRequest(const ObjectStorageRequest &request,
                                       const std::string &body,
                                       ObjectStorageResponse *response)
{
    // The signature covers the headers as given: nothing of the login goes
    // along, and the address is not rewritten.
    Requester::ApiCall call;
    call.method = request.Method() == "POST" ? 1 : 0;
    for (const auto &header : request.GetHeaders()) {
        call.headers.insert(QString::fromStdString(header.first),
                            QString::fromStdString(header.second));
    }
    const std::string query = request.Query();
    call.url = ObjectStorageUpload::Scheme() + QStringLiteral("://")
               + QString::fromStdString(request.Host() + request.Path());
    if (!query.empty())
        call.url += QLatin1Char('?') + QString::fromStdString(query);
    // The body passes through QString, so it must be valid UTF-8 text; arbitrary binary bytes
    // would not survive the conversion.
    call.body = QString::fromStdString(body).toUtf8();
    call.signedIn = false;
    call.rewriteUrl = false;
    call.ecAllowed = false;
    call.carriesCredentials = true;
    QByteArray reply;
    const int result = Requester::Send(call, &reply);
    if (result < 0) {
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     "request is failed! url:%s  result:%s",
                                     call.url.toUtf8().constData(),
                                     reply.constData());
    } else {
        Logger::GetInstance()->Write(LOG_DEBUG, "request is ok! %s", reply.constData());
    }
    // Handed over after a failure too: ListUploadedParts and CompleteUpload read the error code
    // from the body of a refused request.
    if (response)
        response->body = reply.toStdString();
    return result;
}

bool CUtility::InitMultipartUpload(TransferElementInfo &element)
{
    OssAccess access;
    // Comes before the look at uploadid, so without a token even an element that already has an id
    // gives false.
    if (!GetAccess(&access))
        return false;
    if (!element.uploadid.isEmpty())
        return true;
    std::unique_ptr<ObjectStorageRequest> request;
    // CompleteUpload applies the same test when it adds the SHA-1 header, so a single-block upload
    // is started and completed in matching ways. Change both together.
    if (element.blockcount == 1) {
        request = std::make_unique<SequentialInitiateMultipartUploadRequest>(
            Utf8(element.bucket), Utf8(element.objectid), access.endpoint);
    } else {
        request = std::make_unique<InitiateMultipartUploadRequest>(
            Utf8(element.bucket), Utf8(element.objectid), access.endpoint);
    }
    const std::string suffix = Utf8(GetFileSuffix(element.name));
    // A name without a suffix, or a suffix the lookup has no type for, leaves the request's
    // content type alone. The type has to be set before signing because the signature covers it.
    const std::string type = suffix.empty() ? std::string() : ContentTypeMap::Lookup(suffix);
    if (!type.empty())
        request->SetContentType(type);
    ObjectStorageSigner::Sign(access.credentials, *request);
    ObjectStorageResponse response;
    SendObjectStorageRequest(*request, std::string(), &response);
    const QByteArray uploadId
        = GetXmlValue(QByteArray::fromStdString(response.body), QByteArrayLiteral("UploadId"));
    // The presence of an id in the reply decides, not the result of the send: an error reply
    // carries no UploadId and ends here with the element unchanged.
    if (uploadId.isEmpty())
        return false;
    element.uploadid = QString::fromUtf8(uploadId);
    return true;
}

int CUtility::ListUploadedParts(const TransferElementInfo &element,
                                QList<UploadedPartInfo *> &parts)
{
    OssAccess access;
    if (!GetAccess(&access)) {
        Logger::GetInstance()->Write(LOG_ERROR, "++++ token is empty!");
        return -1;
    }
    ListPartsRequest request(
        Utf8(element.bucket), Utf8(element.objectid), Utf8(element.uploadid), access.endpoint);
    ObjectStorageSigner::Sign(access.credentials, request);
    ObjectStorageResponse response;
    if (SendObjectStorageRequest(request, std::string(), &response) < 0) {
        const QByteArray code
            = GetXmlValue(QByteArray::fromStdString(response.body), QByteArrayLiteral("Code"));
        // An id that object storage no longer knows is told apart from other failures, since
        // repeating the listing cannot help there. Either way parts keeps its old content.
        return code == "NoSuchUpload" ? ObjectStorageUpload::kUploadGone : -2;
    }
    QString listedUploadId;
    // Parsed into a list of its own first, so the caller's parts survive a malformed reply or one
    // for another upload.
    QList<UploadedPartInfo *> listed;
    const int result = GetPartList(QString::fromStdString(response.body), listedUploadId, listed);
    if (listedUploadId == element.uploadid && !listedUploadId.isEmpty()) {
        // The caller's list owns its parts: the old ones are deleted here and pointers kept to
        // them become invalid. The new ones now belong to the caller, who has to delete them.
        qDeleteAll(parts);
        parts = listed;
    } else {
        Logger::GetInstance()->Write(LOG_ERROR, "******** upload id have changed");
        qDeleteAll(listed);
    }
    for (const UploadedPartInfo *part : qAsConst(parts)) {
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     "have uploaded:%d  size:%lld etag:%s",
                                     part->partNumber,
                                     static_cast<long long>(part->size),
                                     part->etag.toUtf8().constData());
    }
    return result;
}

int CUtility::GetPartList(QString xml, QString &uploadId, QList<UploadedPartInfo *> &parts)
{
    Infor trace(LOG_DEBUG, "CUtility::GetPartList");
    QXmlStreamReader reader(xml);
    QList<UploadedPartInfo *> found;
    QString foundId;
    // The first call enters the root element, whatever its name; the inner loop then visits the
    // root's direct children. Elements other than UploadId and Part are skipped whole, so a nested
    // element of the same name is not picked up.
    if (reader.readNextStartElement()) {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("UploadId"))
                foundId = reader.readElementText();
            else if (reader.name() == QLatin1String("Part"))
                ReadPart(reader, found);
            else
                reader.skipCurrentElement();
        }
    }
    // Reads on to the end of the document, because an error behind the last element visited would
    // otherwise go unnoticed and the list be taken as well-formed.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError()) {
        Logger::GetInstance()->Write(LOG_ERROR, "get part list xml failed");
        // The outputs have not been touched yet, so malformed XML leaves uploadId and parts as
        // they were.
        qDeleteAll(found);
        return -1;
    }
    uploadId = foundId;
    // Adds to what the list already holds and passes on ownership of the new parts.
    parts.append(found);
    return 1;
}

bool CUtility::CompleteUpload(QList<TransferBlockInfo *> blocks, TransferElementInfo &element)
{
    // The callback fields live in memory only: after a restart that skipped
    // block 0's preparation the broker is asked for them again, never
    // completed without them (the drive would never hear of the object).
    if (element.callbackurl.isEmpty()) {
        if (!RenewUploadCallback(blocks, element))
            return false;
        // The renewal can find that the broker already has the file. Completing would then be
        // pointless, so this counts as success.
        if (element.status == ELEMENT_STATUS_FINISHED) {
            Logger::GetInstance()->Write(LOG_INFO, "held by the broker, nothing to complete");
            return true;
        }
    }
    OssAccess access;
    if (!GetAccess(&access))
        return false;
    QList<ObjectStoragePart> parts;
    // Counts on across blocks: blocks of 3 and 2 segments give parts 1 to 3 and 4 to 5. Object
    // storage joins parts by number, so blocks and their segments must be listed in file order.
    int number = 1;
    for (const TransferBlockInfo *block : qAsConst(blocks)) {
        for (const TransferSegmentInfo &segment : block->segments) {
            // One segment without an ETag ends the attempt before anything is sent, so no object
            // is assembled with a piece left out.
            if (segment.etag.isEmpty())
                return false;
            parts.append({number, Utf8(segment.etag)});
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "merge part:%d eTag:%s size:%lld",
                                         number,
                                         segment.etag.toUtf8().constData(),
                                         static_cast<long long>(segment.loaded));
            ++number;
        }
    }
    ObjectStorageCallback callback;
    callback.SetCallback(
        Utf8(element.callbackurl), std::string(), Utf8(element.callbackbody), std::string());
    QList<QPair<std::string, std::string>> vars;
    for (auto it = element.callbackvars.cbegin(); it != element.callbackvars.cend(); ++it)
        vars.append({Utf8(it.key()), Utf8(it.value())});
    callback.SetCallbackVar(vars);
    CompleteMultipartUploadRequest request(Utf8(element.bucket),
                                           Utf8(element.objectid),
                                           Utf8(element.uploadid),
                                           parts,
                                           access.endpoint);
    // Lets object storage compare the assembled object with the file's SHA-1; a mismatch comes
    // back as the InvalidDigest handled below.
    if (element.blockcount == 1)
        request.AddHeader("x-oss-hash-sha1", Utf8(element.sha1));
    // These headers make object storage call the service once the object is assembled and return
    // the service's answer as the reply body. They must be in place before Sign, because the
    // signature covers the x-oss headers.
    request.AddHeader("x-oss-callback", callback.Callback());
    request.AddHeader("x-oss-callback-var", callback.CallbackVar());
    ObjectStorageSigner::Sign(access.credentials, request);
    ObjectStorageResponse response;
    if (SendObjectStorageRequest(request, request.Body(), &response) < 0) {
        // Only an answer that names the digest is a refusal; no answer is a
        // network failure.
        const QByteArray code
            = GetXmlValue(QByteArray::fromStdString(response.body), QByteArrayLiteral("Code"));
        // A refused digest gets its own error code; everything else leaves 0 and no message, so
        // the caller sees a failure without a verdict on the file.
        element.errorcode = code == "InvalidDigest" ? UPLOAD_ERRORCODE_DIGEST : 0;
        element.message.clear();
        return false;
    }
    QString message;
    int code = 0;
    // A request that went through is not yet success: the body holds the service's answer, which
    // may be a refusal.
    Requester::GetInstance()->ParseUploadCallback(
        QString::fromStdString(response.body), &message, &code);
    element.errorcode = code;
    element.message = message;
    // Both must be clear: a message with code 0, or a code without a message, still counts as
    // refused, and the element keeps both for the caller.
    return message.isEmpty() && code == 0;
}
