/*
 * Computes parity blocks from k source blocks and restores missing sources, with all arithmetic
 * done in Gf256. The constructor builds the matrix once; Encode applies the rows below its
 * identity part, while Decode inverts the rows that belong to the blocks it received. Both return
 * false without writing anything when IsValid fails.
 */
#include "FecCode.h"

#include "Gf256.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uintptr_t kFecMagic = 0xFECC0DEC;

} // namespace

FecCode::FecCode(int k, int n)
{
    // Returning here leaves k at 0, which IsValid refuses.
    if (k < 1 || k > n || n > kMaxN)
        return;
    m_k = k;
    m_n = n;
    BuildMatrix();
    // Has to follow BuildMatrix, which allocates the storage whose address goes into the magic.
    m_magic = Magic();
}

// As in the published code: the magic binds k, n and the matrix address, so a code object
// that was never built or got overwritten is refused.
uintptr_t FecCode::Magic() const
{
    return ((kFecMagic ^ uintptr_t(m_k)) ^ uintptr_t(m_n))
           ^ reinterpret_cast<uintptr_t>(m_matrix.data());
}

bool FecCode::IsValid() const
{
    return m_k > 0 && m_magic == Magic();
}

const uint8_t *FecCode::Row(int index) const
{
    return m_matrix.data() + std::size_t(index) * std::size_t(m_k);
}

// Multiplies the Vandermonde matrix by the inverse of its top k rows. For k = 2, n = 3 the rows
// are (1,0), (1,1), (1,2); the top two are their own inverse, and the parity row becomes (3,2).
void FecCode::BuildMatrix()
{
    const std::size_t k = std::size_t(m_k);
    // Row 0 evaluates at the point 0, row r at 2^(r-1).
    std::vector<uint8_t> vandermonde(std::size_t(m_n) * k, 0);
    vandermonde[0] = 1;
    // With n at most 256 the exponents r-1 stay below 255, so all points differ and the top square
    // can be inverted.
    for (std::size_t row = 1; row < std::size_t(m_n); ++row) {
        for (std::size_t col = 0; col < k; ++col)
            vandermonde[row * k + col] = Gf256::Exp(unsigned((row - 1) * col));
    }
    std::vector<uint8_t> top(vandermonde.begin(), vandermonde.begin() + k * k);
    Invert(&top, m_k);

    m_matrix.assign(std::size_t(m_n) * k, 0);
    for (std::size_t i = 0; i < k; ++i)
        m_matrix[i * k + i] = 1;
    for (std::size_t row = k; row < std::size_t(m_n); ++row) {
        for (std::size_t col = 0; col < k; ++col) {
            uint8_t sum = 0;
            for (std::size_t i = 0; i < k; ++i)
                sum ^= Gf256::Mul(vandermonde[row * k + i], top[i * k + col]);
            m_matrix[row * k + col] = sum;
        }
    }
}

// Gauss-Jordan elimination: the row operations that reduce m to the identity turn the identity
// into the inverse. On false the matrix is left partly reduced and must be discarded.
bool FecCode::Invert(std::vector<uint8_t> *matrix, int k)
{
    const std::size_t n = std::size_t(k);
    std::vector<uint8_t> &m = *matrix;
    std::vector<uint8_t> inverse(n * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        inverse[i * n + i] = 1;

    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        // A zero on the diagonal cannot be scaled to 1, so a lower row with a non-zero entry is
        // swapped in.
        while (pivot < n && m[pivot * n + col] == 0)
            ++pivot;
        if (pivot == n)
            return false;
        if (pivot != col) {
            std::swap_ranges(&m[pivot * n], &m[pivot * n] + n, &m[col * n]);
            std::swap_ranges(&inverse[pivot * n], &inverse[pivot * n] + n, &inverse[col * n]);
        }
        // Kept in a variable because the loop overwrites the diagonal entry it comes from.
        const uint8_t scale = Gf256::Inverse(m[col * n + col]);
        for (std::size_t j = 0; j < n; ++j) {
            m[col * n + j] = Gf256::Mul(m[col * n + j], scale);
            inverse[col * n + j] = Gf256::Mul(inverse[col * n + j], scale);
        }
        for (std::size_t row = 0; row < n; ++row) {
            const uint8_t factor = m[row * n + col];
            if (row == col || factor == 0)
                continue;
            // Addition is XOR here, so adding factor times the pivot row cancels the entry in this
            // column.
            Gf256::AddMul(&m[row * n], &m[col * n], factor, n);
            Gf256::AddMul(&inverse[row * n], &inverse[col * n], factor, n);
        }
    }
    m.swap(inverse);
    return true;
}

// Finishes one stride over all blocks before the next, so 20000 bytes go as 8192, 8192 and 3616.
// out is zeroed first and therefore must not overlap a block.
void FecCode::Combine(const uint8_t *coefficients,
                      const uint8_t *const *blocks,
                      int count,
                      uint8_t *out,
                      std::size_t size)
{
    for (std::size_t offset = 0; offset < size; offset += kStride) {
        const std::size_t length = std::min(kStride, size - offset);
        std::memset(out + offset, 0, length);
        for (int i = 0; i < count; ++i)
            Gf256::AddMul(out + offset, blocks[i] + offset, coefficients[i], length);
    }
}

bool FecCode::Encode(const uint8_t *const *source, uint8_t *const *parity, std::size_t size) const
{
    if (!IsValid())
        return false;
    for (int row = m_k; row < m_n; ++row)
        Combine(Row(row), source, m_k, parity[row - m_k], size);
    return true;
}

// A repeated index would give two equal rows and no inverse; one of n or more would read past the
// matrix.
bool FecCode::DistinctIndexes(const unsigned *indexes) const
{
    std::vector<bool> seen(std::size_t(m_n), false);
    for (int i = 0; i < m_k; ++i) {
        if (indexes[i] >= unsigned(m_n) || seen[indexes[i]])
            return false;
        seen[indexes[i]] = true;
    }
    return true;
}

bool FecCode::Decode(const uint8_t *const *blocks,
                     const unsigned *indexes,
                     uint8_t *const *out,
                     std::size_t size) const
{
    if (!IsValid() || !DistinctIndexes(indexes))
        return false;
    const std::size_t k = std::size_t(m_k);
    // Row i maps the source blocks to blocks[i]; its inverse maps them back.
    std::vector<uint8_t> matrix(k * k);
    for (std::size_t i = 0; i < k; ++i)
        std::memcpy(&matrix[i * k], Row(int(indexes[i])), k);
    if (!Invert(&matrix, m_k))
        return false;

    std::vector<bool> present(k, false);
    for (std::size_t i = 0; i < k; ++i) {
        // Parity blocks have no place of their own in out; they only feed the sums below.
        if (indexes[i] >= k)
            continue;
        present[indexes[i]] = true;
        // A source already in its place is not copied onto itself. No other overlap of out and
        // blocks is allowed, since this copy would destroy input still needed below.
        if (out[indexes[i]] != blocks[i])
            std::memcpy(out[indexes[i]], blocks[i], size);
    }
    for (std::size_t j = 0; j < k; ++j) {
        // Row j of the inverse holds the weights that turn the received blocks into source j.
        if (!present[j])
            Combine(&matrix[j * k], blocks, m_k, out[j], size);
    }
    return true;
}
