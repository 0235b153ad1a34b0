/*
 * Drives StringEncrypt, the client side of the codec, against EcService, which plays the service
 * with the matching private key. A test encodes with the binding, lets the service decode, has the
 * service encode a reply from what it learned (a Client for bodies, a Message for messages) and
 * decodes that with the binding. Most tests share one binding, while those that need another
 * configuration build their own. Message keys depend on the time in seconds, so tests that care
 * about the key replace the clock, and cleanup() clears it after each one.
 */
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "platform/ecVyn/EcService.h"
#include "testing/keys/TestCodecKeys.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {
// The pattern needs at least one character, so an empty text fails as well.
bool IsUrlSafe(const QByteArray &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(QString::fromLatin1(text)).hasMatch();
}

// Flipping the lowest bit guarantees a different byte. The array is taken by value, so the
// caller's data stays whole for the next position; the index must lie within it.
QByteArray Changed(QByteArray data, int at)
{
    data[at] = char(data[at] ^ 0x01);
    return data;
}

// One request/reply exchange of the body codec, both sides checked.
bool BodyExchange(StringEncrypt *binding,
                  const EcService &service,
                  const QByteArray &request,
                  const QByteArray &reply)
{
    QByteArray out;
    QByteArray extra;
    QByteArray plain;
    QByteArray decoded;
    EcService::Client client;
    // The order matters: DecodeBody fills the client that EncodeReply then needs, and && stops the
    // chain at the first failure.
    return binding->Encode(request, out, extra) == 0
           && service.DecodeBody(extra, out, &plain, &client) && plain == request
           && binding->Decode(service.EncodeReply(client, reply), decoded) == 0 && decoded == reply;
}

// One exchange of the message codec; the reply must decode with its own key.
bool MessageExchange(StringEncrypt *binding,
                     const EcService &service,
                     const QByteArray &request,
                     const QByteArray &reply)
{
    QByteArray data;
    QString key;
    QByteArray plain;
    QByteArray decoded;
    EcService::Message message;
    // DecodeMessage must come first, as it fills the message whose key is compared and which the
    // reply is encoded for.
    return binding->MEncode(request, data, key) == 0
           && service.DecodeMessage(data, &plain, &message) && plain == request
           && message.key == key.toLatin1()
           && binding->MDecode(service.EncodeMessageReply(message, reply), decoded, key) == 0
           && decoded == reply;
}
} // namespace

class TestStringEncrypt : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase() and shared by the tests, also across threads;
    // cleanupTestCase() deletes it.
    StringEncrypt *m_binding = nullptr;
    EcService m_service{TestCodecKeys::kServicePrivateKey};

private slots:
    void initTestCase()
    {
        m_binding = new StringEncrypt(StringEncryptConfig());
        m_binding->Init();
        QVERIFY(m_service.IsValid());
    }

    void cleanupTestCase() { delete m_binding; }

    // Runs after every test function and data row, even when a failed check left it early, so a
    // replaced clock does not reach the next one.
    void cleanup() { Clock::SetSourceForTest({}); }

    void bodyRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("form body") << QByteArray("cid=0&offset=0&limit=100");
        // The length is given because the constructor would otherwise stop at the first zero byte
        // and yield an empty array.
        QTest::newRow("binary with zero bytes") << QByteArray("\x00\x01\xff\x00", 4);
        QTest::newRow("empty, as a GET without query") << QByteArray();
    }

    void bodyRoundTrip()
    {
        QFETCH(QByteArray, request);
        // Filled beforehand so that the empty row proves Encode replaces the old content: the size
        // must become 0.
        QByteArray out("untouched");
        QByteArray extra;
        QCOMPARE(m_binding->Encode(request, out, extra), 0);
        // Encoding keeps the length: the 24 bytes of the form body give 24 bytes out.
        QCOMPARE(out.size(), request.size());
        if (!request.isEmpty())
            QVERIFY(out != request);
        QVERIFY2(IsUrlSafe(extra), extra.constData());

        QByteArray plain;
        EcService::Client client;
        QVERIFY(m_service.DecodeBody(extra, out, &plain, &client));
        QCOMPARE(plain, request);
        // CheckQuery gets the plain request, not the encoded one, so the same extra text must
        // vouch for both forms.
        QVERIFY(m_service.CheckQuery(extra, request, &client));

        // Hex keeps the reply readable text for binary rows too: 00 01 ff 00 becomes "0001ff00".
        const QByteArray reply = R"({"state":true,"data":[)" + request.toHex() + "]}";
        QByteArray decoded;
        QCOMPARE(m_binding->Decode(m_service.EncodeReply(client, reply), decoded), 0);
        QCOMPARE(decoded, reply);
    }

    void changedByteFails()
    {
        const QByteArray request("user_id=1&file_id=99");
        QByteArray out;
        QByteArray extra;
        QCOMPARE(m_binding->Encode(request, out, extra), 0);
        QByteArray plain;
        EcService::Client client;
        for (int at = 0; at < out.size(); ++at)
            QVERIFY2(!m_service.DecodeBody(extra, Changed(out, at), &plain, &client),
                     qPrintable(QString::number(at)));
        for (int at = 0; at < request.size(); ++at)
            QVERIFY(!m_service.CheckQuery(extra, Changed(request, at), &client));
        for (int at = 0; at < extra.size(); ++at) {
            QByteArray changed = extra;
            // The extra text is URL-safe, so a letter replaces a letter: "A" becomes "B" and
            // anything else becomes "A". The failure then cannot come from a character outside the
            // alphabet.
            changed[at] = changed[at] == 'A' ? 'B' : 'A';
            QVERIFY(!m_service.DecodeBody(changed, out, &plain, &client));
        }

        // The client was handed to all the failing calls above, so a good decode fills it again
        // before the reply is made.
        QVERIFY(m_service.DecodeBody(extra, out, &plain, &client));
        const QByteArray reply = m_service.EncodeReply(client, "{\"state\":true}");
        for (int at = 0; at < reply.size(); ++at) {
            QByteArray decoded("untouched");
            QVERIFY(m_binding->Decode(Changed(reply, at), decoded) != 0);
            // A failed Decode must leave the caller's output as it was, not partly written.
            QCOMPARE(decoded, QByteArray("untouched"));
        }
    }

    void replyForAnotherProcessFails()
    {
        // Any valid key stands in for another process's key.
        const EcService other(QByteArray(64, '7'));
        EcService::Client stranger;
        // PublicKeyHex() gives text, while the client holds raw bytes. The reply is made for this
        // key, so the shared binding must not open it.
        stranger.publicKey = QByteArray::fromHex(other.PublicKeyHex());
        QByteArray decoded;
        QVERIFY(m_binding->Decode(m_service.EncodeReply(stranger, "{}"), decoded) != 0);
    }

    void twoThreadsEncodeAtOnce()
    {
        std::atomic<int> failures{0};
        // Requests grow from 32 to 131 bytes. Failures are counted because a QVERIFY in here would
        // only return from the lambda; the test's own thread checks the sum after both joins.
        auto run = [&](char fill) {
            for (int i = 0; i < 100; ++i) {
                const QByteArray request(32 + i, fill);
                if (!BodyExchange(m_binding, m_service, request, request + "-reply"))
                    ++failures;
            }
        };
        std::thread first(run, 'a');
        std::thread second(run, 'b');
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
    }

    void messageReplyNeedsItsOwnKey()
    {
        // Two different seconds, 1000 and 2000, give the two messages different keys.
        Clock::SetSourceForTest([] { return qint64(1000) * 1000; });
        QByteArray dataA;
        QString keyA;
        QCOMPARE(m_binding->MEncode(R"({"pickcode":"a"})", dataA, keyA), 0);
        Clock::SetSourceForTest([] { return qint64(2000) * 1000; });
        QByteArray dataB;
        QString keyB;
        QCOMPARE(m_binding->MEncode(R"({"pickcode":"b"})", dataB, keyB), 0);
        QVERIFY(keyA != keyB);

        QByteArray plain;
        EcService::Message messageA;
        QVERIFY(m_service.DecodeMessage(dataA, &plain, &messageA));
        QCOMPARE(plain, QByteArray(R"({"pickcode":"a"})"));
        const QByteArray replyA = m_service.EncodeMessageReply(messageA, "address A");
        QByteArray decoded("untouched");
        // The wrong key is tried first, so the untouched output can be checked before the right
        // key fills it.
        QVERIFY(m_binding->MDecode(replyA, decoded, keyB) != 0);
        QCOMPARE(decoded, QByteArray("untouched"));
        QCOMPARE(m_binding->MDecode(replyA, decoded, keyA), 0);
        QCOMPARE(decoded, QByteArray("address A"));
    }

    void messageSecondKey_data()
    {
        QTest::addColumn<QByteArray>("secondKey");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a caller's second key") << QByteArray("0f3a6c9e2b5d8f1a") << true;
        QTest::newRow("none") << QByteArray() << true;
        // One byte holds at most 255, so 256 is the first length that does not fit.
        QTest::newRow("longer than a length byte") << QByteArray(256, 'k') << false;
    }

    // The service reads the second key beside the message key; the reply
    // still opens with the message key alone.
    void messageSecondKey()
    {
        QFETCH(QByteArray, secondKey);
        QFETCH(bool, accepted);
        QByteArray data;
        const int result = m_binding->MEncodeWithKeys("{}", data, "Tk4Plq9ZxW2mNc7R", secondKey);
        QCOMPARE(result == 0, accepted);
        // A refused row ends here, as there is no message to decode.
        if (!accepted)
            return;
        QByteArray plain;
        EcService::Message message;
        QVERIFY(m_service.DecodeMessage(data, &plain, &message));
        QCOMPARE(plain, QByteArray("{}"));
        QCOMPARE(message.key, QByteArray("Tk4Plq9ZxW2mNc7R"));
        QCOMPARE(message.secondKey, secondKey);
        QByteArray decoded;
        QCOMPARE(m_binding->MDecode(
                     m_service.EncodeMessageReply(message, "reply"), decoded, "Tk4Plq9ZxW2mNc7R"),
                 0);
        QCOMPARE(decoded, QByteArray("reply"));
    }

    void messageWithoutSecondKeyReportsNone()
    {
        QByteArray data;
        QString key;
        QCOMPARE(m_binding->MEncode("{}", data, key), 0);
        QByteArray plain;
        EcService::Message message;
        QVERIFY(m_service.DecodeMessage(data, &plain, &message));
        QVERIFY(message.secondKey.isEmpty());
    }

    void concurrentMessageExchanges()
    {
        // Every key request sees a new second, so each exchange has its own key.
        auto seconds = std::make_shared<std::atomic<qint64>>(5000);
        // The counter is shared by value because the clock keeps this function until cleanup(),
        // after the test's locals are gone. fetch_add gives each call its own second, also across
        // threads: 5000, then 5001.
        Clock::SetSourceForTest([seconds] { return seconds->fetch_add(1) * 1000; });
        std::atomic<int> failures{0};
        auto run = [&](const QByteArray &name) {
            for (int i = 0; i < 50; ++i) {
                const QByteArray request = name + QByteArray::number(i);
                if (!MessageExchange(m_binding, m_service, request, "reply to " + request))
                    ++failures;
            }
        };
        std::thread first(run, QByteArray("first"));
        std::thread second(run, QByteArray("second"));
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
    }

    void messageKey_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QByteArray>("hashed");
        QTest::newRow("default seed")
            << QString::fromLatin1(StringEncryptConfig::kDefaultMessageKeySeed)
            << QByteArray("&*$$^&~1700000000KWQZ*&^~");
        // The later %d stays as written: "a%db%d" at 1700000000 is hashed as "a1700000000b%d".
        QTest::newRow("only the first %d takes the time")
            << QStringLiteral("a%db%d") << QByteArray("a1700000000b%d");
        // The seed must not act as a printf format, where %s and %n would read arguments that are
        // not there.
        QTest::newRow("other conversions stay text")
            << QStringLiteral("%s%n") << QByteArray("%s%n");
    }

    void messageKey()
    {
        QFETCH(QString, seed);
        QFETCH(QByteArray, hashed);
        StringEncryptConfig config;
        config.messageKeySeed = seed;
        StringEncrypt binding(config);
        binding.Init();
        // The clock counts milliseconds; the extra 999 must be cut off, not rounded up to
        // 1700000001.
        Clock::SetSourceForTest([] { return qint64(1700000000) * 1000 + 999; });
        QByteArray first;
        QByteArray second;
        QString firstKey;
        QString secondKey;
        // Two messages within the same second share one key.
        QCOMPARE(binding.MEncode("{}", first, firstKey), 0);
        QCOMPARE(binding.MEncode("{}", second, secondKey), 0);
        QCOMPARE(firstKey, secondKey);
        // The key is the MD5 of the filled-in seed as 32 lower-case hex digits.
        QCOMPARE(firstKey.toLatin1(),
                 QCryptographicHash::hash(hashed, QCryptographicHash::Md5).toHex());
    }

    void uploadToken()
    {
        // This is 21474836487, beyond 32 bits; a size cut to its low half would come back as 7.
        const qint64 size = (qint64(5) << 32) + 7;
        QByteArray token;
        // The 4 and 6 are the lengths of "sha1" and "keyval".
        QCOMPARE(m_binding->GetToken(42, 1700000000, size, "sha1", 4, "keyval", 6, "1.0.0", token),
                 0);
        QVERIFY(IsUrlSafe(token));
        EcService::UploadToken fields;
        QVERIFY(m_service.OpenUploadToken(token, &fields));
        QCOMPARE(fields.userId, 42u);
        QCOMPARE(fields.fileSize, quint64(size));
        QCOMPARE(fields.fileId, QByteArray("sha1"));
        QCOMPARE(fields.sign, QByteArray("keyval"));
        QCOMPARE(fields.data, QByteArray("1.0.0"));
        QVERIFY(m_service.CheckUploadToken(token, fields));
        // The check covers the size: a difference of one byte must make the unchanged token fail.
        fields.fileSize += 1;
        QVERIFY(!m_service.CheckUploadToken(token, fields));
    }

    void emptyMessageFails()
    {
        QByteArray out("untouched");
        QString key;
        // An empty message gives a positive code, unlike the -1 of a missing library, whereas
        // Encode accepts an empty body.
        QVERIFY(m_binding->MEncode(QByteArray(), out, key) > 0);
        QCOMPARE(out, QByteArray("untouched"));
        QVERIFY(key.isEmpty());
    }

    void missingLibrary()
    {
        QTemporaryDir logs;
        QTemporaryDir empty;
        LoggerConfig logConfig;
        const QString folder = logs.path() + QStringLiteral("/");
        // The path is captured by value because the logger is a singleton and may still hold this
        // function after the test returns.
        logConfig.folder = [folder] {
            return folder;
        };
        logConfig.level = [] {
            return 1;
        };
        // The logger is set up before the binding's Init(), so that the load failure reaches this
        // log.
        Logger::GetInstance()->Configure(logConfig);
        Logger::GetInstance()->Init();

        StringEncryptConfig config;
        config.libraryFolder = empty.path();
        StringEncrypt binding(config);
        binding.Init();
        QByteArray out("out");
        QByteArray extra("extra");
        QString key = QStringLiteral("key");
        QCOMPARE(binding.Encode("body", out, extra), -1);
        // An empty body succeeds with a loaded library, so this shows that the missing library is
        // still reported for it.
        QCOMPARE(binding.Encode(QByteArray(), out, extra), -1);
        QCOMPARE(binding.Decode("body", out), -1);
        QCOMPARE(binding.MEncode("body", out, key), -1);
        QCOMPARE(binding.MDecode("body", out, key), -1);
        QCOMPARE(binding.GetToken(1, 2, 3, "id", 2, "s", 1, "v", out), -1);
        QCOMPARE(out, QByteArray("out"));
        QCOMPARE(extra, QByteArray("extra"));
        QCOMPARE(key, QStringLiteral("key"));

        QFile file(Logger::GetInstance()->FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromLatin1(file.readAll());
        // Each line must appear exactly once, although Encode is called twice after the failed
        // load.
        for (const char *line : {"load lib ecVyn failed!",
                                 "init mVyn failed!",
                                 "init ecVyn failed!",
                                 "decode failed!"})
            QVERIFY2(log.count(QLatin1String(line)) == 1, line);
        logConfig.level = [] {
            return 0;
        };
        Logger::GetInstance()->Configure(logConfig);
        Logger::GetInstance()->Init();
    }
};

VYN_TEST_MAIN(TestStringEncrypt)
#include "tst_stringencrypt.moc"
