#pragma once

#include <QMap>
#include <QString>

class FakeService;
struct FakeReply;

// The upload side of the fake service: upload limits, the upload information
// naming the token address, temporary object-storage credentials (a new set
// on every request, numbered across the process), and the upload broker's
// initialisation. The broker creates the folders of the request's path below
// its target and answers with their targets. A file the drive already holds
// by its SHA-1 and size first gets a proof request (701) over a byte range;
// the proof's answer then completes it at once as a quick upload (status 2).
// Any other file gets the bucket, object and callback of an object-storage
// upload (status 1). A file whose folder holds one of its name and SHA-1
// already, by a quick upload or a completion, adds no second entry; another
// file of that name is added beside it.
namespace UploadRoutes {
struct Options
{
    qint64 sizeLimit = 5LL * 1024 * 1024 * 1024;
    int maxFileCount = 50000;
    // SHA-1 (upper-case hex) of files the broker refuses (414), with the
    // appeal id to offer, 0 for none.
    QMap<QString, int> refused;
};

inline constexpr const char *kTokenPath = "/3.0/gettoken.php";
inline constexpr const char *kInitPath = "/4.0/initupload.php";
inline constexpr const char *kCallbackPath = "/3.0/callback.php";
// The six characters the broker checks an initialisation's "sig" with; the
// client's setting "upload_sig_suffix" has the same default.
inline constexpr const char *kSigSuffix = "vynUp6";

// The "sig" the broker expects: SHA-1 over the user key, the lower-case
// SHA-1 of user id, file id, target and "0", and the suffix; upper-case hex.
QString ExpectedSig(const QString &userId,
                    const QString &userKey,
                    const QString &fileId,
                    const QString &target);
// Object storage's upload callback (a form body of the completed object):
// the file goes into the drive under its target when the object's bytes
// have the SHA-1 the initialisation named (objectSha1, taken by object
// storage as it wrote the object). Answers the reply object storage passes
// back to the client.
void ReceiveCallback(FakeService *service,
                     const QByteArray &body,
                     const QString &objectFile,
                     const QString &objectSha1,
                     FakeReply &reply);

// Registering again replaces the routes and their options.
void Register(FakeService *service, const Options &options = {});
} // namespace UploadRoutes
