/*
 * Checks the message protocol without a network: the bytes of outgoing frames, the decoding of
 * replies, the cutting of a stream into frames, and the numbers in a message id. The encoders work
 * through a codec binding that can be swapped: a stub with readable output for exact bytes, a bare
 * one that lacks the message functions, and the real library when none is set. What the real
 * library seals is opened by an EcService holding the test's private key. initTestCase() must
 * learn the process's client key first, because the replies in responses_data() are sealed for it.
 */
#include "common/StringEncrypt.h"
#include "msgclient/FrameReader.h"
#include "msgclient/MessageId.h"
#include "msgclient/MsgCodec.h"
#include "platform/ecVyn/EcService.h"
#include "testing/fakemsgserver/FakeMsgWire.h"
#include "testing/keys/TestCodecKeys.h"
#include "testing/support/TestMain.h"

#include <QLibrary>

using namespace support;

namespace {
// The caller owns the result; cleanupTestCase() deletes the two made here. Each binding loads the
// library from its own folder, so stub, bare and real one exist side by side.
StringEncrypt *Binding(const char *folder)
{
    StringEncryptConfig config;
    config.libraryFolder = QString::fromLatin1(folder);
    auto *binding = new StringEncrypt(config);
    binding->Init();
    return binding;
}

// Lowest byte first: 10001 is 0x2711 and becomes 11 27 00 00.
QByteArray Le32(quint32 value)
{
    QByteArray bytes;
    AppendLe32(&bytes, value);
    return bytes;
}

// 16 bytes: magic, sequence, one byte for compression, three zero bytes, and the body length. The
// length is signed so that tests can pass a bad one: -5 goes out as FB FF FF FF.
QByteArray ResponseHead(const char *magic, quint32 sequence, bool compressed, int length)
{
    return QByteArray(magic) + Le32(sequence) + QByteArray(1, char(compressed ? 1 : 0))
           + QByteArray(3, '\0') + Le32(quint32(length));
}

// A whole notice of 12 bytes. The last four are set to FF so that a decoder which reads them into
// the id gives a visibly wrong number.
QByteArray Notice(quint32 id)
{
    return QByteArray("LOOS") + Le32(id) + QByteArray(4, char(0xFF));
}

// What rsp_decode() makes of a notice with id 1. The id appears in it as text, not as a number.
const QByteArray kNoticeOne = R"({"data":{"notice_id":"1","t":580001},"mt":50332160})";
} // namespace

class TestMsgCodec : public QObject
{
    Q_OBJECT

private:
    StringEncrypt *m_stub = nullptr;
    StringEncrypt *m_bare = nullptr;
    EcService m_service{TestCodecKeys::kServicePrivateKey};
    // Filled by initTestCase() and then used to seal replies that this process can open. The tests
    // that decode logins and queries use a local one, so this stays as it is.
    EcService::Client m_client;

    // Opens the same library file as m_stub, so the loader hands back the module already in memory
    // and the length set here is the one the binding's calls see. The module stays loaded when the
    // QLibrary goes, as its destructor does not unload.
    void SetStubTokenLength(int length)
    {
        QLibrary library(QStringLiteral(STUB_MESSAGE_DIR "/ecVyn"));
        auto set = reinterpret_cast<void (*)(int)>(library.resolve("stub_set_token_length"));
        QVERIFY(set);
        set(length);
    }

private slots:
    void initTestCase()
    {
        m_stub = Binding(STUB_MESSAGE_DIR);
        m_bare = Binding(STUB_BARE_DIR);
        // The real library's key for this process, as the server learns it from a request.
        QByteArray sealed;
        // Any sealed text would do: the point is that opening it tells the service the key this
        // process uses.
        QCOMPARE(StringEncrypt::GetInstance()->EncodeData("probe", sealed), 0);
        QByteArray plain;
        QVERIFY(m_service.DecodeFrame(sealed, &plain, &m_client));
        QCOMPARE(plain, QByteArray("probe"));
    }

    // Runs after each test function and data row, a failed one too, so a stub binding or an odd
    // token length does not reach the next. It also means that the codec no longer points at
    // m_stub when cleanupTestCase() deletes it.
    void cleanup()
    {
        SetCodecBindingForTest(nullptr);
        SetStubTokenLength(kLoginTokenSize);
    }

    void cleanupTestCase()
    {
        delete m_stub;
        delete m_bare;
    }

    void requestHeads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected");
        // Repeats the stub's rule for tokens. 10001 % 26 is 17, so the token starts with "R"; this
        // shows that the head's user id is handed to the library.
        QByteArray token;
        for (int i = 0; i < kLoginTokenSize; ++i)
            token.append(char('A' + (i + 10001) % 26));
        // The command comes first in the enciphered part, four zero bytes for a login. With the 12
        // characters of text that is 16 bytes, and the stub's "E:" makes 18, the length the head
        // must give: it counts the enciphered body, not the plain one.
        const QByteArray loginPayload = QByteArray(4, '\0') + "cookie=a%3Bb";
        QTest::newRow("heartbeat") << "heart" << QByteArray("GOOS");
        QTest::newRow("login") << "first"
                               << QByteArray("HOOS")
                                      + QByteArray::fromHex("0100"
                                                            "05"
                                                            "00")
                                      + Le32(0x11223344) + Le32(0x55667788) + Le32(10001) + Le32(0)
                                      + token + Le32(0) + Le32(quint32(loginPayload.size() + 2))
                                      + "E:" + loginPayload;
        // The query command 0x01001002, lowest byte first. Together with the text that is 14
        // bytes, so the head gives 16.
        const QByteArray queryPayload = QByteArray::fromHex("02100001") + R"({"id":"0"})";
        QTest::newRow("query") << "normal"
                               << QByteArray("IOOS") + Le32(3) + Le32(0)
                                      + Le32(quint32(queryPayload.size() + 2))
                                      + "E:" + queryPayload;
    }

    void requestHeads()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        SetCodecBindingForTest(m_stub);
        QByteArray out;
        if (kind == QLatin1String("heart")) {
            QCOMPARE(heart_req_encode(out), 0);
        } else if (kind == QLatin1String("first")) {
            QCOMPARE(first_req_encode(5,
                                      0x11223344,
                                      0x55667788,
                                      10001,
                                      0,
                                      kCommandLogin,
                                      QStringLiteral("cookie=a%3Bb"),
                                      out),
                     0);
        } else {
            QCOMPARE(normal_req_encode(3, kCommandQuery, QStringLiteral(R"({"id":"0"})"), out), 0);
        }
        // Compared as hex so that a failure shows the differing bytes legibly.
        QCOMPARE(out.toHex(), expected.toHex());
    }

    // The head has room for a token of exactly kLoginTokenSize bytes, so one byte less is refused
    // just like one more.
    void loginToken_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("result");
        QTest::newRow("47 bytes refused") << 47 << -1;
        QTest::newRow("48 bytes taken") << 48 << 0;
        QTest::newRow("49 bytes refused") << 49 << -1;
    }

    void loginToken()
    {
        QFETCH(int, length);
        QFETCH(int, result);
        SetStubTokenLength(length);
        SetCodecBindingForTest(m_stub);
        // Filled beforehand to show that a refused login leaves the caller's buffer alone. An
        // accepted one replaces it: the head, then 4 bytes of command, 1 of text and the 2 of the
        // stub's prefix.
        QByteArray out("untouched");
        QCOMPARE(first_req_encode(5, 1, 2, 3, 0, kCommandLogin, QStringLiteral("x"), out), result);
        if (result != 0)
            QCOMPARE(out, QByteArray("untouched"));
        else
            QCOMPARE(out.size(), kFirstHeadSize + 4 + 1 + 2);
    }

    // With a library that lacks the message functions each call has to fail with a code instead of
    // jumping through a null pointer. EncodeLen() answers 511, a positive number, so its result
    // cannot be tested for failure by sign; the others give -1 and leave the output alone.
    void missingFunctions()
    {
        QByteArray out("untouched");
        char token[128] = {};
        int tokenLength = 128;
        QCOMPARE(m_bare->EncodeLen("abc"), 511);
        QCOMPARE(m_bare->EncodeData("abc", out), -1);
        QCOMPARE(m_bare->MsgEncode(1, "abc", out, token, tokenLength), -1);
        QCOMPARE(m_bare->Decode("abc", out), -1);
        QCOMPARE(out, QByteArray("untouched"));

        // The same lack seen through the codec's functions, which must pass the failure on and not
        // hand out half a frame.
        SetCodecBindingForTest(m_bare);
        QCOMPARE(first_req_encode(5, 1, 2, 3, 0, kCommandLogin, QStringLiteral("x"), out), -1);
        QCOMPARE(normal_req_encode(1, kCommandQuery, QStringLiteral("x"), out), -1);
        QCOMPARE(rsp_body_decode(0, QByteArray(20, 'z'), out), -1);
        QCOMPARE(out, QByteArray("untouched"));
        // An eight-byte body is a notice, so it needs none of the library.
        const QByteArray eight = QByteArray::fromHex("01000000FFFFFFFF");
        QCOMPARE(rsp_decode(ResponseHead("JOOS", 4, false, 8), eight, out), 0);
        QCOMPARE(out, kNoticeOne);
    }

    // No binding is set, so the real library does the work and the server's side has to be able to
    // open the result.
    void loginAndQueryOpenAtTheServer()
    {
        QByteArray login;
        QCOMPARE(
            first_req_encode(5, 7, 8, 10001, 0, kCommandLogin, QStringLiteral("cookie=c"), login),
            0);
        // The length is the last field of the 80-byte head. The token lies before it, at bytes 24
        // to 71, after the magic and five fields of four bytes each.
        QCOMPARE(FakeMsgWire::Le32(login, 76), quint32(login.size() - kFirstHeadSize));
        QByteArray plain;
        EcService::Client client;
        QVERIFY(m_service.DecodeLoginFrame(
            10001, login.mid(24, kLoginTokenSize), login.mid(kFirstHeadSize), &plain, &client));
        QCOMPARE(plain, QByteArray(4, '\0') + "cookie=c");
        // The token binds the body to the user id of the head.
        QVERIFY(!m_service.DecodeLoginFrame(
            10002, login.mid(24, kLoginTokenSize), login.mid(kFirstHeadSize), &plain, &client));

        QByteArray query;
        QCOMPARE(normal_req_encode(9, kCommandQuery, QStringLiteral("{}"), query), 0);
        QCOMPARE(FakeMsgWire::Le32(query, 4), 9u);
        QVERIFY(m_service.DecodeFrame(query.mid(kNormalHeadSize), &plain, &client));
        QCOMPARE(plain, QByteArray::fromHex("02100001") + "{}");
    }

    // The out column tells how far decoding got. Failures found before inflating leave the
    // caller's text as it was, while a body that cannot be inflated leaves it empty.
    void responses_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("out");
        const QByteArray untouched("untouched");
        const QByteArray text = R"({"code":0,"data":{"list":[]}})";
        const QByteArray sealed = m_service.EncodeReply(m_client, text);
        QTest::newRow("response") << ResponseHead("JOOS", 7, false, sealed.size()) << sealed << 0
                                  << text;
        // Accepted by the decoder but not by FrameReader, where the same magic is a fault; see the
        // reader's rows.
        QTest::newRow("KOOS taken as a response")
            << ResponseHead("KOOS", 7, false, sealed.size()) << sealed << 0 << text;
        // 7877 pieces of 13 bytes, 102401 in all. The check below makes sure the body really
        // shrinks to less than a hundredth, as otherwise the row would not force the output room
        // to grow.
        QByteArray large;
        for (int i = 0; large.size() < 100 * 1024; ++i)
            large += "{\"t\":599999},";
        const QByteArray packed
            = FakeMsgWire::Response(m_service, m_client, 1, large, true).mid(MSG_HEAD::kSize);
        QVERIFY(large.size() > 100 * packed.size());
        QTest::newRow("100:1 compressed body inflates past the first room")
            << ResponseHead("JOOS", 1, true, packed.size()) << packed << 0 << large;
        // LZ4 cannot pack much more than 255 to 1, and a run of zeros comes near that. The row
        // covers the largest growth that a decoder has to make room for.
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        const QByteArray densest
            = FakeMsgWire::Response(m_service, m_client, 1, zeros, true).mid(MSG_HEAD::kSize);
        QVERIFY(zeros.size() > 250 * densest.size());
        QTest::newRow("the densest LZ4 body inflates whole")
            << ResponseHead("JOOS", 1, true, densest.size()) << densest << 0 << zeros;
        // Sealed properly, so deciphering succeeds and the inflating fails. Read as an LZ4 block,
        // F0 F0 announces 15 + 240 = 255 literal bytes, but 38 are left.
        const QByteArray notLz4 = m_service.EncodeReply(m_client, QByteArray(40, char(0xF0)));
        QTest::newRow("damaged LZ4 clears out")
            << ResponseHead("JOOS", 1, true, notLz4.size()) << notLz4 << -1 << QByteArray();
        // A body of eight bytes is taken as a notice even under a response head. The id is read
        // from the first four bytes, so the FF in the others must not change the text.
        QTest::newRow("8-byte body is a notice, upper half unread")
            << ResponseHead("JOOS", 2, false, 8) << QByteArray::fromHex("01000000FFFFFFFF") << 0
            << kNoticeOne;
        // The head's length has to agree with the body handed over; a short body is refused before
        // any deciphering.
        QTest::newRow("length 100 with 99 bytes")
            << ResponseHead("JOOS", 1, false, 100) << QByteArray(99, 'x') << -1 << untouched;
        QTest::newRow("wrong magic")
            << ResponseHead("GOOS", 1, false, sealed.size()) << sealed << -1 << untouched;
        QTest::newRow("undecipherable body")
            << ResponseHead("JOOS", 1, false, 20) << QByteArray(20, 'x') << -1 << untouched;
        QTest::newRow("head of 12 bytes") << QByteArray(12, 'J') << sealed << -1 << untouched;
        QTest::newRow("notice") << QByteArray("LOOS") << Notice(1).mid(4) << 0 << kNoticeOne;
        QTest::newRow("notice of 7 bytes")
            << QByteArray("LOOS") << QByteArray(7, '\1') << -1 << untouched;
        QTest::newRow("notice of 9 bytes")
            << QByteArray("LOOS") << QByteArray(9, '\1') << -1 << untouched;
        // Eight bytes would be a valid notice body, so it is the magic alone that gets this
        // refused.
        QTest::newRow("four bytes that are no notice")
            << QByteArray("GOOS") << QByteArray(8, '\1') << -1 << untouched;
    }

    void responses()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(QByteArray, out);
        // A marker that tells a buffer left alone from one that was cleared.
        QByteArray decoded("untouched");
        QCOMPARE(rsp_decode(head, body, decoded), result);
        QCOMPARE(decoded, out);
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QList<quint32>>("magics");
        QTest::addColumn<int>("fault");
        const QByteArray response = ResponseHead("JOOS", 1, false, 5) + "hello";
        const QList<quint32> three{MAGIC_HEART, MAGIC_NOTICE, MAGIC_RSP};
        QTest::newRow("three frames in 1-byte writes")
            << QByteArray("GOOS") + Notice(3) + response << 1 << three << int(FrameReader::None);
        QTest::newRow("three frames in one write")
            << QByteArray("GOOS") + Notice(3) + response << 0 << three << int(FrameReader::None);
        // The 16-byte head and two of the five body bytes: no frame yet, but no fault either.
        QTest::newRow("half a response waits")
            << response.left(18) << 0 << QList<quint32>() << int(FrameReader::None);
        QTest::newRow("KOOS starts no frame") << ResponseHead("KOOS", 1, false, 5) + "hello" << 0
                                              << QList<quint32>() << int(FrameReader::BadMagic);
        // The frame before the garbage is still delivered. The good one after it is not, since the
        // reader cannot tell where a frame starts once it has lost its place.
        QTest::newRow("garbage after a frame")
            << QByteArray("GOOSXXXXGOOS") << 0 << QList<quint32>{MAGIC_HEART}
            << int(FrameReader::BadMagic);
        // A length has to lie between 1 and kMaxBodyLength. The three rows from here on try 0, a
        // negative one and one beyond the upper end, and the head is enough to refuse them.
        QTest::newRow("length 0") << ResponseHead("JOOS", 1, false, 0) << 0 << QList<quint32>()
                                  << int(FrameReader::BadLength);
        QTest::newRow("negative length") << ResponseHead("JOOS", 1, false, -5) << 0
                                         << QList<quint32>() << int(FrameReader::BadLength);
        QTest::newRow("length beyond 16 MiB")
            << ResponseHead("JOOS", 1, false, kMaxBodyLength + 1) << 0 << QList<quint32>()
            << int(FrameReader::BadLength);
    }

    void reader()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, chunk);
        QFETCH(QList<quint32>, magics);
        QFETCH(int, fault);
        FrameReader reader;
        QList<quint32> seen;
        // A chunk of 0 means the whole stream at once.
        const int step = chunk > 0 ? chunk : stream.size();
        for (int at = 0; at < stream.size(); at += step) {
            reader.Append(stream.mid(at, step));
            FrameReader::Frame frame;
            // Next() has to be called until it stops giving frames, because one Append() can
            // complete several. With 1-byte writes most calls find nothing ready, which must not
            // count as a fault.
            while (reader.Next(&frame) == FrameReader::Ready) {
                seen.append(frame.magic);
                if (frame.magic == MAGIC_RSP)
                    QCOMPARE(frame.body, QByteArray("hello"));
            }
        }
        QCOMPARE(seen, magics);
        QCOMPARE(int(reader.GetFault()), fault);
        // Clear() has to drop the fault along with the leftover bytes, or the reader would stay
        // useless after a reconnect.
        reader.Clear();
        reader.Append("GOOS");
        FrameReader::Frame frame;
        QCOMPARE(reader.Next(&frame), FrameReader::Ready);
    }

    void messageId_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<quint32>("device");
        QTest::addColumn<quint32>("random");
        QTest::addColumn<quint64>("id");
        // A multiple of 1024, so the low ten bits of a time are the same whether counted from here
        // or from zero.
        const qint64 epoch = qint64(1479234375) * 1024;
        QTest::newRow("at the epoch") << epoch << 0u << 0u << quint64(0);
        // The milliseconds since the epoch start at bit 22, the device number at bit 12 and the
        // random part at bit 0: 4194304 + 20480 + 7 = 4214791.
        QTest::newRow("one ms later, device and random in the low bits")
            << epoch + 1 << 5u << 7u << ((quint64(1) << 22) | (5u << 12) | 7u);
        // One unit of 1024 ms too early makes the upper half -1, which wraps to FFFFFFFF. The low
        // ten bits of the time are zero, so the lower half is 0.
        QTest::newRow("before the epoch wraps the upper half")
            << epoch - 1024 << 0u << 0u
            << (quint64(0xFFFFFFFF) << 32 | quint32((epoch - 1024) << 22));
    }

    void messageId()
    {
        QFETCH(qint64, ms);
        QFETCH(quint32, device);
        QFETCH(quint32, random);
        QFETCH(quint64, id);
        QCOMPARE(MessageId::Make(ms, device, random), id);
    }

    void deviceNumber_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<quint32>("number");
        // The colons are dropped and the rest is read as binary: 101010101011 is 2731.
        QTest::newRow("read in base 2") << "10:10:10:10:10:11" << 2731u;
        // A usual hardware address has digits other than 0 and 1, so the reading fails as a whole
        // and gives 0 rather than the part before the first bad digit.
        QTest::newRow("other digits give 0") << "00:1A:2B:3C:4D:5E" << 0u;
        QTest::newRow("no address") << "" << 0u;
    }

    void deviceNumber()
    {
        QFETCH(QString, address);
        QFETCH(quint32, number);
        QCOMPARE(MessageId::DeviceNumber(address), number);
    }
};

VYN_TEST_MAIN(TestMsgCodec)
#include "tst_msgcodec.moc"
