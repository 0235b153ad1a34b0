#include "FakeThumbnailRoutes.h"

#include "FakeDriveItems.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {
QByteArray Signature(const QString &hash, const QString &expiry)
{
    const QByteArray digest = QCryptographicHash::hash(
        (kThumbnailSignText + hash + expiry).toLatin1(), QCryptographicHash::Md5);
    return digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The hash of "/thumb/a/bc/de/<hash>_100" whose folders are its first five
// characters; empty for any other path.
QString HashOfPath(const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('/');
    if (parts.size() != 6 || parts[1] != "thumb" || !parts[5].endsWith("_100"))
        return QString();
    const QString hash = QString::fromLatin1(parts[5].chopped(4));
    const bool placed = hash.size() >= 5 && parts[2] == hash.mid(0, 1).toLatin1()
                        && parts[3] == hash.mid(1, 2).toLatin1()
                        && parts[4] == hash.mid(3, 2).toLatin1();
    return placed ? hash : QString();
}

bool SignatureValid(const FakeRequest &request, const QString &hash)
{
    const QString expiry = request.params.value(QStringLiteral("t"));
    if (expiry.toLongLong() < QDateTime::currentSecsSinceEpoch())
        return false;
    return request.params.value(QStringLiteral("s")).toLatin1() == Signature(hash, expiry);
}

void ServeSigned(FakeService &service, const FakeRequest &request, FakeReply &reply)
{
    const QString hash = HashOfPath(request.path);
    if (hash.isEmpty() || !SignatureValid(request, hash)) {
        reply.status = 403;
        reply.SetJson({{QStringLiteral("state"), false}});
        return;
    }
    const int found = service.Edit([&hash](FakeState &state) {
        for (const FakeEntry &entry : state.Entries()) {
            if (!entry.folder && FakeRouteHelpers::Sha1Of(entry) == hash)
                return entry.fields.value(QStringLiteral("thumb_blocked")).toBool() ? 0 : 1;
        }
        return -1;
    });
    if (found < 0) {
        reply.status = 404;
        return;
    }
    reply.contentType = "image/jpeg";
    reply.plain = true;
    reply.body = found == 0 ? QByteArray() : FakeDriveItems::Picture(int(qHash(hash) % 360));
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
