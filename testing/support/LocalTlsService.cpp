/*
 * Runs a one-route TLS server and swaps the process-wide Qt network defaults for the object's
 * life. The constructor saves the defaults, issues the certificate, starts the server and then
 * sets the new defaults. The destructor puts the saved ones back before it stops the server.
 */
#include "LocalTlsService.h"

#include <QSslCertificate>

LocalTlsService::LocalTlsService(bool trusted)
    : m_originalConfig(QSslConfiguration::defaultConfiguration())
    , m_originalProxy(QNetworkProxy::applicationProxy())
{
    const TestCertificateAuthority::Issued issued
        = m_authority.Issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")});
    m_service.AddRoute(
        "GET",
        "localhost",
        "/secure",
        [](const FakeRequest &, FakeReply &reply) {
            reply.SetJson({{"state", true}});
        },
        FakeService::Access::Open);
    // An invalid authority skips the start and leaves IsRunning false.
    m_running = m_authority.IsValid() && m_service.StartTls(issued.certificatePem, issued.keyPem);
    // Starts from the saved configuration, so with trusted false the authority is simply not among
    // the accepted ones.
    QSslConfiguration config = m_originalConfig;
    if (trusted)
        config.addCaCertificate(QSslCertificate(m_authority.CertificatePem()));
    QSslConfiguration::setDefaultConfiguration(config);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

LocalTlsService::~LocalTlsService()
{
    QNetworkProxy::setApplicationProxy(m_originalProxy);
    QSslConfiguration::setDefaultConfiguration(m_originalConfig);
    m_service.Stop();
}

QString LocalTlsService::PlainSchemeUrl() const
{
    return QStringLiteral("http://localhost:%1/secure").arg(m_service.TlsPort());
}
