/*
 * Computes an MD4 digest over data that arrives in pieces of any size. Update gathers bytes into
 * 64-byte blocks for Transform, which mixes each into the state, and Final sends the padding and
 * the message length through Update too. m_length counts the message and also tells how full the
 * buffer is. Final does not reset the state, so each message needs its own object.
 */
#include "Md4.h"

#include "LittleEndian.h"

#include <cstring>

namespace {

// s must lie between 1 and 31, as a shift by 32 is undefined; the tables below use 3 to 19.
inline uint32_t Rotate(uint32_t x, int s)
{
    return (x << s) | (x >> (32 - s));
}

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}

inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (x & z) | (y & z);
}

inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}

constexpr int kRound1Shifts[4] = {3, 7, 11, 19};
constexpr int kRound2Shifts[4] = {3, 5, 9, 13};
constexpr int kRound3Shifts[4] = {3, 9, 11, 15};
constexpr int kRound2Order[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
constexpr int kRound3Order[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
constexpr uint32_t kRound2Constant = 0x5A827999;
constexpr uint32_t kRound3Constant = 0x6ED9EBA1;

} // namespace

const Md4::State Md4::kStandardState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

Md4::Md4(const State &state)
    : m_state(state)
{}

void Md4::Transform(const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LittleEndian::Read32(block + 4 * i);

    // The four words rotate roles each step: a, d, c, b take turns as the word written.
    uint32_t v[4] = {m_state[0], m_state[1], m_state[2], m_state[3]};
    for (int i = 0; i < 16; ++i) {
        // Step 0 writes v[0], step 1 v[3], step 2 v[2] and step 3 v[1]. In step 1 b, c and d are
        // thus v[0], v[1] and v[2].
        uint32_t &a = v[(4 - i % 4) % 4];
        const uint32_t b = v[(5 - i % 4) % 4], c = v[(6 - i % 4) % 4], d = v[(7 - i % 4) % 4];
        a = Rotate(a + F(b, c, d) + x[i], kRound1Shifts[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t &a = v[(4 - i % 4) % 4];
        const uint32_t b = v[(5 - i % 4) % 4], c = v[(6 - i % 4) % 4], d = v[(7 - i % 4) % 4];
        a = Rotate(a + G(b, c, d) + x[kRound2Order[i]] + kRound2Constant, kRound2Shifts[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t &a = v[(4 - i % 4) % 4];
        const uint32_t b = v[(5 - i % 4) % 4], c = v[(6 - i % 4) % 4], d = v[(7 - i % 4) % 4];
        a = Rotate(a + H(b, c, d) + x[kRound3Order[i]] + kRound3Constant, kRound3Shifts[i % 4]);
    }
    // The rounds worked on a copy, so the state from before the block is still there to add.
    for (int i = 0; i < 4; ++i)
        m_state[i] += v[i];
}

void Md4::Update(const void *data, std::size_t length)
{
    // Also keeps a null pointer with length 0 away from memcpy.
    if (length == 0)
        return;
    const auto *bytes = static_cast<const uint8_t *>(data);
    std::size_t used = std::size_t(m_length % 64);
    m_length += length;
    if (used) {
        // With 60 bytes buffered and 10 arriving, 4 complete the block and 6 start the next.
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(m_buffer + used, bytes, take);
        bytes += take;
        length -= take;
        used += take;
        if (used < 64)
            return;
        Transform(m_buffer);
    }
    for (; length >= 64; bytes += 64, length -= 64)
        Transform(bytes);
    if (length)
        std::memcpy(m_buffer, bytes, length);
}

void Md4::Final(uint8_t digest[kDigestSize])
{
    uint8_t bits[8];
    // Must be taken before the padding, since Update adds that to m_length.
    LittleEndian::Write64(bits, m_length * 8);
    const std::size_t used = std::size_t(m_length % 64);
    static const uint8_t padding[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving 8 for the length. At least one byte is added: 55 used
    // bytes take 1, while 56 take 64, the whole array.
    Update(padding, used < 56 ? 56 - used : 120 - used);
    Update(bits, sizeof bits);
    for (int i = 0; i < 4; ++i)
        LittleEndian::Write32(digest + 4 * i, m_state[i]);
}
