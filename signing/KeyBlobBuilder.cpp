/*
 * Builds a key in three steps, each taking the result of the one before: MakeHeader sets the
 * fields among random bytes, MakeMaterial scatters the header through filler, and MakeBlob encodes
 * the material and packs the requested shares. MakeMaterial and MakeBlob answer bad arguments with
 * an empty vector, so callers have to test for that.
 */
#include "KeyBlobBuilder.h"

#include "FecCode.h"
#include "LittleEndian.h"
#include "SigLayout.h"

#include <algorithm>
#include <random>

SigningKey::Header
KeyBlobBuilder::MakeHeader(const Md4::State &state, uint32_t flag, uint8_t tag, uint32_t seed)
{
    std::mt19937 random(seed);
    SigningKey::Header header;
    // The random fill comes first, because the fields are then written over it.
    for (uint8_t &byte : header)
        byte = uint8_t(random());
    for (int i = 0; i < SigLayout::kStateWords; ++i)
        LittleEndian::Write32(header.data() + SigLayout::kStateAt + 4 * i, state[i]);
    LittleEndian::Write32(header.data() + SigLayout::kFlagAt, flag);
    header[SigLayout::kTagAt] = tag;
    return header;
}

// Each header byte sits a random gap after the offset word that names it, and the next offset
// word follows the byte directly; the gaps add up to at most the material's spare room.
std::vector<uint8_t>
KeyBlobBuilder::MakeMaterial(const SigningKey::Header &header, std::size_t length, uint32_t seed)
{
    // A length below the minimum would also make the subtraction for the distribution's range
    // wrap.
    if (length < SigLayout::kMinMaterial || length > SigLayout::kMaxMaterial)
        return {};
    std::mt19937 random(seed);
    std::vector<uint8_t> material(length);
    for (uint8_t &byte : material)
        byte = uint8_t(random());

    // The standard fixes the numbers of mt19937 but not those of this distribution, so another
    // standard library may place the header differently for the same seed.
    std::uniform_int_distribution<std::size_t> cut(0, length - SigLayout::kMinMaterial);
    std::vector<std::size_t> cuts(header.size());
    for (std::size_t &c : cuts)
        c = cut(random);
    // Sorting makes each difference between neighbours a gap of zero or more, and the gaps sum to
    // the last cut.
    std::sort(cuts.begin(), cuts.end());

    std::size_t p = 0;
    std::size_t previousCut = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // The offset counts from the start of the material. Sorted cuts 2, 5, 5 give gaps 2, 3, 0:
        // the words stand at 0, 7 and 15, and the bytes at 6, 14 and 19.
        const std::size_t offset = p + 4 + (cuts[i] - previousCut);
        previousCut = cuts[i];
        LittleEndian::Write32(material.data() + p, uint32_t(offset));
        material[offset] = header[i];
        p = offset + 1;
    }
    return material;
}

bool KeyBlobBuilder::BlobArgumentsValid(std::size_t materialLength,
                                        unsigned k,
                                        const std::vector<unsigned> &indexes)
{
    // k is tested for zero before it divides the length.
    if (k < 1 || k > SigLayout::kMaxBlocks || materialLength % k != 0
        || materialLength > SigLayout::kMaxMaterial || indexes.size() < k
        || indexes.size() > SigLayout::kMaxBlocks)
        return false;
    std::vector<bool> seen(SigLayout::kShareIndexLimit, false);
    for (unsigned index : indexes) {
        if (index >= SigLayout::kShareIndexLimit || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

std::vector<std::vector<uint8_t>>
KeyBlobBuilder::EncodeBlocks(const std::vector<uint8_t> &material, unsigned k, unsigned n)
{
    // With 12 bytes, k = 3 and n = 5, blocks 0 to 2 are slices of 4 bytes and blocks 3 and 4
    // receive parity.
    const std::size_t size = material.size() / k;
    // All blocks get their final size here; the pointers collected below would dangle if one were
    // resized later.
    std::vector<std::vector<uint8_t>> blocks(n, std::vector<uint8_t>(size));
    std::vector<const uint8_t *> source;
    std::vector<uint8_t *> parity;
    for (unsigned i = 0; i < n; ++i) {
        if (i < k) {
            std::copy_n(material.begin() + std::ptrdiff_t(i * size), size, blocks[i].begin());
            source.push_back(blocks[i].data());
        } else {
            parity.push_back(blocks[i].data());
        }
    }
    FecCode code(static_cast<int>(k), static_cast<int>(n));
    code.Encode(source.data(), parity.data(), size);
    return blocks;
}

std::vector<uint8_t> KeyBlobBuilder::MakeBlob(const std::vector<uint8_t> &material,
                                              unsigned k,
                                              const std::vector<unsigned> &indexes)
{
    if (!BlobArgumentsValid(material.size(), k, indexes))
        return {};
    // The code reaches just far enough for the highest index: indexes 4, 0, 1 need n = 5, even
    // though blocks 2 and 3 are not issued.
    const unsigned n = std::max(k, *std::max_element(indexes.begin(), indexes.end()) + 1);
    const std::vector<std::vector<uint8_t>> blocks = EncodeBlocks(material, k, n);
    const uint32_t size = uint32_t(material.size() / k);

    std::vector<uint8_t> blob(SigLayout::kBlobHeaderSize);
    LittleEndian::Write32(blob.data(), k);
    LittleEndian::Write32(blob.data() + 4, uint32_t(indexes.size()));
    LittleEndian::Write32(blob.data() + 8, size);
    // Data first, then its index word, the order in which KeyBlob reads a share.
    for (unsigned index : indexes) {
        blob.insert(blob.end(), blocks[index].begin(), blocks[index].end());
        uint8_t word[SigLayout::kShareIndexSize];
        LittleEndian::Write32(word, index);
        blob.insert(blob.end(), word, word + sizeof word);
    }
    return blob;
}
