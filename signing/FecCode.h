#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The systematic Reed-Solomon erasure code of the published FEC code: the n × k encoding
// matrix is the Vandermonde matrix over the points 0, 1, 2, 2^2, … made systematic, so its top
// k rows are the identity. Any k distinct blocks, source or parity, give back the k sources.
class FecCode
{
public:
    static constexpr int kMaxN = 256;
    static constexpr std::size_t kStride = 8192;

    FecCode(int k, int n);
    // The magic holds the matrix address, so a copy would no longer pass for a code object.
    FecCode(const FecCode &) = delete;
    FecCode &operator=(const FecCode &) = delete;

    int K() const { return m_k; }
    int N() const { return m_n; }
    bool IsValid() const;
    const uint8_t *Row(int index) const;

    // parity[i] receives block k + i, for i below n - k.
    bool Encode(const uint8_t *const *source, uint8_t *const *parity, std::size_t size) const;
    // blocks[i] is the block with code index indexes[i]; k of them, distinct, in any order.
    bool Decode(const uint8_t *const *blocks,
                const unsigned *indexes,
                uint8_t *const *out,
                std::size_t size) const;

private:
    uintptr_t Magic() const;
    bool DistinctIndexes(const unsigned *indexes) const;
    void BuildMatrix();
    static bool Invert(std::vector<uint8_t> *matrix, int k);
    static void Combine(const uint8_t *coefficients,
                        const uint8_t *const *blocks,
                        int count,
                        uint8_t *out,
                        std::size_t size);

    int m_k = 0;
    int m_n = 0;
    std::vector<uint8_t> m_matrix;
    uintptr_t m_magic = 0;
};
