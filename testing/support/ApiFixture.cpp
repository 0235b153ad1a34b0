/*
 * Ties the client's process-wide state to one in-process service for API tests. Start configures
 * the codec, adds the account, points the application proxy at the service and ends in Reset,
 * which puts the settings, the faults and the session back to a known state. The Add methods and
 * RequestsTo work on the service's own state, so they send no request.
 */
#include "ApiFixture.h"

#include "client/api/CRequestHttps.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/EcBodyCodec.h"

#include <QNetworkProxy>

bool ApiFixture::Start()
{
    StringEncrypt::Configure(CodecConfig(SettingManager::GetInstance()));
    StringEncrypt::GetInstance()->Init();
    m_service.SetCodec(std::make_shared<EcBodyCodec>());
    m_service.Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("tester"), QStringLiteral("secret"));
    });
    if (!m_service.Start())
        return false;
    // The port is read only after the service has started.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    // Reset signs in, so it needs the account added above.
    Reset();
    return true;
}

void ApiFixture::Reset()
{
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetUseHttps(false);
    settings->SetEncodeRequests(true);
    settings->SetEnvironment(0);
    CRequestHttps::SetTimeoutMs(30000);
    m_service.ClearFaults();
    m_service.ClearRequests();
    SignIn();
}

void ApiFixture::SignIn()
{
    // Ending the earlier session first means that each call leaves the account with a new session.
    const FakeSession session = m_service.Edit([](FakeState &state) {
        state.SignOut(kUserId);
        return state.SignIn(kUserId);
    });
    // The client's cookie has to be replaced together with the service's session, or its requests
    // would carry the ended one.
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(kUserId),
        0);
}

void ApiFixture::SignOut()
{
    m_service.Edit([](FakeState &state) { state.SignOut(kUserId); });
    DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
}

qint64 ApiFixture::AddFolder(qint64 parentId, const QString &name, const QVariantMap &fields)
{
    // The value true marks a folder, whose content stays empty; AddFile passes false and the
    // bytes.
    return m_service.Edit([&](FakeState &state) {
        return state.AddEntry({0, kUserId, parentId, true, name, {}, fields});
    });
}

qint64 ApiFixture::AddFile(qint64 parentId,
                           const QString &name,
                           const QByteArray &content,
                           const QVariantMap &fields)
{
    return m_service.Edit([&](FakeState &state) {
        return state.AddEntry({0, kUserId, parentId, false, name, content, fields});
    });
}

QList<FakeRequest> ApiFixture::RequestsTo(const QByteArray &path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest &request : m_service.Requests()) {
        // The whole path has to match, so "/a" does not find a request for "/a/b".
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}
