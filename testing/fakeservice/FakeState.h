#pragma once

#include "FakeEntry.h"
#include "FakeUploadRecords.h"
#include "FakeUserRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

struct FakeAccount
{
    qint64 userId = 0;
    QString name;
    // SHA-1 of the password (Latin-1) as 40 lower-case hex digits, as the client sends it.
    QByteArray passwordDigest;
};

// The login cookies issued at sign-in; the client sends them back as
// "UID=..;SEID=..;CID=..;user_id=..;".
struct FakeSession
{
    qint64 userId = 0;
    QByteArray uid;
    QByteArray seid;
    QByteArray cid;

    QByteArray CookieText() const;
};

// What the service knows. Not locked itself: reach it through FakeService::Edit.
class FakeState
{
public:
    static QByteArray PasswordDigest(const QString &password);

    void AddAccount(qint64 userId, const QString &name, const QString &password);
    const FakeAccount *Account(qint64 userId) const;
    // The user id of the account with that name and password digest, else 0.
    qint64 CheckPassword(const QString &name, const QByteArray &digest) const;
    // The account a sign-in names: by its name, its user id in decimal or its
    // bound phone number; 0 when none.
    qint64 FindAccount(const QString &account) const;
    qint64 AccountByMobile(const QString &mobile) const;
    // A user id no account has yet.
    qint64 NextUserId() const;

    FakeSession SignIn(qint64 userId);
    // Ends every session of the account.
    void SignOut(qint64 userId);
    // Ends the session whose UID, SEID and CID all match; false when none does.
    bool EndSession(const QMap<QByteArray, QByteArray> &cookies);
    // The user id of a live session whose UID, SEID and CID all match, else 0.
    qint64 SessionUser(const QMap<QByteArray, QByteArray> &cookies) const;

    // Stores the entry under a new id and returns that id.
    qint64 AddEntry(FakeEntry entry);
    FakeEntry *Entry(qint64 id);
    // Drops the entry and everything below it.
    void RemoveEntry(qint64 id);
    QList<FakeEntry> Children(qint64 userId, qint64 parentId) const;
    // The same without copies: pointers into the state, valid until it changes.
    QList<const FakeEntry *> ChildEntries(qint64 userId, qint64 parentId) const;
    // Every entry below the folder, by ascending id; pointers as above.
    QList<const FakeEntry *> Descendants(qint64 userId, qint64 folderId) const;
    // Every entry of every account, by id.
    QList<FakeEntry> Entries() const;

    // The account's record, made with the default labels on first use.
    FakeUserRecord &Record(qint64 userId);
    // The share of that code, of whichever account made it, and its owner;
    // null when no account has it.
    FakeShare *FindShare(const QString &code, qint64 *ownerId);

    // The service's clock in seconds since 1970: the real time unless a test
    // or the demo set it.
    qint64 Now() const;
    void SetNow(qint64 seconds) { m_now = seconds; }

    // Torrents the service can describe, by info hash.
    void AddTorrent(const FakeTorrent &torrent);
    const FakeTorrent *Torrent(const QString &infoHash) const;

    // Upload bookkeeping shared by the broker and the object store.
    void AddOssKey(const QString &accessKeyId, const FakeOssKey &key)
    {
        m_ossKeys.insert(accessKeyId, key);
    }
    const FakeOssKey *OssKey(const QString &accessKeyId) const
    {
        const auto it = m_ossKeys.constFind(accessKeyId);
        return it == m_ossKeys.constEnd() ? nullptr : &*it;
    }
    void SetPendingUpload(const QString &object, const FakePendingUpload &upload)
    {
        m_pendingUploads.insert(object, upload);
    }
    const FakePendingUpload *PendingUpload(const QString &object) const
    {
        const auto it = m_pendingUploads.constFind(object);
        return it == m_pendingUploads.constEnd() ? nullptr : &*it;
    }
    void RemovePendingUpload(const QString &object) { m_pendingUploads.remove(object); }

private:
    int FindSession(const QMap<QByteArray, QByteArray> &cookies) const;

    QMap<qint64, FakeAccount> m_accounts;
    QList<FakeSession> m_sessions;
    QMap<qint64, FakeEntry> m_entries;
    qint64 m_nextEntryId = 1;
    QMap<qint64, FakeUserRecord> m_records;
    QMap<QString, FakeTorrent> m_torrents;
    QMap<QString, FakeOssKey> m_ossKeys;
    QMap<QString, FakePendingUpload> m_pendingUploads;
    qint64 m_now = 0;
};
