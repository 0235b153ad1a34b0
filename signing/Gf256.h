#pragma once

#include <cstddef>
#include <cstdint>

// GF(2^8) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and generator 2,
// the field of the published FEC erasure code. The tables are built once, on first use.
class Gf256
{
public:
    static uint8_t Exp(unsigned power);
    static uint8_t Mul(uint8_t a, uint8_t b);
    static uint8_t Inverse(uint8_t a);
    // dst ^= c * src, byte by byte.
    static void AddMul(uint8_t *dst, const uint8_t *src, uint8_t c, std::size_t length);

private:
    struct Tables;
    static const Tables &Get();
};
