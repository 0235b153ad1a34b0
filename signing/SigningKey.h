#pragma once

#include "Md4.h"
#include "SigLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a key material yields: its header (found through the chain of offsets), the MD4 state
// words taken from it, the digest of the whole material, and the signatures made with them.
// Pure: the library keeps one process-wide instance, the issuing side builds its own to check.
class SigningKey
{
public:
    using Header = std::array<uint8_t, SigLayout::kHeaderSize>;
    using Signature = std::array<uint8_t, SigLayout::kResultSize>;

    // False when the chain of offsets leaves the material; the part gathered stays in force.
    bool Load(const uint8_t *material, std::size_t length);

    // A gathered header with a non-zero flag word.
    bool HasKey() const;
    const Header &HeaderBytes() const { return m_header; }
    const Md4::State &State() const { return m_state; }
    uint32_t Flag() const;
    uint8_t Tag() const;

    uint64_t DataHash(const void *data, std::size_t length) const;
    Signature Sign(const void *data, std::size_t length) const;

private:
    bool GatherHeader();
    void InnerDigest(const void *data,
                     std::size_t length,
                     uint8_t digest[SigLayout::kInnerDigestSize]) const;
    std::vector<uint8_t> SigningBlocks(const uint8_t innerDigest[SigLayout::kInnerDigestSize],
                                       std::size_t blockSize) const;

    std::vector<uint8_t> m_material;
    bool m_loaded = false;
    Header m_header = {};
    Md4::State m_state = {};
    uint8_t m_digest[Md4::kDigestSize] = {};
};
