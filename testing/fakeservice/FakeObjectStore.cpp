/*
 * Plays the multipart upload of an object store. Serve checks each request's signature in
 * Authorised, then picks the step by method and query: Initiate opens an upload, PutPart writes
 * each part to a file of its own, and Complete claims the upload, joins the listed parts while
 * hashing them and hands the object to UploadRoutes. The open uploads in m_uploads are shared
 * under m_mutex, while the "writing" and "completing" marks of an upload keep its part files still
 * during assembly. Counters such as m_lostParts make the next requests go wrong on purpose.
 */
#include "FakeObjectStore.h"

#include "FakeService.h"
#include "UploadRoutes.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <cerrno>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace {
// The unit in which zeros are recognised: WriteSparse leaves a hole only where a whole chunk, or
// the shorter last one, is zero. Smaller runs of zeros are written as data.
constexpr qint64 kChunk = 64 * 1024;
// The most CopyPart reads at once, which bounds the memory an assembly needs whatever the size of
// the part.
constexpr qint64 kAssemblePiece = 4 * 1024 * 1024;
constexpr qint64 kAllowedSkewSecs = 15 * 60;

// The query names a signature covers, as object storage defines them for
// the requests this store serves.
const QSet<QString> &SignedNames()
{
    static const QSet<QString> names{QStringLiteral("uploads"),
                                     QStringLiteral("sequential"),
                                     QStringLiteral("uploadId"),
                                     QStringLiteral("partNumber"),
                                     QStringLiteral("acl"),
                                     QStringLiteral("callback"),
                                     QStringLiteral("callback-var"),
                                     QStringLiteral("security-token")};
    return names;
}

// Both texts go into one arg() call, so a "%1" inside the message is not taken for a placeholder.
void Fail(FakeReply &reply, int status, const QString &code, const QString &message)
{
    reply.status = status;
    reply.contentType = "application/xml";
    reply.body
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>%1</Code>\n"
                         "  <Message>%2</Message>\n</Error>\n")
              .arg(code, message.toHtmlEscaped())
              .toUtf8();
}

void Xml(FakeReply &reply, const QString &text)
{
    reply.contentType = "application/xml";
    reply.body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + text.toUtf8();
}

// Upper-case hex is the form ETags are stored in; ReadCompletedParts brings a client's ETags to
// the same case before comparing.
QString Md5Hex(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
}

// Raw query pairs in the order sent, nothing decoded.
QList<QPair<QString, QString>> QueryPairs(const QByteArray &query)
{
    // "uploads&partNumber=3&&x=a=b" gives ("uploads", ""), ("partNumber", "3") and ("x", "a=b"):
    // empty items are dropped, and only the first "=" separates.
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf('=');
        pairs.append({QString::fromUtf8(eq < 0 ? item : item.left(eq)),
                      eq < 0 ? QString() : QString::fromUtf8(item.mid(eq + 1))});
    }
    return pairs;
}

// The first pair of that name wins. Since "uploads" and "uploads=" both yield an empty value,
// presence is reported apart from the value.
QString QueryValue(const FakeRequest &request, const QString &name, bool *present = nullptr)
{
    for (const auto &pair : QueryPairs(request.query)) {
        if (pair.first == name) {
            if (present)
                *present = true;
            return pair.second;
        }
    }
    if (present)
        *present = false;
    return QString();
}

QString ObjectOf(const FakeRequest &request)
{
    return QString::fromUtf8(request.path.mid(1));
}

// Rebuilds the text the client signed, byte for byte: method, three header values and date on a
// line each, then the "x-oss-" headers, then the resource. A header that was not sent leaves its
// line empty but still there; dropping the line would change the signature.
QByteArray ExpectedStringToSign(const FakeRequest &request)
{
    QByteArray text = request.method.toLatin1() + '\n' + request.Header("Content-MD5") + '\n'
                      + request.Header("Content-Type") + '\n' + request.Header("Date") + '\n';
    // The map sorts by lower-case name, as the signature requires, whatever order the headers came
    // in. Of a repeated header the first value counts.
    std::map<QByteArray, QByteArray> ossHeaders;
    for (const auto &header : request.headers) {
        const QByteArray name = header.first.toLower();
        if (name.startsWith("x-oss-") && ossHeaders.find(name) == ossHeaders.end())
            ossHeaders[name] = header.second;
    }
    for (const auto &header : ossHeaders)
        text += header.first + ':' + header.second + '\n';
    // The bucket is the first label of the host name, matching how Host() puts it together.
    const QString bucket = request.host.section(QLatin1Char('.'), 0, 0);
    text += '/' + bucket.toUtf8() + request.path;
    std::map<QString, QString> signedPairs;
    for (const auto &pair : QueryPairs(request.query)) {
        if (SignedNames().contains(pair.first) && signedPairs.find(pair.first) == signedPairs.end())
            signedPairs[pair.first] = pair.second;
    }
    // Signed names follow in sorted order, and a name without a value stands alone:
    // "uploadId=AB&partNumber=2" is signed as "?partNumber=2&uploadId=AB", and "uploads" as
    // "?uploads". Names outside SignedNames are left out.
    char separator = '?';
    for (const auto &pair : signedPairs) {
        text += separator + pair.first.toUtf8();
        if (!pair.second.isEmpty())
            text += '=' + pair.second.toUtf8();
        separator = '&';
    }
    return text;
}

// Writes bytes at the file's position, leaving runs of zeros as holes.
bool WriteSparse(QFile &file, const QByteArray &bytes)
{
    static const QByteArray zeros(int(kChunk), '\0');
    for (qint64 at = 0; at < bytes.size(); at += kChunk) {
        const int length = int(qMin(kChunk, qint64(bytes.size()) - at));
        const char *data = bytes.constData() + at;
        if (memcmp(data, zeros.constData(), size_t(length)) == 0) {
            // Skipping moves only the position; the file does not grow until something is written
            // behind it or the resize below sets its end.
            if (!file.seek(file.pos() + length))
                return false;
        } else if (file.write(data, length) != length) {
            return false;
        }
    }
    // Zeros at the end were skipped, not written, so the file may still be too short. A body of
    // 100 KiB of zeros moves the position by 64 and 36 KiB while the size stays 0; the resize
    // makes it 100 KiB.
    return file.size() >= file.pos() || file.resize(file.pos());
}

// The end of the run of data or of hole that starts at offset; SEEK_DATA
// or SEEK_HOLE. A file system that knows no holes has data only.
qint64 RunEnd(int fd, qint64 offset, qint64 size, int whence)
{
    const off_t found = ::lseek(fd, off_t(offset), whence);
    if (found >= 0)
        return qMin<qint64>(found, size);
    // ENXIO means that no data follows the offset: the rest is one hole up to the end.
    if (errno == ENXIO)
        return size;
    // For any other error the rest counts as data: data starts right here and the next hole is at
    // the end, so CopyPart reads everything.
    return whence == SEEK_DATA ? offset : size;
}

// Appends a part to the object and to its SHA-1. The zeros a part holds as
// holes are hashed from memory and left holes: read, the kernel would fill
// them page by page.
bool CopyPart(QFile &in, QFile &out, EVP_MD_CTX *digest)
{
    static const QByteArray zeros(int(kChunk), '\0');
    const int fd = in.handle();
    const qint64 size = in.size();
    QByteArray piece;
    // Each round handles one run. With a hole in the first 6 MiB of a 10 MiB part, the first round
    // hashes 96 zero chunks and moves the output by 6 MiB; the second finds data up to 10 MiB and
    // copies it in one 4 MiB piece.
    for (qint64 at = 0; at < size;) {
        const qint64 data = RunEnd(fd, at, size, SEEK_DATA);
        if (data > at) {
            for (qint64 zero = at; zero < data; zero += kChunk)
                EVP_DigestUpdate(digest, zeros.constData(), size_t(qMin(kChunk, data - zero)));
            if (!out.seek(out.pos() + data - at))
                return false;
            at = data;
            continue;
        }
        const qint64 hole = RunEnd(fd, at, size, SEEK_HOLE);
        // Without progress the loop would never end, so an empty run counts as a failure.
        if (hole <= at)
            return false;
        while (at < hole) {
            piece.resize(int(qMin(kAssemblePiece, hole - at)));
            // Reads at an explicit offset, because RunEnd's lseek moves the descriptor's own
            // position. A short read is fine: only the n bytes received are hashed and written,
            // and the next read goes on behind them.
            const ssize_t n = ::pread(fd, piece.data(), size_t(piece.size()), off_t(at));
            if (n <= 0)
                return false;
            piece.resize(int(n));
            EVP_DigestUpdate(digest, piece.constData(), size_t(n));
            if (!WriteSparse(out, piece))
                return false;
            at += n;
        }
    }
    return true;
}

// Gives a file its full length when its last bytes were skipped as a hole. Assemble needs this
// because CopyPart only moves the position over a trailing hole.
bool EndAt(QFile &file)
{
    return file.size() >= file.pos() || file.resize(file.pos());
}

// A missing header or text that is no JSON object leaves *object empty, so CompleteClaimed then
// finds no callback address and answers with plain XML.
QString Base64Json(const QByteArray &header, QJsonObject *object)
{
    const QByteArray text = QByteArray::fromBase64(header);
    *object = QJsonDocument::fromJson(text).object();
    return QString::fromUtf8(text);
}
} // namespace

QString FakeObjectStore::Host()
{
    return QString::fromLatin1(kBucket) + QLatin1Char('.') + ServiceHosts::ObjectStorageEndpoint();
}

FakeObjectStore::FakeObjectStore(FakeService &service)
    : m_service(service)
{}

FakeObjectStore::~FakeObjectStore() = default;

void FakeObjectStore::AddRoutes()
{
    const QString host = Host();
    for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
        // One handler takes every path of the host, and Serve does its own signature check. The
        // handlers capture this object, which must outlive their use.
        m_service.AddRoute(
            QString::fromLatin1(method),
            host,
            "/*",
            [this](const FakeRequest &q, FakeReply &r) { Serve(q, r); },
            FakeService::Access::Open);
    }
}

int FakeObjectStore::OpenUploads()
{
    QMutexLocker lock(&m_mutex);
    return m_uploads.size();
}

// An unknown upload gives an empty list, not an error.
QList<int> FakeObjectStore::PartNumbers(const QString &uploadId)
{
    QMutexLocker lock(&m_mutex);
    return m_uploads.value(uploadId).etags.keys();
}

QStringList FakeObjectStore::UploadIds()
{
    QMutexLocker lock(&m_mutex);
    return m_uploads.keys();
}

// Swaps the bytes of a part already stored and its ETag with them. A client still holding the old
// ETag then gets "InvalidPart" from Complete. The lock is held while writing, so no claim can
// begin in between.
bool FakeObjectStore::ReplacePart(const QString &uploadId, int number, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_uploads.find(uploadId);
    if (it == m_uploads.end() || !it->etags.contains(number))
        return false;
    QFile file(PartPath(uploadId, number));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    it->etags[number] = Md5Hex(bytes);
    it->sizes[number] = bytes.size();
    return true;
}

void FakeObjectStore::ForgetUploads()
{
    // The uploads are taken out under the lock and their files deleted after it is released. A
    // part write still running finds its upload gone when it comes to record the part and removes
    // its own file; a waiting Claim notices it as well.
    QMap<QString, Upload> uploads;
    {
        QMutexLocker lock(&m_mutex);
        uploads.swap(m_uploads);
    }
    for (auto it = uploads.cbegin(); it != uploads.cend(); ++it) {
        for (int number : it->etags.keys())
            QFile::remove(PartPath(it.key(), number));
    }
}

QString FakeObjectStore::PartPath(const QString &uploadId, int number) const
{
    return m_dir.path() + QStringLiteral("/%1.part%2").arg(uploadId).arg(number);
}

// Nothing is looked at before the signature holds. "uploads" and "uploadId" are told apart by
// presence alone, and a request that fits no step is refused with 400.
void FakeObjectStore::Serve(const FakeRequest &request, FakeReply &reply)
{
    if (!Authorised(request, reply))
        return;
    bool uploads = false;
    QueryValue(request, QStringLiteral("uploads"), &uploads);
    bool hasUploadId = false;
    QueryValue(request, QStringLiteral("uploadId"), &hasUploadId);
    if (request.method == QLatin1String("POST") && uploads)
        Initiate(request, reply);
    else if (request.method == QLatin1String("PUT") && hasUploadId)
        PutPart(request, reply);
    else if (request.method == QLatin1String("GET") && hasUploadId)
        ListParts(request, reply);
    else if (request.method == QLatin1String("POST") && hasUploadId)
        Complete(request, reply);
    else if (request.method == QLatin1String("DELETE") && hasUploadId)
        Abort(request, reply);
    else
        Fail(reply, 400, QStringLiteral("InvalidRequest"), QStringLiteral("not served here"));
}

// Checks in turn the form of the header, the key, the token, the date and the signature. The first
// failure fills the reply with its own code, so the caller has only to return.
bool FakeObjectStore::Authorised(const FakeRequest &request, FakeReply &reply)
{
    const QByteArray authorization = request.Header("Authorization");
    if (!authorization.startsWith("OSS ") || !authorization.contains(':')) {
        Fail(reply, 403, QStringLiteral("AccessDenied"), QStringLiteral("no signature"));
        return false;
    }
    // After "OSS " comes "id:signature". The split is at the last colon, since a Base64 signature
    // contains none.
    const QByteArray credential = authorization.mid(4);
    const QString id = QString::fromUtf8(credential.left(credential.lastIndexOf(':')));
    const QByteArray signature = credential.mid(credential.lastIndexOf(':') + 1);
    FakeOssKey key;
    // The key is copied inside the edit, so the checks below keep no pointer into the state.
    const bool known = m_service.Edit([&](FakeState &state) {
        const FakeOssKey *found = state.OssKey(id);
        if (found)
            key = *found;
        return found != nullptr;
    });
    if (!known) {
        Fail(reply, 403, QStringLiteral("InvalidAccessKeyId"), QStringLiteral("unknown key"));
        return false;
    }
    if (request.Header("x-oss-security-token") != key.token.toUtf8()) {
        Fail(reply, 403, QStringLiteral("InvalidSecurityToken"), QStringLiteral("bad token"));
        return false;
    }
    // The English locale is named because day and month names would otherwise be read in another
    // language.
    const QDateTime date = QLocale(QLocale::English, QLocale::UnitedStates)
                               .toDateTime(QString::fromLatin1(request.Header("Date")),
                                           QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    QDateTime utc = date;
    // "GMT" is matched as plain text, so the parsed time is taken for local time. Setting the spec
    // keeps the clock reading and only declares it UTC; a conversion would shift it by the local
    // offset.
    utc.setTimeSpec(Qt::UTC);
    if (!date.isValid() || qAbs(utc.secsTo(QDateTime::currentDateTimeUtc())) > kAllowedSkewSecs) {
        Fail(reply, 403, QStringLiteral("RequestTimeTooSkewed"), QStringLiteral("bad date"));
        return false;
    }
    const QByteArray expected = QMessageAuthenticationCode::hash(ExpectedStringToSign(request),
                                                                 key.secret.toUtf8(),
                                                                 QCryptographicHash::Sha1)
                                    .toBase64();
    if (signature != expected) {
        Fail(reply, 403, QStringLiteral("SignatureDoesNotMatch"), QStringLiteral("bad signature"));
        return false;
    }
    return true;
}

void FakeObjectStore::Initiate(const FakeRequest &request, FakeReply &reply)
{
    // 16 random bytes become 32 hex digits, which also serve as the start of the upload's file
    // names.
    QByteArray raw(16, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QString uploadId = QString::fromLatin1(raw.toHex().toUpper());
    {
        QMutexLocker lock(&m_mutex);
        m_uploads.insert(uploadId, {ObjectOf(request), {}, {}});
    }
    Xml(reply,
        QStringLiteral("<InitiateMultipartUploadResult>\n  <Bucket>%1</Bucket>\n  <Key>%2</Key>\n"
                       "  <UploadId>%3</UploadId>\n</InitiateMultipartUploadResult>\n")
            .arg(QString::fromLatin1(kBucket), ObjectOf(request).toHtmlEscaped(), uploadId));
}

// Stores one part and answers its ETag. The order matters: the upload is entered with BeginWrite
// before anything slow happens, and the part is recorded only after its file is complete.
void FakeObjectStore::PutPart(const FakeRequest &request, FakeReply &reply)
{
    const QString uploadId = QueryValue(request, QStringLiteral("uploadId"));
    bool numeric = false;
    const int number = QueryValue(request, QStringLiteral("partNumber")).toInt(&numeric);
    if (!numeric || number < 1 || number > 10000) {
        Fail(reply, 400, QStringLiteral("InvalidArgument"), QStringLiteral("bad part number"));
        return;
    }
    if (!BeginWrite(uploadId, ObjectOf(request))) {
        Fail(reply, 404, QStringLiteral("NoSuchUpload"), QStringLiteral("no such upload"));
        return;
    }
    // Every return below must lower the "writing" count again, or a completion of this upload
    // would wait forever. The guard runs after the inner lock is released, as EndWrite takes the
    // same mutex.
    const auto written = qScopeGuard([this, &uploadId] { EndWrite(uploadId); });
    // A body that ended early is never a part, as on a real store.
    bool sized = false;
    const qint64 announced = request.Header("Content-Length").toLongLong(&sized);
    if (!request.bodyComplete || !sized || announced != request.body.size()) {
        Fail(reply, 400, QStringLiteral("IncompleteBody"), QStringLiteral("body ended early"));
        return;
    }
    // Answers without an ETag and stores nothing.
    if (m_partsWithoutETag) {
        reply.body.clear();
        reply.contentType = "application/xml";
        return;
    }
    // The counter holds how many of the next writes to delay: set to 2, it reads 2, then 1, then
    // 0, so two requests wait and the third passes. A false result from the hold means the service
    // stopped.
    if (m_heldPartWrites.fetch_sub(1) > 0 && !m_service.HoldUntilReleased()) {
        Fail(reply, 503, QStringLiteral("ServiceUnavailable"), QStringLiteral("stopped"));
        return;
    }
    const QString etag = Md5Hex(request.body);
    // A lost part is answered with its correct ETag but never stored: ListParts does not show it,
    // and Complete refuses a list that names it.
    const bool lose = m_lostParts.fetch_sub(1) > 0;
    if (!lose) {
        QFile file(PartPath(uploadId, number));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !WriteSparse(file, request.body) || !EndAt(file)) {
            Fail(reply, 500, QStringLiteral("InternalError"), QStringLiteral("part not stored"));
            return;
        }
        QMutexLocker lock(&m_mutex);
        // The upload may have been aborted or forgotten while the file was written without the
        // lock. Recording the part now would bring the upload back through operator[], so the file
        // is removed instead.
        if (!m_uploads.contains(uploadId)) {
            QFile::remove(PartPath(uploadId, number));
            Fail(reply, 404, QStringLiteral("NoSuchUpload"), QStringLiteral("no such upload"));
            return;
        }
        m_uploads[uploadId].etags.insert(number, etag);
        m_uploads[uploadId].sizes.insert(number, request.body.size());
    }
    // Only the answer is falsified; the stored ETag stays right, so a completion with the answered
    // one is refused.
    const bool wrong = m_wrongETags.fetch_sub(1) > 0;
    const QString answered = wrong ? Md5Hex(request.body + "x") : etag;
    reply.AddHeader("ETag", '"' + answered.toLatin1() + '"');
    reply.body.clear();
    reply.contentType = "application/xml";
}

bool FakeObjectStore::BeginWrite(const QString &uploadId, const QString &object)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_uploads.find(uploadId);
    // Parts of an upload being completed would change bytes it assembles.
    if (it == m_uploads.end() || it->object != object || it->completing)
        return false;
    // Counted under the same lock as the check, so that Claim either sees this write and waits, or
    // has already set "completing" and turned it away.
    ++it->writing;
    return true;
}

void FakeObjectStore::EndWrite(const QString &uploadId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_uploads.find(uploadId);
    // The upload may have been forgotten meanwhile, but waiters are woken in either case: Claim
    // has to find out that it is gone.
    if (it != m_uploads.end())
        --it->writing;
    m_written.wakeAll();
}

void FakeObjectStore::ListParts(const FakeRequest &request, FakeReply &reply)
{
    const QString uploadId = QueryValue(request, QStringLiteral("uploadId"));
    Upload upload;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_uploads.constFind(uploadId);
        if (it == m_uploads.constEnd() || it->object != ObjectOf(request)) {
            Fail(reply, 404, QStringLiteral("NoSuchUpload"), QStringLiteral("no such upload"));
            return;
        }
        // Copied so that the reply is put together without the lock. All parts go into one reply,
        // which is why it says it is not truncated.
        upload = *it;
    }
    QString parts;
    for (auto it = upload.etags.cbegin(); it != upload.etags.cend(); ++it) {
        parts += QStringLiteral("  <Part>\n    <PartNumber>%1</PartNumber>\n    <LastModified>%2"
                                "</LastModified>\n    <ETag>\"%3\"</ETag>\n    <Size>%4</Size>\n"
                                "  </Part>\n")
                     .arg(it.key())
                     .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                     .arg(it.value())
                     .arg(upload.sizes.value(it.key()));
    }
    Xml(reply,
        QStringLiteral("<ListPartsResult>\n  <Bucket>%1</Bucket>\n  <Key>%2</Key>\n"
                       "  <UploadId>%3</UploadId>\n  <IsTruncated>false</IsTruncated>\n%4"
                       "</ListPartsResult>\n")
            .arg(QString::fromLatin1(kBucket), upload.object.toHtmlEscaped(), uploadId, parts));
}

// Joins the parts in the order given into the target and yields the SHA-1 of the whole. Truncating
// lets a retried completion reuse the target's name. On false the reply is already filled.
bool FakeObjectStore::Assemble(const QString &uploadId,
                               const QList<QPair<int, QString>> &parts,
                               const QString &target,
                               FakeReply &reply,
                               QString *sha1)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(reply, 500, QStringLiteral("InternalError"), QStringLiteral("object not written"));
        return false;
    }
    // The object's SHA-1 is taken as its bytes pass: reading it back would
    // cost the completion another pass over the whole object.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> digest(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    EVP_DigestInit_ex(digest.get(), EVP_sha1(), nullptr);
    for (const auto &part : parts) {
        QFile in(PartPath(uploadId, part.first));
        if (!in.open(QIODevice::ReadOnly)) {
            Fail(reply, 400, QStringLiteral("InvalidPart"), QStringLiteral("part missing"));
            return false;
        }
        if (!CopyPart(in, out, digest.get())) {
            Fail(reply, 500, QStringLiteral("InternalError"), QStringLiteral("object not written"));
            return false;
        }
    }
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest.get(), bytes, &length);
    *sha1 = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), int(length)).toHex().toUpper());
    // The object may end in a hole, and its size is read from the file later, so the length is set
    // here.
    return EndAt(out);
}

// Claims the upload, completes it, and gives the claim back only on failure; after a success the
// upload is no longer in the map.
void FakeObjectStore::Complete(const FakeRequest &request, FakeReply &reply)
{
    const QString uploadId = QueryValue(request, QStringLiteral("uploadId"));
    Upload upload;
    if (!Claim(uploadId, ObjectOf(request), &upload)) {
        Fail(reply, 404, QStringLiteral("NoSuchUpload"), QStringLiteral("no such upload"));
        return;
    }
    if (!CompleteClaimed(request, uploadId, upload, reply)) {
        // Refused before it ended: the upload stays open, as on a real store.
        QMutexLocker lock(&m_mutex);
        const auto it = m_uploads.find(uploadId);
        if (it != m_uploads.end())
            it->completing = false;
    }
    --m_completing;
}

// Gives one completion the upload to itself: a second one meanwhile gets false and so a 404. On
// success the caller owes one decrement of m_completing; on failure the count is already settled.
bool FakeObjectStore::Claim(const QString &uploadId, const QString &object, Upload *upload)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_uploads.find(uploadId);
    if (it == m_uploads.end() || it->object != object || it->completing)
        return false;
    it->completing = true;
    ++m_completing;
    // A part that passed its check before the claim is stored first: the
    // completion takes its ETag, and no part file changes while it
    // assembles. Each such write ends: a local write, or a hold that ends
    // when the service is released or stops.
    while ((it = m_uploads.find(uploadId)) != m_uploads.end() && it->writing > 0)
        m_written.wait(&m_mutex);
    // The wait releases the mutex, so ForgetUploads may have removed the upload. That is also why
    // the loop looks it up anew each time instead of keeping the iterator.
    if (it == m_uploads.end()) {
        // Forgotten meanwhile.
        --m_completing;
        return false;
    }
    *upload = *it;
    return true;
}

// Reads the client's part list and checks it against the claimed copy of the upload. Numbers must
// rise strictly but may leave gaps: 1, 3 passes, while 1, 3, 3 is refused. Stored parts the list
// does not name are left out of the object.
bool FakeObjectStore::ReadCompletedParts(const FakeRequest &request,
                                         const Upload &upload,
                                         QList<QPair<int, QString>> *parts,
                                         FakeReply &reply)
{
    QXmlStreamReader xml(request.body);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("CompleteMultipartUpload")) {
        while (xml.readNextStartElement()) {
            QPair<int, QString> part{0, QString()};
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("PartNumber"))
                    part.first = xml.readElementText().toInt();
                else if (xml.name() == QLatin1String("ETag"))
                    part.second = xml.readElementText().remove(QLatin1Char('"')).toUpper();
                else
                    xml.skipCurrentElement();
            }
            parts->append(part);
        }
    }
    // Another root element leaves the list empty and ends here as well, as does a body cut off in
    // the middle.
    if (xml.hasError() || parts->isEmpty()) {
        Fail(reply, 400, QStringLiteral("MalformedXML"), QStringLiteral("bad part list"));
        return false;
    }
    for (int i = 0; i < parts->size(); ++i) {
        if (i > 0 && parts->at(i).first <= parts->at(i - 1).first) {
            Fail(reply,
                 400,
                 QStringLiteral("InvalidPartOrder"),
                 QStringLiteral("parts out of order"));
            return false;
        }
        if (upload.etags.value(parts->at(i).first) != parts->at(i).second) {
            Fail(reply,
                 400,
                 QStringLiteral("InvalidPart"),
                 QStringLiteral("part missing or changed"));
            return false;
        }
    }
    return true;
}

// The result tells whether the upload has ended, not whether the client got what it wanted: false
// keeps it open for another try, true means its entry and parts are gone, even if the answer is a
// refusal.
bool FakeObjectStore::CompleteClaimed(const FakeRequest &request,
                                      const QString &uploadId,
                                      const Upload &upload,
                                      FakeReply &reply)
{
    QList<QPair<int, QString>> parts;
    if (!ReadCompletedParts(request, upload, &parts, reply))
        return false;
    const QString target = m_dir.path() + QStringLiteral("/%1.object").arg(uploadId);
    QString sha1;
    if (!Assemble(uploadId, parts, target, reply, &sha1))
        return false;
    if (m_heldCompletions.fetch_sub(1) > 0 && !m_service.HoldUntilReleased()) {
        QFile::remove(target);
        Fail(reply, 503, QStringLiteral("ServiceUnavailable"), QStringLiteral("stopped"));
        return false;
    }
    // Checked while the upload is still in the map, so that a client whose hash differs can
    // complete again. Without the header nothing is compared.
    const QByteArray announcedSha1 = request.Header("x-oss-hash-sha1");
    if (!announcedSha1.isEmpty() && sha1.toLatin1() != announcedSha1.toUpper()) {
        QFile::remove(target);
        Fail(reply, 400, QStringLiteral("InvalidDigest"), QStringLiteral("sha1 differs"));
        return false;
    }
    QJsonObject callback;
    QJsonObject vars;
    Base64Json(request.Header("x-oss-callback"), &callback);
    Base64Json(request.Header("x-oss-callback-var"), &vars);
    QString body = callback.value(QStringLiteral("callbackBody")).toString();
    const qint64 size = QFileInfo(target).size();
    body.replace(QStringLiteral("${bucket}"), QString::fromLatin1(kBucket));
    body.replace(QStringLiteral("${object}"), upload.object);
    body.replace(QStringLiteral("${size}"), QString::number(size));
    // The object's ETag is made from the part count and the upload id, not from its bytes: for 3
    // parts it is the MD5 of "3" followed by the id.
    body.replace(QStringLiteral("${etag}"),
                 Md5Hex(QByteArray::number(parts.size()) + uploadId.toLatin1()));
    // Each callback variable fills the placeholder of its own name: a key "x:a" replaces "${x:a}".
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it)
        body.replace(QStringLiteral("${%1}").arg(it.key()), it.value().toString());
    {
        // From here on the upload is over. The entry goes before the files, so no request finds an
        // upload whose parts are already deleted.
        QMutexLocker lock(&m_mutex);
        m_uploads.remove(uploadId);
    }
    for (int number : upload.etags.keys())
        QFile::remove(PartPath(uploadId, number));
    // Refused after the upload has ended: the client cannot repeat the completion and has to start
    // a new upload.
    if (m_refusedCompletions.fetch_sub(1) > 0) {
        QFile::remove(target);
        reply.SetJson({{QStringLiteral("state"), false},
                       {QStringLiteral("code"), 409},
                       {QStringLiteral("message"), QStringLiteral("文件校验失败")}});
        return true;
    }
    if (callback.value(QStringLiteral("callbackUrl")).toString().isEmpty()) {
        Xml(reply,
            QStringLiteral(
                "<CompleteMultipartUploadResult><Key>%1</Key></CompleteMultipartUploadResult>\n")
                .arg(upload.object.toHtmlEscaped()));
        return true;
    }
    // The object is this completion's own: the claim kept every other away.
    UploadRoutes::ReceiveCallback(&m_service, body.toUtf8(), target, sha1, reply);
    return true;
}

// Drops the upload and its parts. An unknown id is answered with 204 too, so repeating an abort
// does no harm.
void FakeObjectStore::Abort(const FakeRequest &request, FakeReply &reply)
{
    const QString uploadId = QueryValue(request, QStringLiteral("uploadId"));
    Upload upload;
    {
        QMutexLocker lock(&m_mutex);
        // Its completion reads the parts: they go with it, not before.
        if (m_uploads.value(uploadId).completing) {
            Fail(reply, 404, QStringLiteral("NoSuchUpload"), QStringLiteral("no such upload"));
            return;
        }
        upload = m_uploads.take(uploadId);
    }
    // Covers the recorded parts; a part still being written is removed by PutPart when it finds
    // the upload gone.
    for (int number : upload.etags.keys())
        QFile::remove(PartPath(uploadId, number));
    reply.status = 204;
    reply.body.clear();
}
