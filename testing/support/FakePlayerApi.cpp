/*
 * Joins the player's process-wide state to a fake cloud for the life of one object. The
 * constructor saves the old values, starts the service, then sets the proxy, play keys, login and
 * client version; the destructor stops the service and writes the old values back. The remaining
 * methods act on the service's state, and those that need an account use kUserId.
 */
#include "FakePlayerApi.h"

#include "FakeDriveHelpers.h"
#include "common/StringEncrypt.h"
#include "player/DataCenter.h"
#include "player/SettingManager.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/keys/TestCodecKeys.h"

namespace {
const QString kKeyA = QStringLiteral("play_key_a");
const QString kKeyB = QStringLiteral("play_key_b");
} // namespace

// Save runs in the initializer list, before the body changes any of the values it reads. A new
// setting changed here needs a place in Saved, Save and Restore.
FakePlayerApi::FakePlayerApi()
    : m_saved(Save())
{
    // A function-local static runs its initializer once per process, so later fixtures skip Init.
    // The destructor does not undo it.
    static const bool codecReady = [] {
        // The library beside the test, sealing to the fake's key by default.
        StringEncrypt::GetInstance()->Init();
        return true;
    }();
    Q_UNUSED(codecReady)
    FakeService &service = m_cloud.Service();
    // The fake gets the same key B that the player's settings receive below; the two must match.
    m_cloud.Play().SetPlayKeyB(TestCodecKeys::kPlayKeyB);
    // A failed start does not end the constructor: the proxy and login are still set, so a test
    // should check IsRunning before relying on the service.
    m_running = service.Start();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.Port()));
    player::SettingManager *settings = player::SettingManager::GetInstance();
    settings->SetValue(kKeyA, QString::fromLatin1(TestCodecKeys::kPlayKeyA));
    settings->SetValue(kKeyB, QString::fromLatin1(TestCodecKeys::kPlayKeyB));
    // The account is added and signed in within one Edit, and the session comes out because its
    // cookie text is needed for the player's login.
    const FakeSession session = service.Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("tester"), QStringLiteral("secret"));
        return state.SignIn(kUserId);
    });
    player::DataCenter *hub = player::DataCenter::GetInstance();
    // The login map has a single entry, "cookie", holding the whole cookie text; the user id goes
    // along as the string "10001".
    hub->SetLoginInfo({{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
                      QString::number(kUserId));
    hub->SetClientVersion(QStringLiteral("2.0.10.2"));
}

FakePlayerApi::~FakePlayerApi()
{
    // The service stops while the proxy still points at it, and only then do the old values
    // return.
    m_cloud.Service().Stop();
    Restore(m_saved);
}

FakePlayerApi::Saved FakePlayerApi::Save()
{
    Saved saved;
    saved.proxy = QNetworkProxy::applicationProxy();
    player::SettingManager *settings = player::SettingManager::GetInstance();
    // The keys are kept as QVariant, so Restore hands back the same value and type that was read.
    saved.keyA = settings->GetValue(kKeyA);
    saved.keyB = settings->GetValue(kKeyB);
    player::DataCenter *hub = player::DataCenter::GetInstance();
    hub->GetLoginInfo(&saved.cookies, &saved.userId);
    saved.clientVersion = hub->GetClientVersion();
    return saved;
}

// Writes back all six values that Save collected, the cookies and user id together in one call.
void FakePlayerApi::Restore(const Saved &saved)
{
    QNetworkProxy::setApplicationProxy(saved.proxy);
    player::SettingManager *settings = player::SettingManager::GetInstance();
    settings->SetValue(kKeyA, saved.keyA);
    settings->SetValue(kKeyB, saved.keyB);
    player::DataCenter *hub = player::DataCenter::GetInstance();
    hub->SetLoginInfo(saved.cookies, saved.userId);
    hub->SetClientVersion(saved.clientVersion);
}

void FakePlayerApi::Answer(const QString &method,
                           const QByteArray &path,
                           const QByteArray &body,
                           int status)
{
    FakeDriveHelpers::Answer(m_cloud.Service(), method, path, body, status);
}

QList<FakeRequest> FakePlayerApi::RequestsTo(const QString &method, const QByteArray &path) const
{
    return FakeDriveHelpers::RequestsTo(m_cloud.Service(), method, path);
}

qint64 FakePlayerApi::AddFolder(const QString &name, qint64 parentId)
{
    return FakeDriveHelpers::AddFolder(m_cloud.Service(), kUserId, name, parentId, {});
}

qint64 FakePlayerApi::AddFile(const QString &name,
                              const QByteArray &content,
                              qint64 parentId,
                              const QVariantMap &fields)
{
    return FakeDriveHelpers::AddFile(m_cloud.Service(), kUserId, name, content, parentId, fields);
}

void FakePlayerApi::SetVideo(qint64 fileId, const FakeVideo &video)
{
    // Stored in the account's player record under the file's id, the same record that PlayerRecord
    // returns.
    m_cloud.Service().Edit(
        [&](FakeState &state) { state.Record(kUserId).player.videos.insert(fileId, video); });
}

QString FakePlayerApi::PickCode(qint64 entryId)
{
    return FakeDriveHelpers::PickCode(m_cloud.Service(), entryId);
}

QString FakePlayerApi::Sha1(qint64 entryId)
{
    // The entry is dereferenced without a check, so the id must exist in the state.
    return m_cloud.Service().Edit(
        [&](FakeState &state) { return FakeRouteHelpers::Sha1Of(*state.Entry(entryId)); });
}

FakePlayerRecord FakePlayerApi::PlayerRecord()
{
    // Returns the record by value: a snapshot that does not follow later requests, so call again
    // after each step under test.
    return m_cloud.Service().Edit([](FakeState &state) { return state.Record(kUserId).player; });
}
