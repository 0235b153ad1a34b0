/*
 * Connects the client code of this process to an in-process service for the lifetime of one
 * object. The constructor saves the proxy, TLS configuration, settings and login, starts the
 * service and signs its account in on both sides; the destructor stops the service and puts the
 * saved values back. ServeTls may then add a TLS listener with a ConnectRelay in front. The other
 * methods fill the service, set its answers or read its requests. Since the state is shared by the
 * process, instances that overlap must end in reverse order.
 */
#include "FakeApi.h"

#include "ConnectRelay.h"
#include "FakeDriveHelpers.h"
#include "client/api/Requester.h"
#include "client/core/CodecConfig.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/LoginInfo.h"
#include "client/records/OssCredentials.h"
#include "client/records/UserInfo.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/TestCertificateAuthority.h"

#include <QSslCertificate>
#include <QThread>

// Lets a test write {'state':true} without escaped quotes. Every apostrophe is replaced, so a
// value cannot contain one.
QByteArray Json(QByteArray text)
{
    return text.replace('\'', '"');
}

// The state is saved in the initialiser, before the body changes any of it.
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
    // A constructor cannot return the outcome, so it is kept in a member and the set-up goes on.
    m_running = service.Start();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.Port()));
    // The service has no TLS listener until ServeTls, so requests have to go out as plain HTTP.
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
    // The user key belongs to the account of this service, fetched anew.
    UserInfo user;
    // The record is read, changed and written back, so that its other fields survive.
    DataCenter::GetInstance()->GetUserInfo(&user);
    user.userKey.clear();
    user.userKeyTime = 0;
    DataCenter::GetInstance()->SetUserInfo(user, true, true);
    // As start-up wires it: object-storage credentials come through the API facade.
    DataCenter::GetInstance()->SetOssTokenFetch(
        [] { return Requester::GetInstance()->FetchOssCredentials(); });
}

FakeApi::~FakeApi()
{
    // The service stops while the proxy still points at it, so the saved proxy returns only when
    // the service is gone.
    m_cloud.Service().Stop();
    // Nothing but this fixture installs the fetch, so none is put back.
    DataCenter::GetInstance()->SetOssTokenFetch({});
    Restore(m_saved);
}

// Whatever else the fixture comes to change in the settings must be added here and in Restore
// alike.
FakeApi::Saved FakeApi::Save()
{
    Saved saved;
    saved.proxy = QNetworkProxy::applicationProxy();
    saved.ssl = QSslConfiguration::defaultConfiguration();
    SettingManager *settings = SettingManager::GetInstance();
    saved.useHttps = settings->GetUseHttps();
    saved.encodeRequests = settings->GetEncodeRequests();
    DataCenter::GetInstance()->GetLoginInfo(&saved.login);
    return saved;
}

void FakeApi::Restore(const Saved &saved)
{
    QNetworkProxy::setApplicationProxy(saved.proxy);
    QSslConfiguration::setDefaultConfiguration(saved.ssl);
    SettingManager *settings = SettingManager::GetInstance();
    settings->SetUseHttps(saved.useHttps);
    settings->SetEncodeRequests(saved.encodeRequests);
    DataCenter::GetInstance()->SetLoginInfo(
        saved.login.cookies, saved.login.userId, saved.login.passwdReset);
}

bool FakeApi::ServeTls(const QStringList &hosts)
{
    m_authority = std::make_unique<TestCertificateAuthority>();
    const TestCertificateAuthority::Issued issued = m_authority->Issue(hosts);
    FakeService &service = m_cloud.Service();
    // On this failure the proxy still leads straight to the service, so plain requests go on
    // working.
    if (!m_authority->IsValid() || !service.StartTls(issued.certificatePem, issued.keyPem))
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The test authority joins the certificates already accepted. Only connections that take up
    // the default configuration afterwards will know it.
    config.addCaCertificate(QSslCertificate(m_authority->CertificatePem()));
    QSslConfiguration::setDefaultConfiguration(config);
    m_relay = std::make_unique<ConnectRelay>();
    // The relay needs the TLS port, so it starts after the listener. It gets the plain port as
    // well, because every request passes through it from here on.
    if (!m_relay->Start(service.TlsPort(), service.Port()))
        return false;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_relay->Port()));
    // The setting for HTTPS is untouched; a test that wants the client to use it turns it on
    // itself.
    return true;
}

void FakeApi::Answer(const QString &method,
                     const QByteArray &path,
                     const QByteArray &body,
                     int status)
{
    FakeDriveHelpers::Answer(m_cloud.Service(), method, path, body, status);
}

QList<FakeRequest> FakeApi::RequestsTo(const QString &method, const QByteArray &path) const
{
    return FakeDriveHelpers::RequestsTo(m_cloud.Service(), method, path);
}

FakeRequest FakeApi::LastRequest() const
{
    const QList<FakeRequest> requests = m_cloud.Service().Requests();
    // With nothing recorded the caller gets a default-made request, not an error.
    return requests.isEmpty() ? FakeRequest() : requests.last();
}

qint64 FakeApi::AddFolder(const QString &name, qint64 parentId, const QVariantMap &fields)
{
    return FakeDriveHelpers::AddFolder(m_cloud.Service(), kUserId, name, parentId, fields);
}

qint64 FakeApi::AddFile(const QString &name,
                        const QByteArray &content,
                        qint64 parentId,
                        const QVariantMap &fields)
{
    return FakeDriveHelpers::AddFile(m_cloud.Service(), kUserId, name, content, parentId, fields);
}

qint64 FakeApi::AddDiskFile(const QString &name,
                            const QString &sourceFile,
                            qint64 parentId,
                            const QVariantMap &fields)
{
    return FakeDriveHelpers::AddDiskFile(
        m_cloud.Service(), kUserId, name, sourceFile, parentId, fields);
}

QString FakeApi::PickCode(qint64 entryId)
{
    return FakeDriveHelpers::PickCode(m_cloud.Service(), entryId);
}

QByteArray FakeApi::PlainQuery(const FakeRequest &request)
{
    // The client appends the token last.
    const int at = request.query.lastIndexOf("k_ec=");
    // The match counts only at the start of a parameter. In "ack_ec=1" it is found at 2 after a
    // "c", so the query is returned whole.
    if (at < 0 || (at > 0 && request.query[at - 1] != '&'))
        return request.query;
    // Cuts the "&" as well: in "a=1&k_ec=x" the match is at 4 and three characters remain, "a=1".
    // When the token stands alone, at is 0 and qMax keeps the length at 0, where -1 would return
    // the whole query.
    return request.query.left(qMax(at - 1, 0));
}

bool FakeApi::ThreadEnds(QThread *thread)
{
    if (thread->wait(60000))
        return true;
    // Stopping the service breaks off a request the thread may be waiting on. The second wait has
    // no limit, so the thread has ended whenever this returns, and false tells the test that it
    // was late.
    m_cloud.Service().Stop();
    thread->wait();
    return false;
}

void FakeApi::SignOutClient()
{
    // Only the client forgets the login; the service keeps its session, unlike in
    // ApiFixture::SignOut.
    DataCenter::GetInstance()->SetLoginInfo({}, QString(), 0);
}
