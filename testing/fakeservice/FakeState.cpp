/*
 * Holds the service's data in memory: accounts, login sessions, drive entries, user records and
 * torrents. Accounts and records are separate maps under the same user id, and Record creates a
 * missing record on first use, so a record may exist without an account. Entries form a tree
 * through their parent ids alone, which the look-ups below a folder rebuild from the flat map.
 * Several methods return pointers into these maps, good only until the map changes.
 */
#include "FakeState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMultiHash>
#include <QRandomGenerator>

namespace {
// Gives two hex digits per byte, so 16 bytes make a text of 32.
QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}
} // namespace

QByteArray FakeSession::CookieText() const
{
    return "UID=" + uid + ";SEID=" + seid + ";CID=" + cid + ";user_id=" + QByteArray::number(userId)
           + ';';
}

QByteArray FakeState::PasswordDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Sha1).toHex();
}

void FakeState::AddAccount(qint64 userId, const QString &name, const QString &password)
{
    m_accounts.insert(userId, {userId, name, PasswordDigest(password)});
}

const FakeAccount *FakeState::Account(qint64 userId) const
{
    const auto it = m_accounts.constFind(userId);
    return it == m_accounts.constEnd() ? nullptr : &it.value();
}

// The given digest is lower-cased to match the stored form, so capitals in the hex are accepted.
// The name must match exactly.
qint64 FakeState::CheckPassword(const QString &name, const QByteArray &digest) const
{
    for (const FakeAccount &account : m_accounts) {
        if (account.name == name && account.passwordDigest == digest.toLower())
            return account.userId;
    }
    return 0;
}

qint64 FakeState::FindAccount(const QString &account) const
{
    // Accounts are tried by ascending id, each by name and id together: a user 10001 named "10002"
    // is found before the user 10002. The phone number counts only when neither fits.
    for (const FakeAccount &candidate : m_accounts) {
        if (candidate.name == account || QString::number(candidate.userId) == account)
            return candidate.userId;
    }
    return AccountByMobile(account);
}

qint64 FakeState::AccountByMobile(const QString &mobile) const
{
    // Records without a bound phone hold an empty number, so an empty search would match one of
    // them.
    if (mobile.isEmpty())
        return 0;
    for (auto it = m_records.constBegin(); it != m_records.constEnd(); ++it) {
        // A record alone is not enough, as Record makes one for any id it is asked for.
        if (it.value().profile.mobile == mobile && m_accounts.contains(it.key()))
            return it.key();
    }
    return 0;
}

// One above the highest id in use, starting from 10001. Nothing is reserved: until AddAccount is
// called, the same id comes back.
qint64 FakeState::NextUserId() const
{
    return m_accounts.isEmpty() ? 10001 : m_accounts.lastKey() + 1;
}

// Adds a session beside those the user already has, so several clients can be signed in at once.
// Whether the account exists is not checked here.
FakeSession FakeState::SignIn(qint64 userId)
{
    const FakeSession session{
        userId, QByteArray::number(userId) + '_' + RandomHex(4), RandomHex(20), RandomHex(16)};
    m_sessions.append(session);
    return session;
}

void FakeState::SignOut(qint64 userId)
{
    m_sessions.erase(std::remove_if(m_sessions.begin(),
                                    m_sessions.end(),
                                    [userId](const FakeSession &s) { return s.userId == userId; }),
                     m_sessions.end());
}

bool FakeState::EndSession(const QMap<QByteArray, QByteArray> &cookies)
{
    const int at = FindSession(cookies);
    if (at < 0)
        return false;
    m_sessions.removeAt(at);
    return true;
}

qint64 FakeState::SessionUser(const QMap<QByteArray, QByteArray> &cookies) const
{
    const int at = FindSession(cookies);
    return at < 0 ? 0 : m_sessions.at(at).userId;
}

// The user_id cookie is not consulted. A missing cookie reads as empty and cannot match, since the
// issued values are not empty.
int FakeState::FindSession(const QMap<QByteArray, QByteArray> &cookies) const
{
    for (int i = 0; i < m_sessions.size(); ++i) {
        const FakeSession &session = m_sessions.at(i);
        if (cookies.value("UID") == session.uid && cookies.value("SEID") == session.seid
            && cookies.value("CID") == session.cid) {
            return i;
        }
    }
    return -1;
}

qint64 FakeState::AddEntry(FakeEntry entry)
{
    // Any id the caller set is overwritten. The counter only rises, so a removed entry's id is not
    // given out again and order by id is order of creation.
    entry.id = m_nextEntryId++;
    m_entries.insert(entry.id, entry);
    return entry.id;
}

FakeEntry *FakeState::Entry(qint64 id)
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it.value();
}

void FakeState::RemoveEntry(qint64 id)
{
    const FakeEntry *entry = Entry(id);
    if (!entry)
        return;
    // The ids are collected before anything is removed, because the pointers from Descendants and
    // entry itself point into the map being emptied.
    QList<qint64> ids{id};
    for (const FakeEntry *below : Descendants(entry->userId, id))
        ids.append(below->id);
    for (qint64 gone : ids)
        m_entries.remove(gone);
}

QList<FakeEntry> FakeState::Children(qint64 userId, qint64 parentId) const
{
    QList<FakeEntry> children;
    for (const FakeEntry *entry : ChildEntries(userId, parentId))
        children.append(*entry);
    return children;
}

QList<const FakeEntry *> FakeState::ChildEntries(qint64 userId, qint64 parentId) const
{
    QList<const FakeEntry *> children;
    for (const FakeEntry &entry : m_entries) {
        if (entry.userId == userId && entry.parentId == parentId)
            children.append(&entry);
    }
    return children;
}

// Indexes the user's entries by parent in one pass, then walks down level by level from the
// folder, which is not itself part of the result. The map of found entries restores the id order:
// if folder 1 holds folder 2 and file 5, and 2 holds file 3, then 3 is reached after 5 but
// returned before it.
QList<const FakeEntry *> FakeState::Descendants(qint64 userId, qint64 folderId) const
{
    QMultiHash<qint64, const FakeEntry *> byParent;
    for (const FakeEntry &entry : m_entries) {
        if (entry.userId == userId)
            byParent.insert(entry.parentId, &entry);
    }
    QMap<qint64, const FakeEntry *> found;
    QList<qint64> pending{folderId};
    while (!pending.isEmpty()) {
        for (const FakeEntry *child : byParent.values(pending.takeFirst())) {
            found.insert(child->id, child);
            if (child->folder)
                pending.append(child->id);
        }
    }
    return found.values();
}

QList<FakeEntry> FakeState::Entries() const
{
    return m_entries.values();
}

// Searches the records by ascending user id. The owner is written only on a hit, so on null the
// caller's variable keeps its old value.
FakeShare *FakeState::FindShare(const QString &code, qint64 *ownerId)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        auto share = it->shares.find(code);
        if (share != it->shares.end()) {
            *ownerId = it.key();
            return &share.value();
        }
    }
    return nullptr;
}

qint64 FakeState::Now() const
{
    // Setting the clock to 0 or below brings back the real time.
    return m_now > 0 ? m_now : QDateTime::currentSecsSinceEpoch();
}

FakeUserRecord &FakeState::Record(qint64 userId)
{
    auto it = m_records.find(userId);
    if (it == m_records.end()) {
        FakeUserRecord record;
        // Colours of the client's palette, so that their files show a dot.
        record.labels.append(
            {record.nextLabelId++, QStringLiteral("工作"), QStringLiteral("#2670FC"), true, 0});
        record.labels.append(
            {record.nextLabelId++, QStringLiteral("个人"), QStringLiteral("#FF4B30"), true, 0});
        // Drawn once when the record is made, so the user's key stays the same over later calls.
        record.profile.userKey = QString::fromLatin1(RandomHex(16));
        it = m_records.insert(userId, record);
    }
    return it.value();
}

// A torrent with the same info hash replaces the earlier one. Torrent compares the hash as text,
// so upper and lower case differ.
void FakeState::AddTorrent(const FakeTorrent &torrent)
{
    m_torrents.insert(torrent.infoHash, torrent);
}

const FakeTorrent *FakeState::Torrent(const QString &infoHash) const
{
    const auto it = m_torrents.constFind(infoHash);
    return it == m_torrents.constEnd() ? nullptr : &it.value();
}
