/*
 * Builds the records a player or the photo viewer gets when a file is opened, from a folder
 * listing fetched over HTTP. Load and LoadPhotos both go through List, which finds the folder by
 * name in the root listing and then lists that folder; each listing is one blocking request in a
 * local event loop. On failure they return before the caller's header or entries are touched, with
 * the reason in *error.
 */
#include "DemoFolder.h"

#include "common/ServiceHosts.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace DemoFolder {

namespace {
constexpr int kTimeoutMs = 30000;

// The entries of one folder of the listing API.
bool ListFolder(const QString &userId,
                const QString &cookie,
                const QString &folderId,
                QJsonArray *items,
                QString *error)
{
    QUrl url(ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/files")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("user_id"), userId);
    query.addQueryItem(QStringLiteral("cid"), folderId);
    query.addQueryItem(QStringLiteral("offset"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1000"));
    query.addQueryItem(QStringLiteral("o"), QStringLiteral("file_name"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Cookie", cookie.toUtf8());
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    // The wait ends with the reply or this timeout, whichever comes first. With the loop as
    // context, the timer does nothing once the function has returned.
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished would not signal again, and the loop would then run until
    // the timeout.
    if (!reply->isFinished())
        loop.exec();
    // A body that is not JSON gives an empty object, whose missing state reads as false and so
    // counts as a failure.
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    const bool finished = reply->isFinished();
    delete reply;
    if (!finished || !object.value(QStringLiteral("state")).toBool()) {
        *error = QStringLiteral("cannot list folder %1: %2")
                     .arg(folderId, object.value(QStringLiteral("error")).toString());
        return false;
    }
    *items = object.value(QStringLiteral("data")).toArray();
    return true;
}

// A missing key or a value that is not a string gives an empty string, so a numeric id or type
// would not match.
QString Text(const QJsonValue &item, const char *key)
{
    return item.toObject().value(QLatin1String(key)).toString();
}

// The files of the root folder of that name.
bool List(const QString &folderName,
          const QString &userId,
          const QString &cookie,
          QString *folderId,
          QJsonArray *items,
          QString *error)
{
    QJsonArray root;
    if (!ListFolder(userId, cookie, QStringLiteral("0"), &root, error))
        return false;
    folderId->clear();
    for (const QJsonValue &item : root) {
        // The search goes on after a match: of several folders with that name, the last one listed
        // is taken.
        if (Text(item, "fc") == QLatin1String("0") && Text(item, "fn") == folderName)
            *folderId = Text(item, "fid");
    }
    if (folderId->isEmpty()) {
        *error = QStringLiteral("no folder %1 at the root").arg(folderName);
        return false;
    }
    QJsonArray listed;
    if (!ListFolder(userId, cookie, *folderId, &listed, error))
        return false;
    *items = QJsonArray();
    for (const QJsonValue &item : listed) {
        if (Text(item, "fc") == QLatin1String("1"))
            items->append(item);
    }
    // Load and LoadPhotos take the first entry without asking, so an empty result has to fail
    // here.
    if (items->isEmpty()) {
        *error = QStringLiteral("the folder %1 holds no files").arg(folderName);
        return false;
    }
    return true;
}
} // namespace

bool Load(const QString &folderName,
          const QString &userId,
          const QString &cookie,
          PlayerListInfo *header,
          QList<PlayerFileInfo> *entries,
          QString *error)
{
    QString folderId;
    QJsonArray files;
    if (!List(folderName, userId, cookie, &folderId, &files, error))
        return false;
    // Entries are appended, so the list should come in empty; otherwise first() below would give
    // one of the caller's own.
    for (const QJsonValue &item : files) {
        entries->append(
            {Text(item, "fn"), Text(item, "fid"), Text(item, "pc"), Text(item, "sha1"), folderId});
    }
    header->userId = userId;
    header->cookie = cookie;
    header->folderId = folderId;
    header->fileId = entries->first().fileId;
    header->clientVersion = QStringLiteral("2.0.10.2");
    header->firstChunk = 1;
    return true;
}

bool LoadPhotos(const QString &folderName,
                const QString &opened,
                const QString &userId,
                const QString &cookie,
                PhotoListInfo *header,
                QList<PhotoFileInfo> *entries,
                QString *error)
{
    QString folderId;
    QJsonArray files;
    if (!List(folderName, userId, cookie, &folderId, &files, error))
        return false;
    for (const QJsonValue &item : files) {
        // The fields are positional and start with the id, where the player's record starts with
        // the name. The last one is read as a JSON number; any other type gives 0.
        entries->append({Text(item, "fid"),
                         Text(item, "fn"),
                         Text(item, "sha1"),
                         Text(item, "pc"),
                         qint64(item.toObject().value(QLatin1String("fs")).toDouble())});
    }
    header->userId = userId;
    header->cookie = cookie;
    header->folderId = folderId;
    header->first = entries->first();
    // The first picture stands unless a name equals opened; among duplicates the last match is
    // taken.
    for (const PhotoFileInfo &entry : *entries) {
        if (entry.name == opened)
            header->first = entry;
    }
    header->clientVersion = QStringLiteral("2.0.10.2");
    header->firstChunk = 1;
    return true;
}

} // namespace DemoFolder
