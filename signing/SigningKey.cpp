/*
 * Turns key material into request signatures. Load copies the material, gathers a 40-byte header
 * from it, takes the MD4 state words from that header and digests the whole material with them;
 * every later result rests on the last Load. Sign runs in three stages: an inner digest of the
 * data, an erasure code over material with that digest planted in it, and an outer digest over all
 * the coded blocks.
 */
#include "SigningKey.h"

#include "FecCode.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <xxhash.h>

bool SigningKey::Load(const uint8_t *material, std::size_t length)
{
    m_material.assign(material, material + length);
    m_loaded = true;
    // The result is held until the end: state and digest are still derived from a partial header,
    // whose ungathered bytes are zero.
    const bool whole = GatherHeader();
    for (int i = 0; i < SigLayout::kStateWords; ++i)
        m_state[i] = LittleEndian::Read32(m_header.data() + SigLayout::kStateAt + 4 * i);
    Md4 md4(m_state);
    md4.Update(m_material.data(), m_material.size());
    md4.Final(m_digest);
    return whole;
}

// Each step reads a 4-byte offset at p, takes the header byte at that offset and goes on
// just past it. Both the offset word and the byte it names must lie inside the material.
bool SigningKey::GatherHeader()
{
    m_header.fill(0);
    const std::size_t length = m_material.size();
    std::size_t p = 0;
    for (int i = 0; i < SigLayout::kHeaderSize; ++i) {
        // Testing p first keeps the unsigned subtraction from wrapping. With offset 9 at p = 0,
        // header byte 0 is material[9] and the next offset is read at 10.
        if (p > length || length - p < 4)
            return false;
        const uint32_t offset = LittleEndian::Read32(m_material.data() + p);
        if (offset >= length)
            return false;
        m_header[i] = m_material[offset];
        p = std::size_t(offset) + 1;
    }
    return true;
}

bool SigningKey::HasKey() const
{
    return m_loaded && Flag() != 0;
}

uint32_t SigningKey::Flag() const
{
    return LittleEndian::Read32(m_header.data() + SigLayout::kFlagAt);
}

uint8_t SigningKey::Tag() const
{
    return m_header[SigLayout::kTagAt];
}

uint64_t SigningKey::DataHash(const void *data, std::size_t length) const
{
    return XXH64(data, length, uint64_t(m_state[SigLayout::kSeedWord]));
}

void SigningKey::InnerDigest(const void *data,
                             std::size_t length,
                             uint8_t digest[SigLayout::kInnerDigestSize]) const
{
    uint8_t hash[8];
    LittleEndian::Write64(hash, DataHash(data, length));
    Md4 md4(m_state);
    // The order of these four pieces is part of the result, and the hash goes in as little-endian
    // bytes.
    md4.Update(m_digest, sizeof m_digest);
    md4.Update(data, length);
    md4.Update(hash, sizeof hash);
    md4.Update(m_header.data(), m_header.size());
    md4.Final(digest);
}

// The source blocks of the signing code: the leading part of the material, zero-filled where
// it runs short, with the inner digest planted at fixed places.
std::vector<uint8_t>
SigningKey::SigningBlocks(const uint8_t innerDigest[SigLayout::kInnerDigestSize],
                          std::size_t blockSize) const
{
    std::vector<uint8_t> blocks(std::size_t(SigLayout::kSignN) * blockSize, 0);
    const std::size_t sourceSize = std::size_t(SigLayout::kSignK) * blockSize;
    // An empty vector may hand memcpy a null pointer, which is undefined even for zero bytes.
    if (!m_material.empty())
        std::memcpy(blocks.data(), m_material.data(), std::min(sourceSize, m_material.size()));
    for (int t = 0; t < SigLayout::kInnerDigestSize; ++t) {
        const std::size_t block = std::size_t(SigLayout::InnerDigestBlock(t));
        // For t = 5 this is block 1, position 3. The highest position is 7, so blocks of at least
        // 8 bytes hold every planted byte.
        blocks[block * blockSize + SigLayout::InnerDigestPosition(t)] = innerDigest[t];
    }
    return blocks;
}

SigningKey::Signature SigningKey::Sign(const void *data, std::size_t length) const
{
    uint8_t inner[SigLayout::kInnerDigestSize];
    InnerDigest(data, length, inner);

    // 200 bytes of material give 25-byte blocks, so the four source blocks hold its first 100
    // bytes.
    const std::size_t blockSize = SigLayout::SignBlockSize(m_material.size());
    std::vector<uint8_t> blocks = SigningBlocks(inner, blockSize);
    const uint8_t *source[SigLayout::kSignK];
    uint8_t *parity[SigLayout::kSignN - SigLayout::kSignK];
    for (int i = 0; i < SigLayout::kSignN; ++i) {
        uint8_t *block = blocks.data() + std::size_t(i) * blockSize;
        if (i < SigLayout::kSignK)
            source[i] = block;
        else
            parity[i - SigLayout::kSignK] = block;
    }
    FecCode code(SigLayout::kSignK, SigLayout::kSignN);
    code.Encode(source, parity, blockSize);

    Signature signature;
    Md4 md4(m_state);
    // Encode must have filled the three parity blocks by now, since the digest runs over all
    // seven.
    md4.Update(blocks.data(), blocks.size());
    md4.Final(signature.data() + SigLayout::kResultDigestAt);
    signature[SigLayout::kResultTagAt] = Tag();
    LittleEndian::Write32(signature.data() + SigLayout::kResultFlagAt, Flag());
    return signature;
}
