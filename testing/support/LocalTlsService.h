#pragma once

#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/TestCertificateAuthority.h"

#include <QNetworkProxy>
#include <QSslConfiguration>

// A fake service on a TLS listener for "localhost" whose certificate a test
// authority issued, answering GET "/secure" with {"state": true}. While it
// lives, the process trusts that authority or not, as asked, and talks to it
// directly instead of through the proxy; it restores both when it goes.
class LocalTlsService
{
public:
    explicit LocalTlsService(bool trusted);
    ~LocalTlsService();
    LocalTlsService(const LocalTlsService &) = delete;
    LocalTlsService &operator=(const LocalTlsService &) = delete;

    bool IsRunning() const { return m_running; }
    // "http://localhost:<port>/secure": the clients' HTTPS switch makes it https.
    QString PlainSchemeUrl() const;

private:
    TestCertificateAuthority m_authority;
    FakeService m_service;
    QSslConfiguration m_originalConfig;
    QNetworkProxy m_originalProxy;
    bool m_running = false;
};
