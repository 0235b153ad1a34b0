/*
 * Checks the library through its two exported functions, from the state before any key to replaced
 * and broken keys. Materials are built here, split into shares and given to sig_init; the text
 * from sig_calc is then compared with a SigningKey that loaded the same material directly. The key
 * lives in the library and outlasts each test, so the order of the slots matters for the first
 * one, and the later ones that need a key load their own.
 */
#include "signing/KeyBlobBuilder.h"
#include "signing/LittleEndian.h"
#include "signing/SigLayout.h"
#include "signing/SigningKey.h"
#include "signing/sigVyn.h"
#include "testing/support/TestMain.h"

#include <QLibrary>
#include <QRegularExpression>

#include <ctime>
#include <vector>

// QFETCH and addColumn need the type known to Qt's meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::vector<unsigned>)

namespace {

const Md4::State kState = {0xA1B2C3D4, 0x0BADF00D, 0x8BADF00D, 0x12345678};

QByteArray Hex(const SigningKey::Signature &signature)
{
    return QByteArray(reinterpret_cast<const char *>(signature.data()), int(signature.size()))
        .toHex();
}

// State and seeds are fixed, so tests differ only in flag, tag and length.
std::vector<uint8_t> Material(uint32_t flag, uint8_t tag, std::size_t length)
{
    const auto header = KeyBlobBuilder::MakeHeader(kState, flag, tag, 21);
    return KeyBlobBuilder::MakeMaterial(header, length, 22);
}

int Init(const std::vector<uint8_t> &blob)
{
    return sig_init(reinterpret_cast<const char *>(blob.data()), unsigned(blob.size()));
}

QByteArray Calc(const QByteArray &data)
{
    char out[2048];
    // The buffer starts without a zero byte, so a terminator found at out[written] was put there
    // by sig_calc.
    std::fill(std::begin(out), std::end(out), '\x7F');
    const int written = sig_calc(data.constData(), data.size(), out);
    if (written < 0 || out[written] != '\0')
        return "not terminated";
    return QByteArray(out, written);
}

// The pattern accepts an empty text as well; the length check is what rules it out. Capital digits
// do not pass.
bool IsHex(const QByteArray &text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    return text.size() == digits && hex.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

class TestSigVyn : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: the library holds no key until the first sig_init.
    void randomDigitsWithoutKey()
    {
        // Without a key the digits depend on the current second and not on the data. The two calls
        // can be compared only if the clock shows the same second before and after them; otherwise
        // the attempt is repeated.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::time_t second = std::time(nullptr);
            const QByteArray first = Calc("anything");
            const QByteArray again = Calc("something else");
            QVERIFY2(IsHex(first, 32), first.constData());
            if (std::time(nullptr) == second) {
                QCOMPARE(again, first);
                return;
            }
        }
        QFAIL("the clock moved on during every attempt");
    }

    void exportsResolveByName()
    {
        // QLibrary adds the platform's prefix and suffix to the name. Resolving the plain names
        // works only while the functions are exported without C++ name mangling.
        QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/sigVyn"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(library.resolve("sig_init"));
        QVERIFY(library.resolve("sig_calc"));
    }

    void signatureShape()
    {
        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(Material(0x04030201, 0xAB, 400), 2, {0, 1})), 0);
        const QByteArray signature = Calc("user1700000000");
        QVERIFY2(IsHex(signature, 42), signature.constData());
        // After 32 digits of digest come the tag and the flag, lowest byte first: 0x04030201 reads
        // 01020304.
        QCOMPARE(signature.mid(32), QByteArray("ab01020304"));
        QCOMPARE(Calc("user1700000000"), signature);
        QVERIFY(Calc("user1700000001") != signature);
        QVERIFY(IsHex(Calc(QByteArray()), 42));
    }

    // The issuing side checks signatures with its own SigningKey over the same material.
    void sameMaterialThroughAnyShares_data()
    {
        QTest::addColumn<std::vector<unsigned>>("indexes");
        QTest::newRow("sources in order") << std::vector<unsigned>{0, 1, 2, 3};
        QTest::newRow("sources reversed") << std::vector<unsigned>{3, 2, 1, 0};
        QTest::newRow("parity only") << std::vector<unsigned>{4, 5, 6, 7};
        // Four shares are enough to rebuild the material; this row brings six, out of order.
        QTest::newRow("mixed with spares") << std::vector<unsigned>{9, 0, 30, 2, 17, 1};
        QTest::newRow("highest indexes") << std::vector<unsigned>{31, 30, 29, 28};
    }

    void sameMaterialThroughAnyShares()
    {
        QFETCH(std::vector<unsigned>, indexes);
        const std::vector<uint8_t> material = Material(7, 9, 1024);
        SigningKey checker;
        QVERIFY(checker.Load(material.data(), material.size()));
        const SigningKey::Signature expected = checker.Sign("probe", 5);

        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(material, 4, indexes)), 0);
        QCOMPARE(Calc("probe"), Hex(expected));
    }

    // The blob is accepted, so sig_init returns 0, but a zero flag counts as no key and sig_calc
    // falls back to the 32 digits.
    void zeroFlagIsNoKey()
    {
        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(Material(0, 9, 400), 1, {0})), 0);
        QVERIFY(IsHex(Calc("probe"), 32));
    }

    // The header chain breaks after the state, flag and tag were gathered: -1, but the new
    // material signs from then on.
    void brokenChainStillReplacesKey()
    {
        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(Material(1, 1, 400), 1, {0})), 0);
        std::vector<uint8_t> material = Material(0x0A0B0C0D, 0xEE, 400);
        std::size_t p = 0;
        // Each offset names a header byte and the next offset starts right after it, hence the +
        // 1. After kTagAt + 5 steps the tag and four more bytes have been passed, and p is at the
        // offset that gets broken.
        for (int step = 0; step < SigLayout::kTagAt + 5; ++step)
            p = LittleEndian::Read32(material.data() + p) + 1;
        material[p] = material[p + 1] = material[p + 2] = material[p + 3] = 0xFF;

        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(material, 1, {0})), -1);
        // Load fails here just as sig_init does, yet this key can still sign, which gives the
        // value to expect from the library.
        SigningKey checker;
        QVERIFY(!checker.Load(material.data(), material.size()));
        const SigningKey::Signature expected = checker.Sign("probe", 5);
        const QByteArray signature = Calc("probe");
        QCOMPARE(signature, Hex(expected));
        QCOMPARE(signature.mid(32), QByteArray("ee0d0c0b0a"));
    }

    void unusableArgumentsRefused()
    {
        // With a working key in place, a result of 0 can come only from the arguments. Null data
        // is refused with a length of 3 but accepted with 0, where it is signed as empty input.
        QCOMPARE(Init(KeyBlobBuilder::MakeBlob(Material(1, 1, 400), 1, {0})), 0);
        char out[2048] = {};
        QCOMPARE(sig_calc("abc", -1, out), 0);
        QCOMPARE(sig_calc(nullptr, 3, out), 0);
        QCOMPARE(sig_calc("abc", 3, nullptr), 0);
        QCOMPARE(out[0], '\0');
        QCOMPARE(sig_calc(nullptr, 0, out), 42);
        QCOMPARE(sig_init(nullptr, 16), -1);
    }
};

VYN_TEST_MAIN(TestSigVyn)
#include "tst_sigvyn.moc"
