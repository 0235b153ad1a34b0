#pragma once

#include "testing/fakeservice/FakeService.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// What the signed-in fixtures of the fake service offer their tests, for
// whichever program they sign in.
namespace FakeDriveHelpers {
// Answers a route of the API host with a fixed reply (a fixture).
void Answer(FakeService &service,
            const QString &method,
            const QByteArray &path,
            const QByteArray &body,
            int status);
// The requests of one method and path, oldest first.
QList<FakeRequest>
RequestsTo(const FakeService &service, const QString &method, const QByteArray &path);
// Fields set values the routes answer with in place of the entry's own.
qint64 AddFolder(FakeService &service,
                 qint64 userId,
                 const QString &name,
                 qint64 parentId,
                 const QVariantMap &fields);
qint64 AddFile(FakeService &service,
               qint64 userId,
               const QString &name,
               const QByteArray &content,
               qint64 parentId,
               const QVariantMap &fields);
// A file whose bytes are read from a file on disk as they are served; its
// size and SHA-1 are taken from it now ("sha1" in fields spares the hashing).
qint64 AddDiskFile(FakeService &service,
                   qint64 userId,
                   const QString &name,
                   const QString &sourceFile,
                   qint64 parentId,
                   const QVariantMap &fields);
// Upper-case hex SHA-1 of a file on disk; empty when it cannot be read.
QString FileSha1(const QString &path);
// The user's entries below a folder by their path under it ("a/b.txt"; a
// folder's ends in "/").
QMap<QString, FakeEntry> Tree(FakeService &service, qint64 userId, qint64 folderId);
// Upper-case hex SHA-1 of a file entry's bytes.
QString EntrySha1(const FakeEntry &entry);
QString PickCode(FakeService &service, qint64 entryId);
} // namespace FakeDriveHelpers
