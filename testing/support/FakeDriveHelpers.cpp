/*
 * Seeds the fake service's drive with entries and reads them back. Entry changes, the pick code
 * lookup and the tree walk hand a lambda to FakeService::Edit, which gives it the state and passes
 * back its result, while Answer registers a route and RequestsTo filters the recorded requests. An
 * entry carries its bytes in content or names a disk file in sourceFile, and EntrySha1 chooses
 * what to hash by that.
 */
#include "FakeDriveHelpers.h"

#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeRouteHelpers.h"

#include <QCryptographicHash>
#include <QFile>

void FakeDriveHelpers::Answer(FakeService &service,
                              const QString &method,
                              const QByteArray &path,
                              const QByteArray &body,
                              int status)
{
    // The handler runs on later requests, when this call's arguments may be gone, so it captures
    // copies of body and status.
    service.AddRoute(method,
                     QString::fromLatin1(ServiceHosts::kApi),
                     path,
                     [body, status](const FakeRequest &, FakeReply &reply) {
                         reply.status = status;
                         reply.body = body;
                     });
}

QList<FakeRequest> FakeDriveHelpers::RequestsTo(const FakeService &service,
                                                const QString &method,
                                                const QByteArray &path)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : service.Requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

qint64 FakeDriveHelpers::AddFolder(FakeService &service,
                                   qint64 userId,
                                   const QString &name,
                                   qint64 parentId,
                                   const QVariantMap &fields)
{
    return service.Edit([&](FakeState &state) {
        const qint64 id = FakeRouteHelpers::AddFolder(state, userId, parentId, name);
        // The shared helper takes no fields, so they are set on the new entry within the same
        // Edit. The assignment replaces the whole map instead of merging into it.
        state.Entry(id)->fields = fields;
        return id;
    });
}

qint64 FakeDriveHelpers::AddFile(FakeService &service,
                                 qint64 userId,
                                 const QString &name,
                                 const QByteArray &content,
                                 qint64 parentId,
                                 const QVariantMap &fields)
{
    return service.Edit([&](FakeState &state) {
        FakeEntry entry;
        entry.userId = userId;
        entry.parentId = parentId;
        entry.name = name;
        entry.content = content;
        entry.fields = fields;
        return state.AddEntry(entry);
    });
}

qint64 FakeDriveHelpers::AddDiskFile(FakeService &service,
                                     qint64 userId,
                                     const QString &name,
                                     const QString &sourceFile,
                                     qint64 parentId,
                                     const QVariantMap &fields)
{
    QVariantMap all = fields;
    // A caller's own "sha1" wins, even an empty one. Otherwise the file is hashed here, ahead of
    // the Edit call, and an unreadable file stores an empty string under the key.
    if (!all.contains(QStringLiteral("sha1")))
        all.insert(QStringLiteral("sha1"), FileSha1(sourceFile));
    return service.Edit([&](FakeState &state) {
        FakeEntry entry;
        entry.userId = userId;
        entry.parentId = parentId;
        entry.name = name;
        entry.sourceFile = sourceFile;
        entry.fields = all;
        return state.AddEntry(entry);
    });
}

QString FakeDriveHelpers::FileSha1(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Reads the device to its end and fails if a read error stops it short. An empty file still
    // hashes to 40 digits, so an empty result means failure and not an empty file.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QString FakeDriveHelpers::PickCode(FakeService &service, qint64 entryId)
{
    // The entry is dereferenced at once, so entryId must name one that exists, such as an id
    // returned by AddFile.
    return service.Edit(
        [&](FakeState &state) { return FakeRouteHelpers::PickCodeOf(*state.Entry(entryId)); });
}

QMap<QString, FakeEntry>
FakeDriveHelpers::Tree(FakeService &service, qint64 userId, qint64 folderId)
{
    QMap<QString, FakeEntry> entries;
    // The children are taken out of the state first, so the recursion below runs outside the
    // lambda and no Edit call is nested in another.
    const QList<FakeEntry> children
        = service.Edit([&](FakeState &state) { return state.Children(userId, folderId); });
    for (const FakeEntry &child : children) {
        // The slash keeps a folder "a" apart from a file "a" and also serves as the separator:
        // folder "a" holding "b.txt" gives "a/" and then "a/" + "b.txt". Siblings of the same name
        // and kind share a key, and the later one replaces the earlier.
        const QString name = child.name + (child.folder ? "/" : "");
        entries.insert(name, child);
        if (!child.folder)
            continue;
        const QMap<QString, FakeEntry> below = Tree(service, userId, child.id);
        for (auto it = below.cbegin(); it != below.cend(); ++it)
            entries.insert(name + it.key(), it.value());
    }
    return entries;
}

QString FakeDriveHelpers::EntrySha1(const FakeEntry &entry)
{
    // A disk file is hashed anew on each call; a "sha1" given in the entry's fields is not
    // consulted.
    return entry.sourceFile.isEmpty() ? FakeRouteHelpers::Sha1Hex(entry.content)
                                      : FileSha1(entry.sourceFile);
}
