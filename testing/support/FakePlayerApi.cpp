#include "FakePlayerApi.h"

#include "FakeDriveHelpers.h"
#include "TestCodecKeys.h"
#include "common/StringEncrypt.h"
#include "player/DataCenter.h"
#include "player/SettingManager.h"
#include "testing/fakeservice/EcBodyCodec.h"
#include "testing/fakeservice/FakeFileInfoRoutes.h"
#include "testing/fakeservice/FakeFileOperationRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeShareRoutes.h"
#include "testing/fakeservice/FakeWatchHistoryRoutes.h"
#include "testing/fakeservice/UploadRoutes.h"

#include <QNetworkProxy>

FakePlayerApi::FakePlayerApi()
    : m_service(std::make_unique<FakeService>())
    , m_play(std::make_unique<FakePlay>(TestCodecKeys::kPlayKeyB))
{
    m_play->AddRoutes(*m_service);
    AddWatchHistoryRoutes(*m_service);
    AddShareRoutes(*m_service);
    AddFileInfoRoutes(*m_service);
    AddFileOperationRoutes(*m_service);
    UploadRoutes::Register(m_service.get());
    static const bool codecReady = [] {
        // The library beside the test, sealing to the fake's key by default.
        StringEncrypt::GetInstance()->Init();
        return true;
    }();
    Q_UNUSED(codecReady)
    m_service->SetCodec(std::make_shared<EcBodyCodec>());
    m_running = m_service->Start();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service->Port()));

    player::SettingManager *settings = player::SettingManager::GetInstance();
    settings->SetValue(QStringLiteral("play_key_a"), QString::fromLatin1(TestCodecKeys::kPlayKeyA));
    settings->SetValue(QStringLiteral("play_key_b"), QString::fromLatin1(TestCodecKeys::kPlayKeyB));
    const FakeSession session = m_service->Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("tester"), QStringLiteral("secret"));
        return state.SignIn(kUserId);
    });
    player::DataCenter *hub = player::DataCenter::GetInstance();
    hub->SetLoginInfo({{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
                      QString::number(kUserId));
    hub->SetClientVersion(QStringLiteral("2.0.10.2"));
}

FakePlayerApi::~FakePlayerApi()
{
    m_service->Stop();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void FakePlayerApi::Answer(const QString &method,
                           const QByteArray &path,
                           const QByteArray &body,
                           int status)
{
    FakeDriveHelpers::Answer(*m_service, method, path, body, status);
}

QList<FakeRequest> FakePlayerApi::RequestsTo(const QString &method, const QByteArray &path) const
{
    return FakeDriveHelpers::RequestsTo(*m_service, method, path);
}

qint64 FakePlayerApi::AddFolder(const QString &name, qint64 parentId)
{
    return FakeDriveHelpers::AddFolder(*m_service, kUserId, name, parentId, {});
}

qint64 FakePlayerApi::AddFile(const QString &name,
                              const QByteArray &content,
                              qint64 parentId,
                              const QVariantMap &fields)
{
    return FakeDriveHelpers::AddFile(*m_service, kUserId, name, content, parentId, fields);
}

void FakePlayerApi::SetVideo(qint64 fileId, const FakeVideo &video)
{
    m_service->Edit(
        [&](FakeState &state) { state.Record(kUserId).player.videos.insert(fileId, video); });
}

QString FakePlayerApi::PickCode(qint64 entryId)
{
    return FakeDriveHelpers::PickCode(*m_service, entryId);
}

QString FakePlayerApi::Sha1(qint64 entryId)
{
    return m_service->Edit(
        [&](FakeState &state) { return FakeRouteHelpers::Sha1Of(*state.Entry(entryId)); });
}

FakePlayerRecord FakePlayerApi::PlayerRecord()
{
    return m_service->Edit([](FakeState &state) { return state.Record(kUserId).player; });
}
