#pragma once

#include "FakeService.h"
#include "FakeState.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Small pieces the route families of the fake share.
namespace FakeRouteHelpers {
using Answer = QJsonObject (*)(FakeState &, const FakeRequest &);
// A handler that answers with the JSON the function gives under the state's lock.
FakeService::Handler StateRoute(FakeService &service, Answer answer);
// The API host's label.
QString ApiLabel();

// {"state": false, <messageKey>: text}
QJsonObject Failure(const QString &messageKey, const QString &text);
QJsonObject Success();
QJsonObject Success(const QJsonValue &data);

// Numbers of a comma-separated list, empty items left out; an item that is
// no number becomes 0, which names nothing.
QList<qint64> IdList(const QString &text);
QStringList ItemList(const QString &text);
// Every value of a form field that may repeat, escapes undone, in order.
QStringList FormValues(const QByteArray &body, const QByteArray &name);

// A new folder of the user; its id.
qint64 AddFolder(FakeState &state, qint64 userId, qint64 parentId, const QString &name);
// Copies the entry and everything below it, bytes included, under new ids
// into the folder of that account; the copy's id. Each copied entry passes
// through adjust, when given, before it is stored.
qint64 CopyTree(FakeState &state,
                const FakeEntry &source,
                qint64 userId,
                qint64 parentId,
                const std::function<void(FakeEntry *)> &adjust = {});
// The title a share list shows: the share's own, else named after its items.
QString ShareTitle(FakeState &state, qint64 ownerId, const FakeShare &share);
// The share's state as of the service's clock: a live share past its expiry is 7.
int ShareStateNow(const FakeState &state, const FakeShare &share);
// The user's own entry of that id, else null.
FakeEntry *OwnEntry(FakeState &state, qint64 userId, qint64 id);
// Moves an entry of the drive into its owner's recycle bin, remembering the
// folder it left.
void MoveToBin(FakeState &state, qint64 id, qint64 deletedAt);
QString PickCodeOf(const FakeEntry &entry);
// Upper-case hex SHA-1, as the service names files.
QString Sha1Hex(const QByteArray &content);
// Upper-case hex SHA-1 of a file's bytes; empty when it cannot be read.
QString FileSha1Hex(const QString &path);
// The entry's stored "sha1" field, else the SHA-1 of its content.
QString Sha1Of(const FakeEntry &entry);
// The bytes the service holds for a file: its content, or the file on disk
// an upload was kept in.
qint64 HeldBytes(const FakeEntry &entry);
// Held bytes of the entry and everything under it.
qint64 TreeSize(const FakeState &state, const FakeEntry &entry);
// Bytes the account uses: the drive's entries and the profile's extra.
qint64 UsedBytes(const FakeState &state, qint64 userId, const FakeProfile &profile);
// Whether the account has no room left.
bool SpaceUsedUp(FakeState &state, qint64 userId);
// The user's entry with that pick code anywhere in the drive, else null.
FakeEntry *FindByPickCode(FakeState &state, qint64 userId, const QString &pickCode);
// A byte count as the service shows it, "1.00 TB".
QString SizeText(qint64 bytes);
} // namespace FakeRouteHelpers
