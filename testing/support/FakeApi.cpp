#include "FakeApi.h"

#include "client/api/Requester.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/EcBodyCodec.h"
#include "testing/fakeservice/FakeCountries.h"
#include "testing/fakeservice/FakeFileInfoRoutes.h"
#include "testing/fakeservice/FakeLabelRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeShareRoutes.h"
#include "testing/fakeservice/FakeShortcutRoutes.h"
#include "testing/fakeservice/FakeUserInfoRoutes.h"
#include "testing/fakeservice/UploadRoutes.h"

#include <QNetworkProxy>

QByteArray Json(QByteArray text)
{
    return text.replace('\'', '"');
}

FakeApi::FakeApi()
    : m_service(std::make_unique<FakeService>())
    , m_signing(std::make_unique<FakeSigning>())
    , m_passport(std::make_unique<FakePassport>(*m_service, *m_signing))
    , m_captcha(std::make_unique<FakeCaptcha>())
    , m_twoStep(std::make_unique<FakeTwoStep>())
    , m_qrcode(std::make_unique<FakeQrcode>())
{
    AddShortcutRoutes(*m_service);
    AddLabelRoutes(*m_service);
    AddShareRoutes(*m_service);
    AddFileInfoRoutes(*m_service);
    AddUserInfoRoutes(*m_service);
    DriveRoutes::Register(m_service.get());
    UploadRoutes::Register(m_service.get());
    m_signing->AddRoutes(*m_service);
    m_passport->AddRoutes();
    m_passport->SetCaptchaCheck([this](const FakeRequest &request, const QString &answer) {
        return m_captcha->Check(request, answer);
    });
    m_captcha->AddRoutes(*m_service);
    m_twoStep->AddRoutes(*m_service);
    m_qrcode->AddRoutes(*m_service);
    FakeCountries::AddRoutes(*m_service);
    static const bool codecReady = [] {
        StringEncrypt::Configure(CodecConfig(SettingManager::GetInstance()));
        StringEncrypt::GetInstance()->Init();
        return true;
    }();
    Q_UNUSED(codecReady)
    m_service->SetCodec(std::make_shared<EcBodyCodec>());
    m_running = m_service->Start();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service->Port()));
    SettingManager::GetInstance()->SetUseHttps(false);
    SettingManager::GetInstance()->SetEncodeRequests(true);
    const FakeSession session = m_service->Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("tester"), QStringLiteral("secret"));
        return state.SignIn(kUserId);
    });
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(kUserId),
        0);
    // As start-up wires it: object-storage credentials come through the API facade.
    DataCenter::GetInstance()->SetOssTokenFetch(
        [] { return Requester::GetInstance()->FetchOssCredentials(); });
}

FakeApi::~FakeApi()
{
    m_service->Stop();
    DataCenter::GetInstance()->SetOssTokenFetch({});
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void FakeApi::Answer(const QString &method,
                     const QByteArray &path,
                     const QByteArray &body,
                     int status)
{
    m_service->AddRoute(method,
                        QString::fromLatin1(ServiceHosts::kApi),
                        path,
                        [body, status](const FakeRequest &, FakeReply &reply) {
                            reply.status = status;
                            reply.body = body;
                        });
}

QList<FakeRequest> FakeApi::RequestsTo(const QString &method, const QByteArray &path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_service->Requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

FakeRequest FakeApi::LastRequest() const
{
    const QList<FakeRequest> requests = m_service->Requests();
    return requests.isEmpty() ? FakeRequest() : requests.last();
}

qint64 FakeApi::AddFolder(const QString &name, qint64 parentId, const QVariantMap &fields)
{
    return m_service->Edit([&](FakeState &state) {
        const qint64 id = FakeRouteHelpers::AddFolder(state, kUserId, parentId, name);
        state.Entry(id)->fields = fields;
        return id;
    });
}

qint64 FakeApi::AddFile(const QString &name,
                        const QByteArray &content,
                        qint64 parentId,
                        const QVariantMap &fields)
{
    return m_service->Edit([&](FakeState &state) {
        FakeEntry entry;
        entry.userId = kUserId;
        entry.parentId = parentId;
        entry.name = name;
        entry.content = content;
        entry.fields = fields;
        return state.AddEntry(entry);
    });
}

QString FakeApi::PickCode(qint64 entryId)
{
    return m_service->Edit(
        [&](FakeState &state) { return FakeRouteHelpers::PickCodeOf(*state.Entry(entryId)); });
}

QByteArray FakeApi::PlainQuery(const FakeRequest &request)
{
    // The client appends the token last.
    const int at = request.query.lastIndexOf("k_ec=");
    if (at < 0 || (at > 0 && request.query[at - 1] != '&'))
        return request.query;
    return request.query.left(qMax(at - 1, 0));
}

void FakeApi::SignOutClient()
{
    DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
}
