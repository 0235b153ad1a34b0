/*
 * Tests the GF(256) arithmetic and the erasure code built on it, which turns k source blocks into
 * n so that any k of them restore the source. The arithmetic is compared with a slow
 * multiplication, and the code's rows and parity with fixed bytes, so a change that still decodes
 * its own output but alters the format is noticed. The round trips go through EncodeAll, which
 * returns the blocks in index order, and DecodeFrom, which picks some of them by index. The
 * remaining tests make sure that bad indexes and impossible sizes are refused.
 */
#include "signing/FecCode.h"
#include "signing/Gf256.h"
#include "testing/support/TestMain.h"

#include <QVector>

#include <numeric>

namespace {

// Shift-and-add multiplication reduced by x^8 + x^4 + x^3 + x^2 + 1: no tables involved.
uint8_t SlowMul(unsigned a, unsigned b)
{
    // For example 0x80 times 2: bit 0 of b is clear, a doubles to 0x100 and is reduced to 0x1D,
    // and the next bit adds that to the product. The reduction in each round keeps a below 0x100.
    unsigned product = 0;
    for (; b; b >>= 1) {
        if (b & 1)
            product ^= a;
        a <<= 1;
        if (a & 0x100)
            a ^= 0x11D;
    }
    return uint8_t(product);
}

// i * 131 repeats every 256 bytes, so i / 256 is added to make later stretches differ; otherwise a
// coder that mixed up slices of a long block could go unnoticed. j * 71 sets the blocks apart.
QVector<QByteArray> SourceBlocks(int k, int size)
{
    QVector<QByteArray> blocks;
    for (int j = 0; j < k; ++j) {
        QByteArray block(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            block[i] = char((i * 131 + j * 71 + i / 256) & 0xFF);
        blocks << block;
    }
    return blocks;
}

// Needs at least one source block, and blocks of equal size, since the size is taken from the
// first. The result holds the source at 0 to k - 1 and the parity at k to n - 1; with k equal to n
// there is no parity.
QVector<QByteArray> EncodeAll(const FecCode &code, const QVector<QByteArray> &source)
{
    const int size = source.first().size();
    QVector<QByteArray> blocks = source;
    QVector<const uint8_t *> in;
    for (const QByteArray &block : source)
        in << reinterpret_cast<const uint8_t *>(block.constData());
    for (int i = code.K(); i < code.N(); ++i)
        blocks << QByteArray(size, '\0');
    QVector<uint8_t *> parity;
    for (int i = code.K(); i < code.N(); ++i)
        parity << reinterpret_cast<uint8_t *>(blocks[i].data());
    code.Encode(in.data(), parity.data(), std::size_t(size));
    return blocks;
}

// Steps to the next ascending subset in lexicographic order: for k = 2 and n = 3 it goes {0, 1},
// {0, 2}, {1, 2} and then returns false. Starting from 0 to k - 1, this visits each subset once.
bool NextSubset(QVector<int> *subset, int n)
{
    const int k = subset->size();
    int i = k - 1;
    // Position i can hold at most n - k + i, as larger values must still fit behind it. The
    // rightmost position below its limit is raised, and those after it restart just above.
    while (i >= 0 && (*subset)[i] == n - k + i)
        --i;
    if (i < 0)
        return false;
    ++(*subset)[i];
    for (int j = i + 1; j < k; ++j)
        (*subset)[j] = (*subset)[j - 1] + 1;
    return true;
}

QVector<QByteArray>
DecodeFrom(const FecCode &code, const QVector<QByteArray> &blocks, const QVector<int> &chosen)
{
    const int size = blocks.first().size();
    QVector<const uint8_t *> in;
    QVector<unsigned> indexes;
    // Handed over last first, so source blocks are not in their own slots.
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
        in << reinterpret_cast<const uint8_t *>(blocks[*it].constData());
        indexes << unsigned(*it);
    }
    // The filler makes an output that Decode left unwritten differ from the source. The copies
    // share one buffer at first; the non-const data() below detaches them, so each output pointer
    // gets its own memory.
    QVector<QByteArray> out(code.K(), QByteArray(size, '\x5A'));
    QVector<uint8_t *> outPointers;
    for (QByteArray &block : out)
        outPointers << reinterpret_cast<uint8_t *>(block.data());
    // An empty result means refusal; it cannot be mistaken for a decoded one, which has k blocks.
    if (!code.Decode(in.data(), indexes.data(), outPointers.data(), std::size_t(size)))
        return {};
    return out;
}

} // namespace

class TestFecCode : public QObject
{
    Q_OBJECT

private slots:
    void fieldMatchesPolynomial()
    {
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned b = 0; b < 256; ++b)
                QCOMPARE(Gf256::Mul(uint8_t(a), uint8_t(b)), SlowMul(a, b));
            // Zero has no inverse, so it is left out.
            if (a)
                QCOMPARE(Gf256::Mul(uint8_t(a), Gf256::Inverse(uint8_t(a))), uint8_t(1));
        }
    }

    // Rows worked out by Lagrange interpolation: source block j is the value at the point
    // x_j (0, 1, 2, 4, … for j = 0, 1, 2, 3, …) of a polynomial of degree below k, and parity
    // row r is its value at 2^(r-1). For k = 2, P(x) = A + (A + B)x, so row 2 is 3A + 2B.
    void publishedCodeRows_data()
    {
        // The bytes of a row must XOR to 01, because a constant polynomial has the same value
        // everywhere: for k3 row 3, 0f ^ 08 ^ 06 = 01. This is a quick check for a new row.
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("coefficients");
        QTest::newRow("k1 copies the block") << 1 << 17 << QByteArray::fromHex("01");
        QTest::newRow("k2 row 2") << 2 << 2 << QByteArray::fromHex("0302");
        QTest::newRow("k2 row 3") << 2 << 3 << QByteArray::fromHex("0504");
        QTest::newRow("k3 row 3") << 3 << 3 << QByteArray::fromHex("0f0806");
        QTest::newRow("k3 row 4") << 3 << 4 << QByteArray::fromHex("2d301c");
        QTest::newRow("k3 row 5") << 3 << 5 << QByteArray::fromHex("99e078");
        QTest::newRow("k4 row 4") << 4 << 4 << QByteArray::fromHex("7740380e");
        QTest::newRow("k4 row 31") << 4 << 31 << QByteArray::fromHex("373c161c");
        QTest::newRow("k5 row 5") << 5 << 5 << QByteArray::fromHex("5474e7d81e");
        QTest::newRow("k5 row 17") << 5 << 17 << QByteArray::fromHex("cffd5c82ed");
        QTest::newRow("k3 row 1 is identity") << 3 << 1 << QByteArray::fromHex("000100");
    }

    void publishedCodeRows()
    {
        QFETCH(int, k);
        QFETCH(int, row);
        QFETCH(QByteArray, coefficients);
        const FecCode code(k, 32);
        QVERIFY(code.IsValid());
        // Row() yields a bare pointer, of which the first k bytes are the coefficients.
        const QByteArray actual(reinterpret_cast<const char *>(code.Row(row)), k);
        QCOMPARE(actual.toHex(), coefficients.toHex());
    }

    void publishedCodeParity()
    {
        const QVector<QByteArray> source = {
            QByteArray("Vyn!"), QByteArray::fromHex("00ff8001"), QByteArray::fromHex("12345678")};
        const FecCode code(3, 10);
        const QVector<QByteArray> blocks = EncodeAll(code, source);
        // The first byte uses row 3 for k = 3, which is 0f 08 06, on the first source bytes 56, 00
        // and 12: 0f * 56 = 35, 08 * 00 = 00 and 06 * 12 = 6c, which XOR to 59.
        QCOMPARE(blocks[3].toHex(), QByteArray("598eddf7"));
        QCOMPARE(blocks[4].toHex(), QByteArray("6e233e1d"));
        QCOMPARE(blocks[5].toHex(), QByteArray("be536257"));
        QCOMPARE(blocks[9].toHex(), QByteArray("df786f9d"));
    }

    void everyKSubsetDecodes_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("size");
        // Without parity the only subset is the source itself.
        QTest::newRow("k1 of 1") << 1 << 1 << 5;
        QTest::newRow("k1 of 4") << 1 << 4 << 5;
        QTest::newRow("k2 of 3") << 2 << 3 << 7;
        // The number of subsets sets the running time: this row has 4960, and 16 of 20 has 4845.
        // Check it before adding a larger pair.
        QTest::newRow("k3 of 32") << 3 << 32 << 3;
        QTest::newRow("k5 of 12") << 5 << 12 << 9;
        QTest::newRow("k16 of 20") << 16 << 20 << 2;
        QTest::newRow("k31 of 32") << 31 << 32 << 4;
        // Blocks longer than one slice of the coder.
        QTest::newRow("k3 of 5, long blocks") << 3 << 5 << int(FecCode::kStride * 2 + 3);
    }

    void everyKSubsetDecodes()
    {
        QFETCH(int, k);
        QFETCH(int, n);
        QFETCH(int, size);
        const FecCode code(k, n);
        const QVector<QByteArray> source = SourceBlocks(k, size);
        const QVector<QByteArray> blocks = EncodeAll(code, source);
        QVector<int> chosen(k);
        std::iota(chosen.begin(), chosen.end(), 0);
        do {
            if (DecodeFrom(code, blocks, chosen) != source) {
                QString list;
                for (int index : chosen)
                    list += QString::number(index) + QLatin1Char(' ');
                // The list ends in a blank, which is why none follows %1. QFAIL leaves the test,
                // so only the first failing subset is named.
                QFAIL(qPrintable(QStringLiteral("shares %1did not decode").arg(list)));
            }
        } while (NextSubset(&chosen, n));
    }

    void decodeRefusesBadIndexes_data()
    {
        // The code under test has n = 6, so valid indexes are 0 to 5, and 3 to 5 are parity.
        QTest::addColumn<QVector<int>>("chosen");
        QTest::newRow("repeated source") << QVector<int>{0, 0, 2};
        QTest::newRow("repeated parity") << QVector<int>{4, 1, 4};
        QTest::newRow("index at n") << QVector<int>{0, 1, 6};
    }

    void decodeRefusesBadIndexes()
    {
        QFETCH(QVector<int>, chosen);
        const FecCode code(3, 6);
        QVector<QByteArray> blocks = EncodeAll(code, SourceBlocks(3, 4));
        // Without it, DecodeFrom would read past the end of the vector before Decode could refuse
        // the index.
        blocks << QByteArray(4, '\0'); // lets index 6 be handed over
        QVERIFY(DecodeFrom(code, blocks, chosen).isEmpty());
    }

    void impossibleCodesAreInvalid_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("n");
        QTest::newRow("k 0") << 0 << 4;
        QTest::newRow("k above n") << 5 << 4;
        // The field has 256 elements, and each block needs a point of its own.
        QTest::newRow("n above the field") << 3 << 257;
    }

    void impossibleCodesAreInvalid()
    {
        QFETCH(int, k);
        QFETCH(int, n);
        const FecCode code(k, n);
        QVERIFY(!code.IsValid());
        // The null pointers also require the refusal to come before any block is touched.
        QVERIFY(!code.Encode(nullptr, nullptr, 0));
    }
};

VYN_TEST_MAIN(TestFecCode)
#include "tst_feccode.moc"
