/*
 * Exposes one process-wide signing key through two C functions: one decodes a blob and loads the
 * key, the other writes a signature as hex, or random digits while no key is in force.
 */
#include "sigVyn.h"

#include "KeyBlob.h"
#include "SigningKey.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Process-wide and unguarded: the library is used from one thread at a time.
SigningKey s_key;

constexpr int kRandomBytes = 16;

int WriteHex(const uint8_t *bytes, int count, char *out)
{
    // Each call writes two digits and a NUL that the next one overwrites; the last NUL stays, so
    // 21 bytes need 43 characters.
    for (int i = 0; i < count; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
    return 2 * count;
}

} // namespace

int sig_init(const char *blob, unsigned length)
{
    std::vector<uint8_t> material;
    const int result = KeyBlob::Decode(reinterpret_cast<const uint8_t *>(blob), length, &material);
    // The key loaded before stays in force when decoding fails.
    if (result < 0)
        return result;
    return s_key.Load(material.data(), material.size()) ? 0 : -1;
}

int sig_calc(const char *data, int length, char *out)
{
    if (!out || length < 0 || (!data && length > 0))
        return 0;
    std::srand(unsigned(std::time(nullptr)));
    if (!s_key.HasKey()) {
        uint8_t noise[kRandomBytes];
        for (uint8_t &byte : noise)
            byte = uint8_t(std::rand() & 0xFF);
        return WriteHex(noise, kRandomBytes, out);
    }
    const SigningKey::Signature signature = s_key.Sign(data, std::size_t(length));
    return WriteHex(signature.data(), int(signature.size()), out);
}
