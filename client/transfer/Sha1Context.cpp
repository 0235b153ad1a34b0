#include "Sha1Context.h"

#include <openssl/evp.h>

Sha1Context::Sha1Context()
    : m_context(EVP_MD_CTX_new())
{
    Start();
}

Sha1Context::~Sha1Context()
{
    EVP_MD_CTX_free(m_context);
}

void Sha1Context::Start()
{
    EVP_DigestInit_ex(m_context, EVP_sha1(), nullptr);
}

void Sha1Context::Add(const char *bytes, qint64 count)
{
    if (count > 0)
        EVP_DigestUpdate(m_context, bytes, static_cast<size_t>(count));
}

QByteArray Sha1Context::Finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length));
}
