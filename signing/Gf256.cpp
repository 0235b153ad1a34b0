/*
 * Does the field arithmetic by table lookup. The power and logarithm tables are filled first, the
 * inverses and products are derived from them, and the public functions read the one shared
 * instance through Get.
 */
#include "Gf256.h"

namespace {

constexpr unsigned kPolynomial = 0x11D;
constexpr unsigned kOrder = 255;

} // namespace

struct Gf256::Tables
{
    Tables()
    {
        unsigned x = 1;
        for (unsigned i = 0; i < kOrder; ++i) {
            // Stored twice so that the sum of two logarithms, at most 508, indexes it without
            // reduction.
            exp[i] = exp[i + kOrder] = uint8_t(x);
            log[x] = uint8_t(i);
            x <<= 1;
            // Doubling 0x80 gives 0x100, which reduces to 0x1D.
            if (x & 0x100)
                x ^= kPolynomial;
        }
        inverse[0] = 0;
        // For a = 1 this reads exp[255], the first entry of the second copy.
        for (unsigned a = 1; a < 256; ++a)
            inverse[a] = exp[kOrder - log[a]];
        for (unsigned a = 0; a < 256; ++a) {
            // log[0] is never set, so zero factors must not reach the lookup.
            for (unsigned b = 0; b < 256; ++b)
                mul[a][b] = (a && b) ? exp[log[a] + log[b]] : 0;
        }
    }

    uint8_t exp[2 * kOrder];
    uint8_t log[256];
    uint8_t inverse[256];
    uint8_t mul[256][256];
};

const Gf256::Tables &Gf256::Get()
{
    static const Tables tables;
    return tables;
}

uint8_t Gf256::Exp(unsigned power)
{
    return Get().exp[power % kOrder];
}

uint8_t Gf256::Mul(uint8_t a, uint8_t b)
{
    return Get().mul[a][b];
}

uint8_t Gf256::Inverse(uint8_t a)
{
    return Get().inverse[a];
}

void Gf256::AddMul(uint8_t *dst, const uint8_t *src, uint8_t c, std::size_t length)
{
    if (c == 0)
        return;
    const uint8_t *row = Get().mul[c];
    for (std::size_t i = 0; i < length; ++i)
        dst[i] ^= row[src[i]];
}
