#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// MD4 (RFC 1320) whose initial state can be set: the signing keys replace the standard
// initial words with their own, everything else follows the RFC.
class Md4
{
public:
    using State = std::array<uint32_t, 4>;
    static constexpr std::size_t kDigestSize = 16;
    static const State kStandardState;

    explicit Md4(const State &state = kStandardState);

    void Update(const void *data, std::size_t length);
    void Final(uint8_t digest[kDigestSize]);

private:
    void Transform(const uint8_t block[64]);

    State m_state;
    uint64_t m_length = 0;
    uint8_t m_buffer[64] = {};
};
