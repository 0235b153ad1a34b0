/*
 * Answers GET requests on the thumbnail host from the fake service's state. Paths under "/thumb/"
 * go to ServeSigned, which takes the hash and size code out of the path, checks expiry and
 * signature, finds the file in the state and then builds the body its size code asks for. Other
 * paths need no signature and get a drawn picture chosen by a number from 0 to 359, so equal paths
 * get equal numbers within one run.
 */
#include "FakeThumbnailRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {
QByteArray Signature(const QString &hash, const QString &expiry)
{
    // The three texts are joined without separators. MD5 gives 16 bytes, which base64 turns into
    // 24 characters ending in "=="; without the padding the signature has 22.
    const QByteArray digest = QCryptographicHash::hash(
        (kThumbnailSignText + hash + expiry).toLatin1(), QCryptographicHash::Md5);
    return digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The hash and size code of "/thumb/a/bc/de/<hash>_<100|800|0>" whose folders
// are the hash's first five characters; an empty hash for any other path.
QString HashOfPath(const QByteArray &path, QByteArray *sizeCode)
{
    const QList<QByteArray> parts = path.split('/');
    // The leading slash makes an empty first part, so "/thumb/a/bc/de/x_100" splits into "",
    // "thumb", "a", "bc", "de" and "x_100".
    if (parts.size() != 6 || parts[1] != "thumb")
        return QString();
    const int cut = parts[5].lastIndexOf('_');
    if (cut < 0)
        return QString();
    *sizeCode = parts[5].mid(cut + 1);
    if (*sizeCode != "100" && *sizeCode != "800" && *sizeCode != "0")
        return QString();
    const QString hash = QString::fromLatin1(parts[5].left(cut));
    // A hash "abcde12" must lie in the folders "a", "bc" and "de".
    const bool placed = hash.size() >= 5 && parts[2] == hash.mid(0, 1).toLatin1()
                        && parts[3] == hash.mid(1, 2).toLatin1()
                        && parts[4] == hash.mid(3, 2).toLatin1();
    return placed ? hash : QString();
}

// The file's own picture at most 800 pixels on its longer side, as the
// photo viewer's thumbnails come; a file that is no picture gets one drawn.
// An upload's bytes stay in the file it came in.
QByteArray Thumbnail800(FakeEntry held, const QString &hash)
{
    // QBuffer needs a non-const byte array, which is why held is taken by value.
    QBuffer content(&held.content);
    QFile source(held.sourceFile);
    QIODevice *bytes = held.sourceFile.isEmpty() ? static_cast<QIODevice *>(&content) : &source;
    bytes->open(QIODevice::ReadOnly);
    QImageReader reader(bytes);
    // Scaling is set before read() so that the reader delivers the smaller image itself: 1600x1200
    // becomes 800x600, while a picture within 800x800 is never enlarged.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 800 || size.height() > 800))
        reader.setScaledSize(size.scaled(800, 800, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return FakeDriveItems::Picture(int(qHash(hash) % 360));
    QByteArray thumbnail;
    QBuffer out(&thumbnail);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 85);
    return thumbnail;
}

bool SignatureValid(const FakeRequest &request, const QString &hash)
{
    const QString expiry = request.params.value(QStringLiteral("t"));
    // A missing or unreadable "t" becomes 0 and counts as long expired. The second named by "t"
    // itself still passes.
    if (expiry.toLongLong() < QDateTime::currentSecsSinceEpoch())
        return false;
    return request.params.value(QStringLiteral("s")).toLatin1() == Signature(hash, expiry);
}

void ServeSigned(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    QByteArray sizeCode;
    const QString hash = HashOfPath(request.path, &sizeCode);
    if (hash.isEmpty() || !SignatureValid(request, hash)) {
        reply.status = 403;
        reply.SetJson({{QStringLiteral("state"), false}});
        return;
    }
    // -1 none, 0 blocked, 1 found; the bytes are read outside the state's lock.
    FakeEntry held;
    // The first file with this hash decides, so a blocked one ends the search even if a later
    // entry has the same hash. The entry is copied into held because a reference must not be used
    // after Edit returns.
    const int found = service.Edit([&hash, &held](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            if (entry.folder || FakeRouteHelpers::Sha1Of(entry) != hash)
                continue;
            if (entry.fields.value(QStringLiteral("thumb_blocked")).toBool())
                return 0;
            held = entry;
            return 1;
        }
        return -1;
    });
    if (found < 0) {
        reply.status = 404;
        return;
    }
    reply.contentType = "image/jpeg";
    reply.plain = true;
    if (found == 0) {
        reply.body = QByteArray();
    } else if (sizeCode == "0") {
        reply.body = held.content;
        reply.bodyFile = held.sourceFile;
    } else if (sizeCode == "800") {
        reply.body = Thumbnail800(held, hash);
    } else {
        reply.body = FakeDriveItems::Picture(int(qHash(hash) % 360));
    }
}
} // namespace

void AddThumbnailRoutes(FakeService &service)
{
    service.AddRoute(
        "GET",
        QString::fromLatin1(ServiceHosts::kThumbnail),
        "/*",
        [&service](const FakeRequest &request, FakeReply &reply) {
            if (request.path.startsWith("/thumb/")) {
                ServeSigned(service, request, reply);
                return;
            }
            reply.contentType = "image/jpeg";
            reply.plain = true;
            reply.body = FakeDriveItems::Picture(int(qHash(request.path) % 360));
        },
        FakeService::Access::Open);
}
