/*
 * Reads parts from an open file and hashes them in the background. StartMd5 hands the bytes to an
 * asynchronous task whose future is the only state; TakeMd5 waits for it and leaves the future
 * invalid, so each result can be taken once.
 */
#include "PartReader.h"

#include "CUtility.h"

#include <cerrno>
#include <openssl/evp.h>
#include <unistd.h>

namespace {
QString Md5Hex(const QByteArray &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr)
        != 1)
        return QString();
    return QString::fromLatin1(CUtility::HexEncodeUpper(digest, int(length)));
}
} // namespace

PartReader::~PartReader()
{
    TakeMd5();
}

QByteArray PartReader::Read(int fd, qint64 begin, qint64 size)
{
    QByteArray bytes;
    if (fd < 0 || size <= 0)
        return bytes;
    bytes.resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n
            = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(begin + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file, a negative value an error; both keep the bytes read so
        // far.
        if (n <= 0)
            break;
        done += n;
    }
    bytes.resize(int(done));
    return bytes;
}

void PartReader::StartMd5(const QByteArray &bytes)
{
    TakeMd5();
    // The task holds its own QByteArray, so the caller's may go away meanwhile.
    m_md5 = std::async(std::launch::async, Md5Hex, bytes);
}

QString PartReader::TakeMd5()
{
    return m_md5.valid() ? m_md5.get() : QString();
}
