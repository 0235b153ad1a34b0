/*
 * Checks a key blob and recovers its material from k of the m shares it carries. The order in
 * Decode matters: ReadLayout first proves that the header matches the length, and only then may
 * Share and ShareIndex, which check no bounds, be used. Rebuild picks the shares and leaves the
 * arithmetic to FecCode.
 */
#include "KeyBlob.h"

#include "FecCode.h"
#include "LittleEndian.h"
#include "SigLayout.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

int KeyBlob::Decode(const uint8_t *blob, std::size_t length, std::vector<uint8_t> *material)
{
    Layout layout;
    if (!blob || !ReadLayout(blob, length, &layout) || !IndexesValid(blob, layout))
        return kMalformed;
    const uint64_t materialLength = uint64_t(layout.k) * layout.size;
    if (materialLength > SigLayout::kMaxMaterial)
        return kTooLong;
    if (!Rebuild(blob, layout, material))
        return kMalformed;
    return int(materialLength);
}

bool KeyBlob::ReadLayout(const uint8_t *blob, std::size_t length, Layout *layout)
{
    if (length < SigLayout::kBlobHeaderSize)
        return false;
    layout->k = LittleEndian::Read32(blob);
    layout->m = LittleEndian::Read32(blob + 4);
    layout->size = LittleEndian::Read32(blob + 8);
    if (layout->k < 1 || layout->k > SigLayout::kMaxBlocks || layout->m < 1
        || layout->m > SigLayout::kMaxBlocks || layout->k > layout->m)
        return false;
    // In 64 bits the share sizes cannot wrap round to a length that happens to match.
    const uint64_t expected
        = SigLayout::kBlobHeaderSize
          + uint64_t(layout->m) * (uint64_t(layout->size) + SigLayout::kShareIndexSize);
    // Demands an exact match, so trailing bytes are refused just as a truncated blob is.
    return expected == uint64_t(length);
}

const uint8_t *KeyBlob::Share(const uint8_t *blob, const Layout &layout, uint32_t i)
{
    const std::size_t stride = std::size_t(layout.size) + SigLayout::kShareIndexSize;
    return blob + SigLayout::kBlobHeaderSize + std::size_t(i) * stride;
}

uint32_t KeyBlob::ShareIndex(const uint8_t *blob, const Layout &layout, uint32_t i)
{
    // The index word follows the share's data.
    return LittleEndian::Read32(Share(blob, layout, i) + layout.size);
}

// Checks all m shares, not just those used later, so the verdict does not depend on the random
// choice.
bool KeyBlob::IndexesValid(const uint8_t *blob, const Layout &layout)
{
    bool seen[SigLayout::kShareIndexLimit] = {};
    for (uint32_t i = 0; i < layout.m; ++i) {
        const uint32_t index = ShareIndex(blob, layout, i);
        if (index >= SigLayout::kShareIndexLimit || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

// Any k shares give the same material, so which ones are used is left to chance.
std::vector<uint32_t> KeyBlob::ChooseShares(const Layout &layout)
{
    std::srand(unsigned(std::time(nullptr)));
    std::vector<uint32_t> order(layout.m);
    for (uint32_t i = 0; i < layout.m; ++i)
        order[i] = i;
    // Fisher-Yates shuffle: position i swaps with one of 0 to i. ReadLayout guarantees m of at
    // least 1, without which m - 1 would wrap.
    for (uint32_t i = layout.m - 1; i > 0; --i)
        std::swap(order[i], order[uint32_t(std::rand()) % (i + 1)]);
    order.resize(layout.k);
    return order;
}

bool KeyBlob::Rebuild(const uint8_t *blob, const Layout &layout, std::vector<uint8_t> *material)
{
    const std::vector<uint32_t> chosen = ChooseShares(layout);
    std::vector<const uint8_t *> blocks;
    std::vector<unsigned> indexes;
    unsigned n = 0;
    for (uint32_t share : chosen) {
        blocks.push_back(Share(blob, layout, share));
        indexes.push_back(ShareIndex(blob, layout, share));
        // A matrix row depends only on k and its own number, so n may be smaller than at encoding:
        // a highest index of 9 gives 10. Since k distinct indexes reach at least k - 1, n is never
        // below k.
        n = std::max(n, indexes.back() + 1);
    }
    std::vector<uint8_t> decoded(std::size_t(layout.k) * layout.size);
    // Shares without data are valid and give empty material.
    if (decoded.empty()) {
        material->clear();
        return true;
    }
    // The outputs are consecutive slices of decoded, so the restored sources already stand joined
    // in order.
    std::vector<uint8_t *> out;
    for (uint32_t j = 0; j < layout.k; ++j)
        out.push_back(decoded.data() + std::size_t(j) * layout.size);
    FecCode code(int(layout.k), int(n));
    if (!code.Decode(blocks.data(), indexes.data(), out.data(), layout.size))
        return false;
    // Swapped in only after success, which keeps the caller's material untouched on failure.
    material->swap(decoded);
    return true;
}
