/*
 * Seals requests with the ecVyn library and opens them with EcService, which holds the matching
 * test private key, then takes a reply back the other way. Login frames, tokens, short buffers and
 * key changes are tried as well. The key set by ecVyn_configure belongs to the whole library and
 * not to a test object, so ecVyn_init runs once before the tests and cleanup puts the default key
 * back after each one.
 */
#include "platform/ecVyn/EcService.h"
#include "platform/ecVyn/ecVyn.h"
#include "testing/keys/TestCodecKeys.h"
#include "testing/support/TestMain.h"

namespace {
QByteArray FrameBody(const QByteArray &plain)
{
    // The length goes in as the buffer's capacity and comes back as the bytes written, so the
    // result is cut to it. A failed call gives an empty array, which callers can test for.
    QByteArray out(ecVyn_encode_len(plain.size()) + 512, '\0');
    int length = out.size();
    if (ecVyn_encode_data(plain.constData(), plain.size(), out.data(), &length) != ECVYN_OK)
        return QByteArray();
    return out.left(length);
}
} // namespace

// The library's exports that the main client does not call, and its service key.
class TestEcVyn : public QObject
{
    Q_OBJECT

private:
    EcService m_service{TestCodecKeys::kServicePrivateKey};

private slots:
    void initTestCase() { QCOMPARE(ecVyn_init(), ECVYN_OK); }

    void cleanup() { QCOMPARE(ecVyn_configure(ECVYN_DEFAULT_SERVICE_KEY), ECVYN_OK); }

    void defaultKeyIsTheTestServiceKey()
    {
        QCOMPARE(m_service.PublicKeyHex(), QByteArray(ECVYN_DEFAULT_SERVICE_KEY));
    }

    void frameRoundTrip()
    {
        // Four header bytes and seven of JSON make 11. The length is spelled out because a zero
        // byte sits in the header, where a plain C string would end.
        const QByteArray request("\x02\x10\x00\x01{\"a\":1}", 11);
        const QByteArray body = FrameBody(request);
        QVERIFY(!body.isEmpty());
        QVERIFY(body.size() <= ecVyn_encode_len(request.size()));
        QByteArray plain;
        EcService::Client client;
        QVERIFY(m_service.DecodeFrame(body, &plain, &client));
        QCOMPARE(plain, request);

        // The reply is made for the client that DecodeFrame filled in, so the request has to be
        // opened first.
        const QByteArray reply = m_service.EncodeReply(client, "pushed");
        QCOMPARE(ecVyn_decode_len(reply.constData(), reply.size()), 6);
        QByteArray out(6 + 512, '\0');
        int length = out.size();
        QCOMPARE(ecVyn_decode(reply.constData(), reply.size(), out.data(), &length), ECVYN_OK);
        QCOMPARE(out.left(length), QByteArray("pushed"));
    }

    void loginFrameIsBoundToItsUser()
    {
        const QByteArray request("\0\0\0\0login", 9);
        QByteArray body(ecVyn_encode_len(request.size()) + 1, '\0');
        int length = body.size();
        char token[128] = {};
        int tokenLength = sizeof token;
        QCOMPARE(
            ecVyn_msg_encode(
                77, request.constData(), request.size(), body.data(), &length, token, &tokenLength),
            ECVYN_OK);
        QCOMPARE(tokenLength, ECVYN_LOGIN_TOKEN_SIZE);
        body.truncate(length);
        const QByteArray headToken(token, tokenLength);

        // The token made alone equals the one made with the frame, so it depends on the user and
        // not on the body.
        char alone[ECVYN_LOGIN_TOKEN_SIZE];
        int aloneLength = sizeof alone;
        QCOMPARE(ecVyn_msg_encode_token(77, alone, &aloneLength), ECVYN_OK);
        QCOMPARE(QByteArray(alone, aloneLength), headToken);

        QByteArray plain;
        EcService::Client client;
        QVERIFY(m_service.DecodeLoginFrame(77, headToken, body, &plain, &client));
        QCOMPARE(plain, request);
        // The same token and body fail for user 78, and the body fails again when opened as an
        // ordinary frame.
        QVERIFY(!m_service.DecodeLoginFrame(78, headToken, body, &plain, &client));
        QVERIFY(!m_service.DecodeFrame(body, &plain, &client));
    }

    void appTokenNamesThisProcess()
    {
        char token[128] = {};
        int length = sizeof token;
        QCOMPARE(ecVyn_encode_token(7301, token, &length), ECVYN_OK);
        const QByteArray raw
            = QByteArray::fromBase64(QByteArray(token, length), QByteArray::Base64UrlEncoding);
        QByteArray plain;
        EcService::Client client;
        QVERIFY(m_service.DecodeFrame(FrameBody("x"), &plain, &client));
        QCOMPARE(raw.size(), ECVYN_LOGIN_TOKEN_SIZE);
        // The token's first 32 bytes are the public key that this process's frames carry too.
        QCOMPARE(raw.left(32), client.publicKey);
    }

    void smallBufferLeavesOutputAlone()
    {
        char out[8] = "keep";
        int length = sizeof out;
        QCOMPARE(ecVyn_encode_data("abc", 3, out, &length), ECVYN_E_SPACE);
        QCOMPARE(QByteArray(out), QByteArray("keep"));
        // The length stays 8: a refused call does not report the size it would have needed.
        QCOMPARE(length, int(sizeof out));
    }

    void serviceKeySetting()
    {
        QCOMPARE(ecVyn_configure("not a key"), ECVYN_E_KEY);
        char out[256];
        int length = sizeof out;
        // A refused key is not passed over in favour of the one before it: sealing fails until a
        // good key is set.
        QCOMPARE(ecVyn_encode_data("abc", 3, out, &length), ECVYN_E_KEY);

        // Sealed for another service, the body is useless to this one.
        const EcService other(QByteArray(64, '5'));
        QCOMPARE(ecVyn_configure(other.PublicKeyHex().constData()), ECVYN_OK);
        const QByteArray body = FrameBody("abc");
        QByteArray plain;
        EcService::Client client;
        QVERIFY(!m_service.DecodeFrame(body, &plain, &client));
        QVERIFY(other.DecodeFrame(body, &plain, &client));
    }
};

VYN_TEST_MAIN(TestEcVyn)
#include "tst_ecvyn.moc"
