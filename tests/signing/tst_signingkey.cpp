/*
 * Checks SigningKey without the library around it: how Load finds the header through the offset
 * chain, how the data hash is seeded, when a key counts as present, and what Sign returns. Most
 * materials come from KeyBlobBuilder, which ties builder and reader to each other. The known
 * signatures use materials laid out here byte by byte, so they hold even if the builder and the
 * reader change together.
 */
#include "signing/KeyBlobBuilder.h"
#include "signing/SigLayout.h"
#include "signing/SigningKey.h"
#include "testing/support/TestMain.h"

#include <vector>

namespace {

constexpr uint32_t kPrime32 = 2654435761U;

// The result of Load is dropped, so this suits only material whose chain is known to be complete.
SigningKey LoadedKey(const std::vector<uint8_t> &material)
{
    SigningKey key;
    key.Load(material.data(), material.size());
    return key;
}

// The seed of the data hash cannot be set directly. It is one word of the state, so the wanted
// value goes into a header, the header into a material, and Load brings it back out.
SigningKey KeyWithSeedWord(uint32_t seedWord)
{
    Md4::State state = {0x01010101, 0x02020202, 0x03030303, 0x04040404};
    state[SigLayout::kSeedWord] = seedWord;
    const auto header = KeyBlobBuilder::MakeHeader(state, 1, 0x42, 9);
    return LoadedKey(KeyBlobBuilder::MakeMaterial(header, 256, 9));
}

// The buffer of xxHash's own sanity check.
QByteArray SanityBuffer(int length)
{
    QByteArray buffer(length, Qt::Uninitialized);
    // The generator multiplies modulo 2^64 and gives its top byte each time. It starts from a
    // 32-bit value, so the first byte is 0.
    uint64_t generator = kPrime32;
    for (int i = 0; i < length; ++i) {
        buffer[i] = char(generator >> 56);
        generator *= 11400714785074694797ULL;
    }
    return buffer;
}

// Filler 29i + 7 with a packed chain whose header byte s is 13s + 1.
std::vector<uint8_t> FixtureMaterial(std::size_t length)
{
    std::vector<uint8_t> material(length);
    for (std::size_t i = 0; i < length; ++i)
        material[i] = uint8_t(i * 29 + 7);
    for (uint32_t s = 0; s < uint32_t(SigLayout::kHeaderSize); ++s) {
        for (int i = 0; i < 4; ++i)
            material[5 * s + uint32_t(i)] = uint8_t((5 * s + 4) >> (8 * i));
        material[5 * s + 4] = uint8_t(s * 13 + 1);
    }
    return material;
}

QByteArray Hex(const SigningKey::Signature &signature)
{
    return QByteArray(reinterpret_cast<const char *>(signature.data()), int(signature.size()))
        .toHex();
}

} // namespace

class TestSigningKey : public QObject
{
    Q_OBJECT

private slots:
    // The values xxHash checks itself against; the seed word has its top bit set, so a seed
    // that was sign-extended instead of zero-extended would not match.
    void dataHashSeededByStateWord_data()
    {
        QTest::addColumn<quint32>("seedWord");
        QTest::addColumn<int>("length");
        QTest::addColumn<quint64>("hash");
        QTest::newRow("empty, seed 0") << 0u << 0 << Q_UINT64_C(0xEF46DB3751D8E999);
        QTest::newRow("empty, prime seed") << kPrime32 << 0 << Q_UINT64_C(0xAC75FDA2929B17EF);
        QTest::newRow("1 byte, prime seed") << kPrime32 << 1 << Q_UINT64_C(0x5014607643A9B4C3);
        QTest::newRow("14 bytes, seed 0") << 0u << 14 << Q_UINT64_C(0x8282DCC4994E35C8);
        QTest::newRow("222 bytes, prime seed") << kPrime32 << 222 << Q_UINT64_C(0x20CB8AB7AE10C14A);
    }

    void dataHashSeededByStateWord()
    {
        QFETCH(quint32, seedWord);
        QFETCH(int, length);
        QFETCH(quint64, hash);
        const QByteArray data = SanityBuffer(length);
        QCOMPARE(quint64(KeyWithSeedWord(seedWord).DataHash(data.constData(), std::size_t(length))),
                 hash);
    }

    // The first and last rows are the shortest and longest materials the builder agrees to make;
    // one byte less or more gives an empty vector, as builderRefusesLengthsOutOfRange checks.
    void headerFoundThroughChain_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("packed chain") << int(SigLayout::kMinMaterial) << 1u;
        QTest::newRow("one spare byte") << int(SigLayout::kMinMaterial) + 1 << 2u;
        QTest::newRow("4 KiB") << 4096 << 3u;
        QTest::newRow("largest") << int(SigLayout::kMaxMaterial) << 4u;
    }

    void headerFoundThroughChain()
    {
        QFETCH(int, length);
        QFETCH(quint32, seed);
        // The seed goes into the state and the flag, so each row expects different values and a
        // header left from another row would not pass.
        const Md4::State state = {0x67452301 ^ seed, 0xAABBCCDD, 0x80000001, seed};
        const auto header = KeyBlobBuilder::MakeHeader(state, 0xC0FFEE00 | seed, 0x7E, seed);
        const std::vector<uint8_t> material
            = KeyBlobBuilder::MakeMaterial(header, std::size_t(length), seed);
        QCOMPARE(int(material.size()), length);

        SigningKey key;
        QVERIFY(key.Load(material.data(), material.size()));
        QVERIFY(key.HeaderBytes() == header);
        QVERIFY(key.State() == state);
        QCOMPARE(key.Flag(), 0xC0FFEE00 | seed);
        QCOMPARE(key.Tag(), uint8_t(0x7E));
        QVERIFY(key.HasKey());
    }

    void builderRefusesLengthsOutOfRange()
    {
        const auto header = KeyBlobBuilder::MakeHeader(Md4::kStandardState, 1, 1, 1);
        QVERIFY(KeyBlobBuilder::MakeMaterial(header, SigLayout::kMinMaterial - 1, 1).empty());
        QVERIFY(KeyBlobBuilder::MakeMaterial(header, SigLayout::kMaxMaterial + 1, 1).empty());
    }

    // The chain is complete and the tag is not zero, so the flag alone decides. A key that was
    // never loaded counts as absent too.
    void zeroFlagIsNoKey()
    {
        const auto header = KeyBlobBuilder::MakeHeader(Md4::kStandardState, 0, 0x11, 5);
        QVERIFY(!LoadedKey(KeyBlobBuilder::MakeMaterial(header, 400, 5)).HasKey());
        QVERIFY(!SigningKey().HasKey());
    }

    // Worked out apart from this code, with MD4, XXH64 and the erasure code written anew from
    // their definitions, so they pin every choice the service relies on.
    void knownSignatures_data()
    {
        QTest::addColumn<QByteArray>("material");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("signature");
        const std::vector<uint8_t> fixture = FixtureMaterial(256);
        const QByteArray material(reinterpret_cast<const char *>(fixture.data()), 256);
        // The last five bytes come straight from the header, tag first and then the flag, so both
        // fixture rows share them. Header byte s is 13s + 1: bytes 16 to 19 give d1, de, eb, f8,
        // and byte 20 gives 261, stored as 05.
        QTest::newRow("login text") << material << QByteArray("user1700000000")
                                    << QByteArray("8aa27e61c9804bb069a0ae5d7eddd3f705d1deebf8");
        QTest::newRow("empty data")
            << material << QByteArray() << QByteArray("48777a72ea2e1c41555f5918d255050d05d1deebf8");
        // The chain circles on byte 4, so state, flag and tag consist of 5a alone, as the tail
        // shows.
        QTest::newRow("nine-byte material")
            << QByteArray::fromHex("040000005a04000000") << QByteArray("abc")
            << QByteArray("e1fca35171a2941ccb593965a16481a95a5a5a5a5a");
    }

    void knownSignatures()
    {
        QFETCH(QByteArray, material);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, signature);
        SigningKey key;
        QVERIFY(key.Load(reinterpret_cast<const uint8_t *>(material.constData()),
                         std::size_t(material.size())));
        QCOMPARE(Hex(key.Sign(data.constData(), std::size_t(data.size()))), signature);
    }
};

VYN_TEST_MAIN(TestSigningKey)
#include "tst_signingkey.moc"
