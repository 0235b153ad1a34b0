/*
 * Builds X.509 certificates in memory with OpenSSL and hands them out as PEM text. The constructor
 * makes a self-signed P-256 root, and Issue makes a fresh key and a server certificate signed by
 * that root. Both go through NewCertificate, which fills in the fields, adds the extensions and
 * signs last. If the root could not be made, CertificatePem and Issue return empty results rather
 * than failing.
 */
#include "TestCertificateAuthority.h"

#include <algorithm>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <utility>
#include <vector>

namespace {
using Extensions = std::vector<std::pair<int, QByteArray>>;

constexpr long kValidSecs = 86400;

bool AddExtensions(X509 *certificate, X509 *issuer, const Extensions &extensions)
{
    // The context is what lets symbolic values resolve: "hash" is computed from the subject's
    // public key and "keyid" is taken from the issuer's subject key identifier. The certificate's
    // key must therefore be set before this runs, and the issuer must already carry its
    // identifier.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    for (const auto &[nid, value] : extensions) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
        if (!extension)
            return false;
        // X509_add_ext stores a copy, appended at the end for -1, so the local extension still has
        // to be freed.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    return true;
}

bool SetRandomSerial(X509 *certificate)
{
    // At most 63 random bits keep the number positive and within eight bytes when encoded. Random
    // serials keep certificates of one issuer apart, as issuer and serial together identify a
    // certificate.
    BIGNUM *serial = BN_new();
    const bool ok = serial && BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY)
                    && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate));
    BN_free(serial);
    return ok;
}

// A null issuer makes the certificate sign itself.
X509 *NewCertificate(EVP_PKEY *key,
                     const char *commonName,
                     X509 *issuer,
                     EVP_PKEY *issuerKey,
                     const Extensions &extensions)
{
    X509 *certificate = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    // Validity starts an hour in the past, so a peer whose clock runs slightly behind still
    // accepts the certificate. The end is counted from now, which makes the whole span 25 hours.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), kValidSecs);
    X509_set_pubkey(certificate, key);
    X509_NAME *subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject,
                               "CN",
                               MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName),
                               -1,
                               -1,
                               0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject);
    // Signing comes last because the signature covers the serial and extensions; a change after it
    // would make the certificate fail verification.
    const bool ok = SetRandomSerial(certificate)
                    && AddExtensions(certificate, issuer ? issuer : certificate, extensions)
                    && X509_sign(certificate, issuer ? issuerKey : key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

template<typename Write>
QByteArray ToPem(Write write)
{
    // The data pointer belongs to the BIO, so the bytes are copied into the QByteArray before the
    // BIO is freed. A failed write gives an empty result.
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray pem;
    if (write(bio) > 0) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        pem = QByteArray(data, int(size));
    }
    BIO_free(bio);
    return pem;
}

QByteArray CertificateToPem(X509 *certificate)
{
    return ToPem([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
}

QByteArray KeyToPem(EVP_PKEY *key)
{
    // With no cipher and no passphrase the key is written unencrypted, so it loads without a
    // prompt.
    return ToPem([key](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

bool IsAddress(const QString &name)
{
    if (name.contains(QLatin1Char(':')))
        return true;
    const bool dotsAndDigits = std::all_of(
        name.begin(), name.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
    return dotsAndDigits && name.count(QLatin1Char('.')) == 3;
}

QByteArray SubjectAltNames(const QStringList &names)
{
    QStringList entries;
    for (const QString &name : names)
        entries << (IsAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name;
    return entries.join(QLatin1Char(',')).toLatin1();
}
} // namespace

TestCertificateAuthority::TestCertificateAuthority()
    : m_key(EVP_EC_gen("P-256"))
{
    if (!m_key)
        return;
    // The subject key identifier is needed later: the "keyid" extension in Issue is copied from
    // it.
    m_certificate = NewCertificate(m_key,
                                   "Vyn Test CA",
                                   nullptr,
                                   nullptr,
                                   {{NID_basic_constraints, "critical,CA:TRUE"},
                                    {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                    {NID_subject_key_identifier, "hash"}});
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

QByteArray TestCertificateAuthority::CertificatePem() const
{
    return m_certificate ? CertificateToPem(m_certificate) : QByteArray();
}

TestCertificateAuthority::Issued TestCertificateAuthority::Issue(const QStringList &names) const
{
    if (!m_certificate || names.isEmpty())
        return {};
    EVP_PKEY *key = EVP_EC_gen("P-256");
    // The first name becomes the common name, and the full list goes into the subject alternative
    // names, which is where clients look for a match.
    X509 *certificate = key ? NewCertificate(key,
                                             names.first().toLatin1().constData(),
                                             m_certificate,
                                             m_key,
                                             {{NID_basic_constraints, "CA:FALSE"},
                                              {NID_key_usage, "critical,digitalSignature"},
                                              {NID_ext_key_usage, "serverAuth"},
                                              {NID_subject_alt_name, SubjectAltNames(names)},
                                              {NID_authority_key_identifier, "keyid"}})
                            : nullptr;
    Issued issued;
    if (certificate)
        issued = {CertificateToPem(certificate), KeyToPem(key)};
    // Both free functions accept null, so this also covers the paths where the key or the
    // certificate could not be made.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return issued;
}
