/*
 * Checks which blobs sig_init accepts and whether a call puts a new key in force. Blobs are put
 * together by hand or through KeyBlobBuilder, Init hands them to the library and Calc asks it for
 * a signature. The library keeps its key between calls, so the test loads a known key, signs a
 * probe, loads the row's blob and signs again. A changed signature shows that the key was
 * replaced, which the result alone cannot tell: -1 goes with either outcome.
 */
#include "signing/KeyBlobBuilder.h"
#include "signing/SigLayout.h"
#include "signing/sigVyn.h"
#include "testing/support/TestMain.h"

#include <memory>
#include <vector>

// Also built with AddressSanitizer: every blob is handed over in a buffer of exactly its size,
// so a read past a blob or a key material stops the run.

namespace {

// Shifting gives the lowest byte first on any host: 300 is 0x12C and becomes 2C 01 00 00.
QByteArray Le32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// The words say how many shares rebuild the material, how many follow, and how many data bytes
// each holds without its 4-byte index. Head(2, 3, 4) is thus followed by 3 * (4 + 4) = 24 bytes.
QByteArray Head(quint32 k, quint32 m, quint32 size)
{
    return Le32(k) + Le32(m) + Le32(size);
}

QByteArray Share(const QByteArray &data, quint32 index)
{
    return data + Le32(index);
}

// Shares of no bytes with the indexes 0 to count - 1.
QByteArray Indexes(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += Le32(quint32(i));
    return bytes;
}

// One share that is the whole material.
QByteArray Whole(const QByteArray &material)
{
    return Head(1, 1, quint32(material.size())) + Share(material, 0);
}

QByteArray ToBytes(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The length is also the last argument of the header, so the 240-byte starting key and the longer
// blobs of the rows get different input although state, flag and tag agree.
QByteArray BuiltBlob(std::size_t length, unsigned k, const std::vector<unsigned> &indexes)
{
    const Md4::State state = {0x10203040, 0x50607080, 0x90A0B0C0, 0xD0E0F000};
    const auto header = KeyBlobBuilder::MakeHeader(state, 0x33, 0x44, quint32(length));
    return ToBytes(
        KeyBlobBuilder::MakeBlob(KeyBlobBuilder::MakeMaterial(header, length, 3), k, indexes));
}

// A packed chain: the offset word of step i sits at 5i and names the byte just after it.
// The word at step badStep names badOffset instead.
QByteArray ChainMaterial(int length, int badStep, quint32 badOffset)
{
    QByteArray material(length, '\x01');
    for (int step = 0; step < SigLayout::kHeaderSize; ++step) {
        const int p = step * int(SigLayout::kChainStep);
        if (p + 4 > length)
            break;
        // Step 3 sits at 15 and names byte 19. A badStep of -1 matches no step, so the chain runs
        // on until a word no longer fits.
        material.replace(p, 4, Le32(step == badStep ? badOffset : quint32(p + 4)));
        if (step == badStep)
            break;
    }
    return material;
}

// An empty blob still gives a non-null pointer here, so it is the size that gets refused. The
// buffer is freed on return, so the library must not go on reading it in a later sig_calc.
int Init(const QByteArray &blob)
{
    // Exactly the blob's bytes: no terminating NUL to hide a read one past the end.
    std::unique_ptr<char[]> exact(new char[std::size_t(blob.size())]);
    std::copy(blob.cbegin(), blob.cend(), exact.get());
    return sig_init(exact.get(), unsigned(blob.size()));
}

QByteArray Calc(const QByteArray &data)
{
    char out[2048] = {};
    const int written = sig_calc(data.constData(), data.size(), out);
    return QByteArray(out, written);
}

} // namespace

class TestKeyBlob : public QObject
{
    Q_OBJECT

private slots:
    void initBlob_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("replacesKey");

        // Indexes below k are source shares, the others parity: with k = 3 this blob holds sources
        // 0 and 2 and one parity share.
        const QByteArray valid = BuiltBlob(300, 3, {0, 4, 2});
        QTest::newRow("empty") << QByteArray() << -1 << false;
        QTest::newRow("11 bytes") << valid.left(11) << -1 << false;
        QTest::newRow("12 bytes, no shares") << Head(1, 0, 0) << -1 << false;
        QTest::newRow("12 bytes claiming a share") << Head(1, 1, 0) << -1 << false;
        QTest::newRow("k 0") << Head(0, 1, 4) + Share("abcd", 0) << -1 << false;
        QTest::newRow("k 32") << Head(32, 31, 0) + Indexes(31) << -1 << false;
        QTest::newRow("m 32") << Head(1, 32, 0) + Indexes(32) << -1 << false;
        QTest::newRow("fewer shares than blocks")
            << Head(3, 2, 4) + Share("abcd", 0) + Share("efgh", 1) << -1 << false;
        QTest::newRow("one byte short") << valid.chopped(1) << -1 << false;
        QTest::newRow("one byte over") << valid + 'x' << -1 << false;
        // 0xFFFFFFFC plus 4 index bytes is 0 in 32 bits, so 12 bytes would seem complete. The next
        // row gets there through the count: 16 * 0x10000000.
        QTest::newRow("share size wraps 32 bits") << Head(1, 1, 0xFFFFFFFC) << -1 << false;
        QTest::newRow("shares wrap 32 bits") << Head(1, 16, 0x0FFFFFFC) << -1 << false;
        QTest::newRow("index 32") << Head(1, 1, 4) + Share("abcd", 32) << -1 << false;
        QTest::newRow("index all ones") << Head(1, 1, 4) + Share("abcd", 0xFFFFFFFF) << -1 << false;
        QTest::newRow("repeated source index")
            << Head(2, 3, 4) + Share("abcd", 0) + Share("efgh", 1) + Share("ijkl", 0) << -1
            << false;
        QTest::newRow("repeated parity index")
            << Head(2, 3, 4) + Share("abcd", 7) + Share("efgh", 1) + Share("ijkl", 7) << -1
            << false;
        // 2 * 32769 = 65538 bytes, just over 65536. This has a result of its own, and the old key
        // stays.
        QTest::newRow("material above 64 KiB")
            << Head(2, 2, 32769) + Share(QByteArray(32769, 'a'), 0)
                   + Share(QByteArray(32769, 'b'), 1)
            << -99 << false;

        QTest::newRow("source shares") << BuiltBlob(300, 3, {0, 1, 2}) << 0 << true;
        QTest::newRow("parity shares only") << BuiltBlob(300, 3, {5, 31, 3}) << 0 << true;
        QTest::newRow("spare shares") << valid << 0 << true;
        QTest::newRow("material of 64 KiB")
            << BuiltBlob(65536, 16, {16, 1, 30, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) << 0
            << true;
        // The word at 0 names byte 4, and the word after that byte, at 5, names byte 4 again, so
        // each header byte is 5A.
        QTest::newRow("nine bytes chained onto themselves")
            << Whole(QByteArray::fromHex("040000005a04000000")) << 0 << true;

        // A chain that leaves the material puts the new material in force all the same.
        QTest::newRow("empty material") << Head(1, 1, 0) + Le32(0) << -1 << true;
        QTest::newRow("material of 3 bytes") << Whole("abc") << -1 << true;
        QTest::newRow("offset equal to the length")
            << Whole(ChainMaterial(65536, 0, 65536)) << -1 << true;
        QTest::newRow("offset beyond the length")
            << Whole(ChainMaterial(300, 7, 0xFFFFFFFF)) << -1 << true;
        QTest::newRow("last byte leaves no room for the next offset")
            << Whole(ChainMaterial(65536, 3, 65535)) << -1 << true;
        // Word 10 would take bytes 50 to 53, but the last byte is 52.
        QTest::newRow("offset word runs past the end")
            << Whole(ChainMaterial(53, -1, 0)) << -1 << true;
    }

    void initBlob()
    {
        QFETCH(QByteArray, blob);
        QFETCH(int, result);
        QFETCH(bool, replacesKey);

        // Loaded anew for each row, since the row before may have left another key in the library.
        QCOMPARE(Init(BuiltBlob(240, 2, {1, 0})), 0);
        const QByteArray before = Calc("probe");
        QCOMPARE(before.size(), 42);

        QCOMPARE(Init(blob), result);
        const QByteArray after = Calc("probe");
        QCOMPARE(after != before, replacesKey);
        if (result == 0)
            QCOMPARE(after.size(), 42);
    }
};

VYN_TEST_MAIN(TestKeyBlob)
#include "tst_keyblob.moc"
