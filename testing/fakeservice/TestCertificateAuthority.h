#pragma once

#include <QByteArray>
#include <QStringList>

#include <openssl/types.h>

// A certificate authority made for one test run, so that TLS tests check
// certificates for real: the test trusts this authority's certificate and the
// server presents one it issued.
class TestCertificateAuthority
{
public:
    struct Issued
    {
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority &) = delete;
    TestCertificateAuthority &operator=(const TestCertificateAuthority &) = delete;

    bool IsValid() const { return m_certificate != nullptr; }
    QByteArray CertificatePem() const;
    // A server certificate for the names (host names or IP addresses), valid for a day.
    // Empty when the authority is not valid.
    Issued Issue(const QStringList &names) const;

private:
    EVP_PKEY *m_key = nullptr;
    X509 *m_certificate = nullptr;
};
