/*
 * Wraps OpenSSL's EVP calls so that callers work on bytes and get failure as a bool. Keys become
 * OpenSSL objects for one call and are freed by their holders; nothing is kept between calls.
 * GcmSeal and GcmOpen share GcmContext and GcmUpdate and differ in what they do with the tag. An
 * output argument may already be overwritten when a call fails, so callers must go by the result.
 */
#include "EcCrypto.h"

#include <algorithm>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace EcCrypto {
namespace {
using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

PkeyPtr PrivateKey(const Bytes &raw)
{
    if (raw.size() != kKeySize)
        return PkeyPtr(nullptr, EVP_PKEY_free);
    return PkeyPtr(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size()),
                   EVP_PKEY_free);
}

PkeyPtr PublicKey(const Bytes &raw)
{
    if (raw.size() != kKeySize)
        return PkeyPtr(nullptr, EVP_PKEY_free);
    return PkeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size()),
                   EVP_PKEY_free);
}

bool RawPublic(EVP_PKEY *key, Bytes *out)
{
    size_t size = kKeySize;
    out->assign(kKeySize, 0);
    return EVP_PKEY_get_raw_public_key(key, out->data(), &size) == 1 && size == kKeySize;
}

CipherCtxPtr GcmContext(const Bytes &key, const Bytes &nonce, bool encrypt)
{
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || key.size() != kKeySize || nonce.size() != kNonceSize)
        return CipherCtxPtr(nullptr, EVP_CIPHER_CTX_free);
    // The order matters: the cipher must be known before the nonce length is set, and the length
    // before the nonce itself is read.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1
        || EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypt) != 1)
        return CipherCtxPtr(nullptr, EVP_CIPHER_CTX_free);
    return ctx;
}

// GCM is a stream mode: the output has the input's size, in chunks an int can count.
bool GcmUpdate(
    EVP_CIPHER_CTX *ctx, const Bytes &aad, const unsigned char *in, size_t size, unsigned char *out)
{
    // A null output marks the bytes as authenticated but not encrypted; they must go in before the
    // first data.
    int used = 0;
    if (!aad.empty() && EVP_CipherUpdate(ctx, nullptr, &used, aad.data(), int(aad.size())) != 1)
        return false;
    // The length argument is an int, and 2^30 fits one: 3 GiB go in as three parts, with the
    // result a single pass would give.
    constexpr size_t kChunk = 1 << 30;
    for (size_t done = 0; done < size;) {
        const size_t part = std::min(kChunk, size - done);
        if (EVP_CipherUpdate(ctx, out + done, &used, in + done, int(part)) != 1)
            return false;
        done += part;
    }
    return true;
}
} // namespace

bool RandomBytes(unsigned char *out, size_t size)
{
    return RAND_bytes(out, int(size)) == 1;
}

// Any 32 random bytes serve as an X25519 private key, since the bits that must be fixed are fixed
// on use; so only the public half has to be computed.
bool GenerateKeyPair(Bytes *privateKey, Bytes *publicKey)
{
    Bytes raw(kKeySize);
    if (!RandomBytes(raw.data(), raw.size()) || !PublicKeyOf(raw, publicKey))
        return false;
    *privateKey = raw;
    OPENSSL_cleanse(raw.data(), raw.size());
    return true;
}

bool PublicKeyOf(const Bytes &privateKey, Bytes *publicKey)
{
    const PkeyPtr key = PrivateKey(privateKey);
    return key && RawPublic(key.get(), publicKey);
}

// Either side gets the same 32 bytes from its own private key and the other's public one. A key of
// the wrong size returns before secret is touched.
bool SharedSecret(const Bytes &privateKey, const Bytes &peerPublicKey, Bytes *secret)
{
    const PkeyPtr own = PrivateKey(privateKey);
    const PkeyPtr peer = PublicKey(peerPublicKey);
    if (!own || !peer)
        return false;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(own.get(), nullptr), EVP_PKEY_CTX_free);
    size_t size = kKeySize;
    secret->assign(kKeySize, 0);
    return ctx && EVP_PKEY_derive_init(ctx.get()) == 1
           && EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) == 1
           && EVP_PKEY_derive(ctx.get(), secret->data(), &size) == 1 && size == kKeySize;
}

// The same secret with another info gives unrelated bytes, which keeps uses apart. HKDF-SHA256
// yields at most 255 blocks of 32 bytes, so a size above 8160 fails. An empty salt leaves the
// default one.
bool Hkdf(const Bytes &secret, const Bytes &salt, const Bytes &info, size_t size, Bytes *out)
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    out->assign(size, 0);
    size_t used = size;
    return ctx && EVP_PKEY_derive_init(ctx.get()) == 1
           && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) == 1
           && (salt.empty()
               || EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.data(), int(salt.size())) == 1)
           && EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret.data(), int(secret.size())) == 1
           && EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info.data(), int(info.size())) == 1
           && EVP_PKEY_derive(ctx.get(), out->data(), &used) == 1 && used == size;
}

bool GcmSeal(const Bytes &key,
             const Bytes &nonce,
             const Bytes &aad,
             const unsigned char *plain,
             size_t size,
             unsigned char *cipher,
             unsigned char *tag)
{
    const CipherCtxPtr ctx = GcmContext(key, nonce, true);
    int used = 0;
    // The final call adds no bytes in GCM but completes the tag, which can be read only after it.
    // One key and nonce pair must not seal two different texts.
    return ctx && GcmUpdate(ctx.get(), aad, plain, size, cipher)
           && EVP_EncryptFinal_ex(ctx.get(), cipher + size, &used) == 1
           && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) == 1;
}

bool GcmOpen(const Bytes &key,
             const Bytes &nonce,
             const Bytes &aad,
             const unsigned char *cipher,
             size_t size,
             const unsigned char *tag,
             unsigned char *plain)
{
    const CipherCtxPtr ctx = GcmContext(key, nonce, false);
    Bytes expected(tag, tag + kTagSize);
    int used = 0;
    // The tag is checked only by the final call, when plain is already filled; on failure those
    // bytes are wiped, so no unverified text is left.
    const bool ok
        = ctx && GcmUpdate(ctx.get(), aad, cipher, size, plain)
          && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), expected.data())
                 == 1
          && EVP_DecryptFinal_ex(ctx.get(), plain + size, &used) == 1;
    if (!ok)
        OPENSSL_cleanse(plain, size);
    return ok;
}

// Reads all size bytes wherever the first difference lies, so the time taken does not tell where
// it is.
bool EqualConstantTime(const unsigned char *a, const unsigned char *b, size_t size)
{
    return CRYPTO_memcmp(a, b, size) == 0;
}

std::string HexEncode(const Bytes &data)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool HexDecode(const std::string &text, Bytes *out)
{
    if (text.size() % 2 != 0)
        return false;
    Bytes raw;
    for (size_t i = 0; i < text.size(); i += 2) {
        // Gives -1 for a character that is no hex digit and takes both cases, so AB decodes
        // although HexEncode writes ab.
        const int high = OPENSSL_hexchar2int(static_cast<unsigned char>(text[i]));
        const int low = OPENSSL_hexchar2int(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0)
            return false;
        raw.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    *out = std::move(raw);
    return true;
}

std::string Base64Encode(const unsigned char *data, size_t size, bool urlSafe)
{
    // Four characters for every three bytes begun, and one for the null that EVP_EncodeBlock adds:
    // 5 bytes need 8 + 1.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int used = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&text[0]), data, int(size));
    text.resize(size_t(used));
    if (urlSafe) {
        while (!text.empty() && text.back() == '=')
            text.pop_back();
        for (char &c : text)
            c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

bool Base64Decode(const char *text, size_t size, bool urlSafe, Bytes *out)
{
    if (size == 0) {
        out->clear();
        return true;
    }
    std::string padded(text, size);
    if (urlSafe) {
        for (char &c : padded) {
            if (c == '+' || c == '/' || c == '=')
                return false;
            c = c == '-' ? '+' : c == '_' ? '/' : c;
        }
        // Restores the padding: 7 characters get one =, 8 get none. A length of 5 would get three,
        // which the test below refuses.
        padded.append((4 - padded.size() % 4) % 4, '=');
    }
    const size_t last = padded.find_last_not_of('=');
    if (padded.size() % 4 != 0 || last == std::string::npos || padded.size() - 1 - last > 2)
        return false;
    Bytes raw(padded.size() / 4 * 3);
    const int used = EVP_DecodeBlock(
        raw.data(), reinterpret_cast<const unsigned char *>(padded.data()), int(padded.size()));
    if (used < 0)
        return false;
    // EVP_DecodeBlock counts padding as zero bytes: TQ== gives 3, less two for the padding leaves
    // 1. TR== would give the same byte, which is why the text is compared next.
    raw.resize(size_t(used) - (padded.size() - 1 - last));
    // Only the canonical text decodes, so no two texts carry the same bytes.
    if (Base64Encode(raw.data(), raw.size(), urlSafe) != std::string(text, size))
        return false;
    *out = std::move(raw);
    return true;
}
} // namespace EcCrypto
