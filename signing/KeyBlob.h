#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads a key blob as the service issues it and rebuilds the key material from k of its shares.
class KeyBlob
{
public:
    static constexpr int kMalformed = -1;
    static constexpr int kTooLong = -99;

    // The material's length, or kMalformed or kTooLong, in which case material is untouched.
    static int Decode(const uint8_t *blob, std::size_t length, std::vector<uint8_t> *material);

private:
    struct Layout
    {
        uint32_t k = 0;
        uint32_t m = 0;
        uint32_t size = 0;
    };

    static bool ReadLayout(const uint8_t *blob, std::size_t length, Layout *layout);
    static bool IndexesValid(const uint8_t *blob, const Layout &layout);
    static const uint8_t *Share(const uint8_t *blob, const Layout &layout, uint32_t i);
    static uint32_t ShareIndex(const uint8_t *blob, const Layout &layout, uint32_t i);
    static std::vector<uint32_t> ChooseShares(const Layout &layout);
    static bool Rebuild(const uint8_t *blob, const Layout &layout, std::vector<uint8_t> *material);
};
