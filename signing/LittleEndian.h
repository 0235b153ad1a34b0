#pragma once

#include <cstdint>

// Every integer of the key blob, the key header and the signature is little-endian,
// whatever the host's byte order.
namespace LittleEndian {

inline uint32_t Read32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Write32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

inline void Write64(uint8_t *p, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

} // namespace LittleEndian
