#pragma once

#include "Md4.h"
#include "SigningKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Issues keys the way the library reads them: a header scattered through the key material by a
// chain of offsets, the material split into k source blocks, and a blob of chosen shares.
// For the issuing side (the local service and the tests); the library itself never builds keys.
class KeyBlobBuilder
{
public:
    // The header bytes outside the state, flag and tag come from seed.
    static SigningKey::Header
    MakeHeader(const Md4::State &state, uint32_t flag, uint8_t tag, uint32_t seed);
    // length bytes, at least SigLayout::kMinMaterial and at most SigLayout::kMaxMaterial;
    // the chain and the filler come from seed. Empty for a length out of range.
    static std::vector<uint8_t>
    MakeMaterial(const SigningKey::Header &header, std::size_t length, uint32_t seed);
    // The shares with the given code indexes, in the given order. material must split into k
    // equal blocks, and there must be k to 31 distinct indexes below 32; otherwise empty.
    static std::vector<uint8_t> MakeBlob(const std::vector<uint8_t> &material,
                                         unsigned k,
                                         const std::vector<unsigned> &indexes);

private:
    static bool BlobArgumentsValid(std::size_t materialLength,
                                   unsigned k,
                                   const std::vector<unsigned> &indexes);
    static std::vector<std::vector<uint8_t>>
    EncodeBlocks(const std::vector<uint8_t> &material, unsigned k, unsigned n);
};
