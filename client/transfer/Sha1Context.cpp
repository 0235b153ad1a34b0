/*
 * Feeds bytes from memory or a file into one running SHA-1. The constructor starts the digest, Add
 * and AddFromFile extend it in call order, and Finish closes it; Start must run again before the
 * object takes another digest.
 */
#include "Sha1Context.h"

#include <cerrno>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace {
// Read into a buffer the cache keeps, the digest finds the bytes there
// instead of in memory: larger reads only cost another trip to memory.
constexpr qint64 kReadSize = 256 * 1024;
} // namespace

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

qint64 Sha1Context::AddFromFile(int fd, qint64 offset, qint64 count)
{
    // A count of 1000 needs only 1000 bytes; a negative one gives an empty buffer and skips the
    // loop.
    std::vector<char> buffer(static_cast<size_t>(qMax<qint64>(0, qMin(count, kReadSize))));
    qint64 added = 0;
    while (added < count) {
        const ssize_t n = ::pread(
            fd, buffer.data(), static_cast<size_t>(qMin(count - added, kReadSize)), offset + added);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes added before the error stay in the digest, so it needs a new Start after -1.
        if (n < 0)
            return -1;
        // A file that ends early shows as a result below count.
        if (n == 0)
            break;
        Add(buffer.data(), n);
        added += n;
    }
    return added;
}

QByteArray Sha1Context::Finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length));
}
