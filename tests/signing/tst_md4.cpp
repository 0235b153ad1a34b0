/*
 * Checks Md4 in three ways: against fixed digests from the standard initial state, against OpenSSL
 * from other initial states, and against itself when the input arrives in pieces. Digest and
 * ReferenceDigest take the same state and input, so their results can be compared directly. Each
 * digest comes from a fresh object that gets its updates first and then a single Final.
 */
#include "signing/Md4.h"
#include "testing/support/TestMain.h"

// OpenSSL's MD4 only serves as the independent reference for states other than the standard one.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md4.h>

namespace {

QByteArray Digest(const Md4::State &state, const QByteArray &input)
{
    Md4 md4(state);
    md4.Update(input.constData(), std::size_t(input.size()));
    uint8_t digest[Md4::kDigestSize];
    md4.Final(digest);
    return QByteArray(reinterpret_cast<const char *>(digest), Md4::kDigestSize);
}

// MD4_Init must come first: it also clears the length count and the block buffer. Only then are
// the four chaining words replaced, before any input is hashed, so the context starts exactly like
// an Md4 built from the same state.
QByteArray ReferenceDigest(const Md4::State &state, const QByteArray &input)
{
    MD4_CTX context;
    MD4_Init(&context);
    context.A = state[0];
    context.B = state[1];
    context.C = state[2];
    context.D = state[3];
    MD4_Update(&context, input.constData(), std::size_t(input.size()));
    unsigned char digest[MD4_DIGEST_LENGTH];
    MD4_Final(digest, &context);
    return QByteArray(reinterpret_cast<const char *>(digest), MD4_DIGEST_LENGTH);
}

// The values wrap at 256: byte 7 is 7 * 37 + 11 = 270, stored as 14. As 37 is odd, they repeat
// only after 256 bytes, so neighbouring 64-byte blocks differ and a block that is skipped or
// hashed twice changes the digest.
QByteArray Pattern(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 37 + 11);
    return bytes;
}

} // namespace

class TestMd4 : public QObject
{
    Q_OBJECT

private slots:
    // The 62-byte alphanumeric row has no room left for the padding in its block and needs a
    // second one; the 80 digits fill a whole block before the padding starts.
    void rfcVectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray("") << QByteArray("31d6cfe0d16ae931b73c59d7e0c089c0");
        QTest::newRow("a") << QByteArray("a") << QByteArray("bde52cb31de33e46245e05fbdbd6fb24");
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("a448017aaf21d8525fc10ae87aa6729d");
        QTest::newRow("message digest")
            << QByteArray("message digest") << QByteArray("d9130a8164549fe818874806e1c7014b");
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                  << QByteArray("d79e1c308aa5bbcdeea8ed63df412da9");
        QTest::newRow("alphanumeric")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
            << QByteArray("043f8582f241db351ce627e153e7f0e4");
        QTest::newRow("eighty digits") << QByteArray("1234567890").repeated(8)
                                       << QByteArray("e33b4ddc9c38f2199c3e7b164fcc0536");
    }

    void rfcVectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(Digest(Md4::kStandardState, input).toHex(), digest);
    }

    // Padding takes one marker byte and an 8-byte length. With 55 bytes that makes 55 + 1 + 8 =
    // 64, exactly one block, while 56 bytes spill into a second. The states include zero and words
    // with the top bit set.
    void ownInitialState_data()
    {
        QTest::addColumn<quint32>("a");
        QTest::addColumn<quint32>("b");
        QTest::addColumn<quint32>("c");
        QTest::addColumn<quint32>("d");
        QTest::addColumn<int>("length");
        QTest::newRow("zero state, empty") << 0u << 0u << 0u << 0u << 0;
        QTest::newRow("small words, 55 bytes") << 1u << 2u << 3u << 4u << 55;
        QTest::newRow("high bits, 56 bytes")
            << 0x80000000u << 0xFFFFFFFFu << 0x9E3779B1u << 7u << 56;
        QTest::newRow("mixed, two blocks")
            << 0xDEADBEEFu << 0x01234567u << 0x89ABCDEFu << 0x76543210u << 200;
    }

    void ownInitialState()
    {
        QFETCH(quint32, a);
        QFETCH(quint32, b);
        QFETCH(quint32, c);
        QFETCH(quint32, d);
        QFETCH(int, length);
        const Md4::State state = {a, b, c, d};
        const QByteArray input = Pattern(length);
        QCOMPARE(Digest(state, input).toHex(), ReferenceDigest(state, input).toHex());
    }

    // Bytes left over from one Update must wait for the next. After a cut at 63 the second call
    // has to complete the block with one byte; after a cut at 64 nothing is waiting.
    void piecewiseUpdatesMatchOneCall()
    {
        const QByteArray input = Pattern(300);
        const QByteArray whole = Digest(Md4::kStandardState, input);
        // Cuts on both sides of the padding and block boundaries.
        for (int cut : {1, 55, 56, 63, 64, 65, 119, 120, 128, 299}) {
            Md4 md4;
            md4.Update(input.constData(), std::size_t(cut));
            md4.Update(input.constData() + cut, std::size_t(input.size() - cut));
            uint8_t digest[Md4::kDigestSize];
            md4.Final(digest);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest), Md4::kDigestSize), whole);
        }
        // With single bytes no call ever brings a whole block, so all 300 bytes pass through the
        // partial block: it fills four times and 44 bytes remain for Final.
        Md4 bytewise;
        for (char byte : input)
            bytewise.Update(&byte, 1);
        uint8_t digest[Md4::kDigestSize];
        bytewise.Final(digest);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest), Md4::kDigestSize), whole);
    }
};

VYN_TEST_MAIN(TestMd4)
#include "tst_md4.moc"
