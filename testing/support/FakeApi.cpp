#include "FakeApi.h"

#include "client/api/Requester.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "common/ServiceHosts.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/FakeRouteHelpers.h"

QByteArray Json(QByteArray text)
{
    return text.replace('\'', '"');
}

FakeApi::FakeApi()
    : m_saved(Save())
{
    // The client's codec binding, configured as the client configures it at
    // start; it lives as long as the process.
    static const bool codecReady = [] {
        StringEncrypt::Configure(CodecConfig(SettingManager::GetInstance()));
        StringEncrypt::GetInstance()->Init();
        return true;
    }();
    Q_UNUSED(codecReady)
    FakeService &service = m_cloud.Service();
    m_running = service.Start();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.Port()));
    SettingManager::GetInstance()->SetUseHttps(false);
    SettingManager::GetInstance()->SetEncodeRequests(true);
    const FakeSession session = service.Edit([](FakeState &state) {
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
    m_cloud.Service().Stop();
    // Nothing but this fixture installs the fetch, so none is put back.
    DataCenter::GetInstance()->SetOssTokenFetch({});
    Restore(m_saved);
}

FakeApi::Saved FakeApi::Save()
{
    Saved saved;
    saved.proxy = QNetworkProxy::applicationProxy();
    SettingManager *settings = SettingManager::GetInstance();
    saved.useHttps = settings->GetUseHttps();
    saved.encodeRequests = settings->GetEncodeRequests();
    DataCenter::GetInstance()->GetLoginInfo(&saved.login);
    return saved;
}

void FakeApi::Restore(const Saved &saved)
{
    QNetworkProxy::setApplicationProxy(saved.proxy);
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetUseHttps(saved.useHttps);
    settings->SetEncodeRequests(saved.encodeRequests);
    DataCenter::GetInstance()->SetLoginInfo(
        saved.login.cookies, saved.login.userId, saved.login.passwdReset);
}

void FakeApi::Answer(const QString &method,
                     const QByteArray &path,
                     const QByteArray &body,
                     int status)
{
    m_cloud.Service().AddRoute(method,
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
    for (const FakeRequest &request : m_cloud.Service().Requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

FakeRequest FakeApi::LastRequest() const
{
    const QList<FakeRequest> requests = m_cloud.Service().Requests();
    return requests.isEmpty() ? FakeRequest() : requests.last();
}

qint64 FakeApi::AddFolder(const QString &name, qint64 parentId, const QVariantMap &fields)
{
    return m_cloud.Service().Edit([&](FakeState &state) {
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
    return m_cloud.Service().Edit([&](FakeState &state) {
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
    return m_cloud.Service().Edit(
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
