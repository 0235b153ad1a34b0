#pragma once

#include <cstddef>
#include <cstdint>

// The values the signing shares with the side that issues keys and checks signatures.
// The library, the key-blob builder and the service's checker all read them from here;
// changing one invalidates every key and signature issued before.
namespace SigLayout {

// Key blob: k, m and S, then m shares of S bytes, each followed by its code index.
constexpr std::size_t kBlobHeaderSize = 12;
constexpr std::size_t kShareIndexSize = 4;
constexpr uint32_t kMaxBlocks = 31;
constexpr uint32_t kShareIndexLimit = 32;
constexpr std::size_t kMaxMaterial = 65536;

// Key header, gathered byte by byte from the material through the chain of offsets.
constexpr int kHeaderSize = 40;
constexpr int kStateAt = 0; // four MD4 state words
constexpr int kFlagAt = 16; // 0 means "no key"
constexpr int kTagAt = 20;  // the byte every signature carries
constexpr int kStateWords = 4;
constexpr int kSeedWord = 2; // the state word that seeds xxHash64

// Each header byte costs a 4-byte offset and the byte itself when the chain is packed.
constexpr std::size_t kChainStep = 5;
constexpr std::size_t kMinMaterial = kHeaderSize * kChainStep;

// Signing code: the source blocks carry the leading part of the material, with the bytes
// of the inner digest planted in them.
constexpr int kSignK = 4;
constexpr int kSignN = 7;
constexpr int kInnerDigestSize = 16;
constexpr std::size_t kMinSignBlock = 2 * (kInnerDigestSize / kSignK);

inline std::size_t SourceLength(std::size_t materialLength)
{
    return (materialLength + 1) / 2;
}

// Short material gets blocks long enough for the digest bytes; the rest is zero-filled.
inline std::size_t SignBlockSize(std::size_t materialLength)
{
    const std::size_t b = (SourceLength(materialLength) + kSignK - 1) / kSignK;
    return b < kMinSignBlock ? kMinSignBlock : b;
}

inline int InnerDigestBlock(int byte)
{
    return byte % kSignK;
}

inline std::size_t InnerDigestPosition(int byte)
{
    return 2 * std::size_t(byte / kSignK) + 1;
}

// The 21 signature bytes: outer digest, tag, flag word.
constexpr int kOuterDigestSize = 16;
constexpr int kResultDigestAt = 0;
constexpr int kResultTagAt = 16;
constexpr int kResultFlagAt = 17;
constexpr int kResultSize = 21;

} // namespace SigLayout
