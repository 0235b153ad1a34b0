/*
 * Gives the route families their shared tools: reply objects, list and form parsing, and work on
 * the drive's entries. StateRoute ties a plain function to the service, running it inside one
 * state edit and sending back the object it returns. The entry helpers work on the state they are
 * handed and take no lock themselves, so they belong inside such an edit. Those that cover a whole
 * tree walk it through Children, starting from parent 0 for the drive's root.
 */
#include "FakeRouteHelpers.h"

#include "common/ServiceHosts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <openssl/evp.h>

FakeService::Handler FakeRouteHelpers::StateRoute(FakeService &service, Answer answer)
{
    // The handler keeps a reference to the service, which must therefore outlive the route.
    return [&service, answer](const FakeRequest &request, FakeReply &reply) {
        reply.SetJson(service.Edit([&](FakeState &state) { return answer(state, request); }));
    };
}

QString FakeRouteHelpers::ApiLabel()
{
    return QString::fromLatin1(ServiceHosts::kApi);
}

QJsonObject FakeRouteHelpers::Failure(const QString &messageKey, const QString &text)
{
    return {{QStringLiteral("state"), false}, {messageKey, text}};
}

QJsonObject FakeRouteHelpers::Success()
{
    return {{QStringLiteral("state"), true}};
}

QJsonObject FakeRouteHelpers::Success(const QJsonValue &data)
{
    return {{QStringLiteral("state"), true}, {QStringLiteral("data"), data}};
}

QList<qint64> FakeRouteHelpers::IdList(const QString &text)
{
    QList<qint64> ids;
    for (const QString &item : ItemList(text))
        ids.append(item.toLongLong());
    return ids;
}

QStringList FakeRouteHelpers::ItemList(const QString &text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList FakeRouteHelpers::FormValues(const QByteArray &body, const QByteArray &name)
{
    QStringList values;
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        // Pairs without "=" are skipped. From "a=1&b=2&a=3" the name "a" gives "1" and "3", where
        // a map would keep one.
        if (equals < 0 || QByteArray::fromPercentEncoding(pair.left(equals)) != name)
            continue;
        QByteArray value = pair.mid(equals + 1);
        // Plus signs turn into blanks before the escapes are undone, so an escaped plus survives.
        values.append(QString::fromUtf8(QByteArray::fromPercentEncoding(value.replace('+', ' '))));
    }
    return values;
}

qint64
FakeRouteHelpers::AddFolder(FakeState &state, qint64 userId, qint64 parentId, const QString &name)
{
    FakeEntry folder;
    folder.userId = userId;
    folder.parentId = parentId;
    folder.folder = true;
    folder.name = name;
    return state.AddEntry(folder);
}

FakeEntry *FakeRouteHelpers::OwnEntry(FakeState &state, qint64 userId, qint64 id)
{
    FakeEntry *entry = state.Entry(id);
    // An unknown id and another account's entry look the same to the caller.
    return entry && entry->userId == userId ? entry : nullptr;
}

void FakeRouteHelpers::MoveToBin(FakeState &state, qint64 id, qint64 deletedAt)
{
    FakeEntry *entry = state.Entry(id);
    // A second call must not go on: it would record the bin itself as the folder the entry came
    // from.
    if (!entry || entry->parentId == FakeRecycled::kBinParent)
        return;
    // The old parent is saved before it is overwritten. Only this entry moves; whatever lies below
    // keeps its parent and goes along with it.
    state.Record(entry->userId).recycleBin.append({id, entry->parentId, deletedAt});
    entry->parentId = FakeRecycled::kBinParent;
}

QString FakeRouteHelpers::PickCodeOf(const FakeEntry &entry)
{
    const QString stored = entry.fields.value(QStringLiteral("pick_code")).toString();
    // An entry with id 42 and no stored code answers "pc42", so the code stays the same between
    // calls without being stored.
    return stored.isEmpty() ? QStringLiteral("pc%1").arg(entry.id) : stored;
}

QString FakeRouteHelpers::Sha1Hex(const QByteArray &content)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().toUpper());
}

QString FakeRouteHelpers::FileSha1Hex(const QString &path)
{
    QFile file(path);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool ok
        = file.open(QIODevice::ReadOnly) && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1;
    while (ok && !file.atEnd()) {
        // Reads in pieces of 4 MiB, so a large file is never held in memory whole.
        const QByteArray piece = file.read(4 * 1024 * 1024);
        // An empty piece before the end of the file is a read error; it ends the loop and makes
        // the result empty. An empty file never enters the loop and gets the digest of no bytes.
        ok = !piece.isEmpty()
             && EVP_DigestUpdate(context, piece.constData(), size_t(piece.size())) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    return ok ? QString::fromLatin1(
               QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper())
              : QString();
}

QString FakeRouteHelpers::Sha1Of(const FakeEntry &entry)
{
    const QString stored = entry.fields.value(QStringLiteral("sha1")).toString();
    return stored.isEmpty() ? Sha1Hex(entry.content) : stored;
}

qint64 FakeRouteHelpers::HeldBytes(const FakeEntry &entry)
{
    // The size on disk is looked up at each call, and a file that is gone counts as 0.
    return entry.sourceFile.isEmpty() ? entry.content.size() : QFileInfo(entry.sourceFile).size();
}

qint64 FakeRouteHelpers::TreeSize(const FakeState &state, const FakeEntry &entry)
{
    qint64 size = HeldBytes(entry);
    for (const FakeEntry &child : state.Children(entry.userId, entry.id))
        size += TreeSize(state, child);
    return size;
}

FakeEntry *
FakeRouteHelpers::FindByPickCode(FakeState &state, qint64 userId, const QString &pickCode)
{
    // Searches level by level from the root, so an entry that cannot be reached from parent 0 is
    // not found.
    QList<qint64> folders{0};
    while (!folders.isEmpty()) {
        for (const FakeEntry &child : state.Children(userId, folders.takeFirst())) {
            // The child belongs to the list Children returned, so the entry is looked up again to
            // hand out a pointer into the state.
            if (PickCodeOf(child) == pickCode)
                return state.Entry(child.id);
            if (child.folder)
                folders.append(child.id);
        }
    }
    return nullptr;
}

QString FakeRouteHelpers::SizeText(qint64 bytes)
{
    // Counts in steps of 1024 with the short unit names: 1572864 bytes read "1.50 MB".
    return QLocale::c().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

qint64
FakeRouteHelpers::UsedBytes(const FakeState &state, qint64 userId, const FakeProfile &profile)
{
    qint64 used = profile.spaceUsedExtra;
    for (const FakeEntry &entry : state.Children(userId, 0))
        used += TreeSize(state, entry);
    return used;
}

bool FakeRouteHelpers::SpaceUsedUp(FakeState &state, qint64 userId)
{
    const FakeProfile &profile = state.Record(userId).profile;
    // Using exactly the total already counts as full.
    return UsedBytes(state, userId, profile) >= profile.spaceTotal;
}

qint64 FakeRouteHelpers::CopyTree(FakeState &state,
                                  const FakeEntry &source,
                                  qint64 userId,
                                  qint64 parentId,
                                  const std::function<void(FakeEntry *)> &adjust)
{
    FakeEntry copy = source;
    copy.userId = userId;
    copy.parentId = parentId;
    // Runs after owner and parent are set and before the entry is stored, so it sees the copy as
    // placed and can still change it.
    if (adjust)
        adjust(&copy);
    // Listed before the copy is stored. When a folder is copied into itself, the copy would
    // otherwise turn up among its own children and the recursion would not end.
    const QList<FakeEntry> children = state.Children(source.userId, source.id);
    const qint64 id = state.AddEntry(copy);
    for (const FakeEntry &child : children)
        CopyTree(state, child, userId, id, adjust);
    return id;
}

QString FakeRouteHelpers::ShareTitle(FakeState &state, qint64 ownerId, const FakeShare &share)
{
    // A share with no title and no items keeps its empty title.
    if (!share.title.isEmpty() || share.fileIds.isEmpty())
        return share.title;
    const FakeEntry *first = OwnEntry(state, ownerId, share.fileIds.first());
    const QString name = first ? first->name : QString();
    // Three items starting with "a.txt" read "a.txt等3个文件"; a single item shows just its name.
    return share.fileIds.size() == 1
               ? name
               : QStringLiteral("%1等%2个文件").arg(name).arg(share.fileIds.size());
}

int FakeRouteHelpers::ShareStateNow(const FakeState &state, const FakeShare &share)
{
    // Only states 0, 1 and 8 can expire, and an expiry time of 0 never does. The moment itself
    // counts as past: expiry 100 at clock 100 gives 7. The stored state is left alone.
    const bool live = share.state == 0 || share.state == 1 || share.state == 8;
    return live && share.expireTime > 0 && share.expireTime <= state.Now() ? 7 : share.state;
}
