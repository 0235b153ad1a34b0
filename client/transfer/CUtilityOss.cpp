// CUtility: the digest, encoding and date helpers of object-storage signing.
#include "CUtility.h"
#include "Sha1Context.h"

#include <QDateTime>
#include <QLocale>

#include <openssl/evp.h>

namespace {
// SHA-1 consumes its input in 64-byte blocks, and HMAC brings the key to exactly one such block.
constexpr int kHmacBlock = 64;
constexpr unsigned char kInnerPad = 0x36;
constexpr unsigned char kOuterPad = 0x5C;
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

// The caller's out must have room for the 20 bytes of a SHA-1 digest; they are raw, with no
// terminator. Negative lengths count as zero.
void CUtility::HmacSha1(unsigned char *out,
                        const unsigned char *key,
                        int keyLength,
                        const unsigned char *data,
                        int dataLength)
{
    QByteArray keyBytes(reinterpret_cast<const char *>(key), qMax(keyLength, 0));
    Sha1Context sha1;
    // A key over 64 bytes is replaced by its digest, while one of exactly 64 is used as it is.
    // Start must follow Finish before the context hashes the pads.
    if (keyBytes.size() > kHmacBlock) {
        sha1.Add(keyBytes.constData(), keyBytes.size());
        keyBytes = sha1.Finish();
        sha1.Start();
    }
    // Filling with the pad values stands for a key extended with zero bytes, as zero XOR pad is
    // the pad.
    QByteArray inner(kHmacBlock, char(kInnerPad));
    QByteArray outer(kHmacBlock, char(kOuterPad));
    for (int i = 0; i < keyBytes.size(); ++i) {
        inner[i] = char(keyBytes.at(i) ^ kInnerPad);
        outer[i] = char(keyBytes.at(i) ^ kOuterPad);
    }
    sha1.Add(inner.constData(), inner.size());
    sha1.Add(reinterpret_cast<const char *>(data), qMax(dataLength, 0));
    const QByteArray innerDigest = sha1.Finish();
    sha1.Start();
    sha1.Add(outer.constData(), outer.size());
    sha1.Add(innerDigest.constData(), innerDigest.size());
    const QByteArray digest = sha1.Finish();
    std::copy(digest.cbegin(), digest.cend(), out);
}

int CUtility::Base64EncodeTo(const unsigned char *bytes, int length, char *out)
{
    int written = 0;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // A short last group is filled with zero bits. For the two bytes 4D 61, group is 0x4D6100,
        // giving indexes 19, 22 and 4, then padding: "TWE=".
        const unsigned int group = (unsigned(bytes[i]) << 16)
                                   | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u)
                                   | (left > 2 ? unsigned(bytes[i + 2]) : 0u);
        out[written++] = kBase64Alphabet[(group >> 18) & 0x3F];
        out[written++] = kBase64Alphabet[(group >> 12) & 0x3F];
        out[written++] = left > 1 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
        out[written++] = left > 2 ? kBase64Alphabet[group & 0x3F] : '=';
    }
    return written;
}

std::string CUtility::Base64Encode(const unsigned char *bytes, int length)
{
    // Rounds up to whole groups of three: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    std::string text(size_t((qMax(length, 0) + 2) / 3 * 4), '\0');
    text.resize(size_t(Base64EncodeTo(bytes, qMax(length, 0), &text[0])));
    return text;
}

std::string CUtility::GmtDate()
{
    // The storage reads English names only, whatever the user's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString text = english.toString(QDateTime::currentDateTimeUtc(),
                                          QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    // Appended outside the pattern, where the M would be read as a month field.
    return (text + QStringLiteral(" GMT")).toStdString();
}

void CUtility::ToLowerAscii(std::string &text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
}
