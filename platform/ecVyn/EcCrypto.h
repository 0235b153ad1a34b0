#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The few OpenSSL primitives the codec is built from: X25519 key agreement,
// HKDF-SHA256 and AES-256-GCM, plus the text forms keys and tokens travel in.
namespace EcCrypto {
using Bytes = std::vector<unsigned char>;

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

bool RandomBytes(unsigned char *out, size_t size);
bool GenerateKeyPair(Bytes *privateKey, Bytes *publicKey);
bool PublicKeyOf(const Bytes &privateKey, Bytes *publicKey);
// Fails for malformed keys and for peers that force an all-zero secret.
bool SharedSecret(const Bytes &privateKey, const Bytes &peerPublicKey, Bytes *secret);
bool Hkdf(const Bytes &secret, const Bytes &salt, const Bytes &info, size_t size, Bytes *out);

// cipher has the plain text's size; the tag is kTagSize bytes.
bool GcmSeal(const Bytes &key,
             const Bytes &nonce,
             const Bytes &aad,
             const unsigned char *plain,
             size_t size,
             unsigned char *cipher,
             unsigned char *tag);
bool GcmOpen(const Bytes &key,
             const Bytes &nonce,
             const Bytes &aad,
             const unsigned char *cipher,
             size_t size,
             const unsigned char *tag,
             unsigned char *plain);

bool EqualConstantTime(const unsigned char *a, const unsigned char *b, size_t size);

std::string HexEncode(const Bytes &data);
bool HexDecode(const std::string &text, Bytes *out);
// urlSafe: the "-_" alphabet without padding, so a value fits a query unescaped.
std::string Base64Encode(const unsigned char *data, size_t size, bool urlSafe);
bool Base64Decode(const char *text, size_t size, bool urlSafe, Bytes *out);
} // namespace EcCrypto
