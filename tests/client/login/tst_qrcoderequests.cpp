/*
 * Checks the QR-code sign-in's request builders and reply readers directly, with no panel, timer
 * or polling thread. One group sends real requests to the fake service and feeds each reply to its
 * reader, passing a single QrcodeInfo from token to picture to status. The other group hands fixed
 * bytes to the readers to pin down what they change and what they leave alone. A reader's return
 * value and the status it stores are separate results, and the tables check both.
 */
#include "client/api/Requester.h"
#include "client/login/QrcodeRequests.h"
#include "common/ServiceHosts.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QImage>

namespace {
const QString kQrHost = QString::fromLatin1(ServiceHosts::kQrCode);
const QString kNetworkError = QStringLiteral("网络异常");
} // namespace

// The QR-code sign-in's requests and replies without a window.
class TestQrcodeRequests : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;

    // Parses only what was fetched. When the request fails, the info comes back with the error
    // that FetchToken() put into it, and the caller's first comparisons fail.
    static QrcodeInfo NewCode()
    {
        QrcodeInfo info;
        QByteArray reply;
        if (QrcodeRequests::FetchToken(&info, &reply))
            QrcodeRequests::ParseToken(reply, &info);
        return info;
    }

private slots:
    void initTestCase() { QVERIFY(m_api.IsRunning()); }

    // The fault set in unanswered() carries no number of uses, so it would otherwise reach into
    // the next test.
    void cleanup() { m_api.Service().ClearFaults(); }

    void codeFromTheService_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("waiting") << "" << 0 << "等待扫码";
        QTest::newRow("scanned") << "scan" << 1 << "扫描成功，请在手机上确认";
        QTest::newRow("confirmed") << "confirm" << 2 << "已确认，正在登录";
        QTest::newRow("expired") << "expire" << -1 << "二维码已过期";
        // The service refuses a sign that does not belong to the uid, and the reader turns that
        // into -3 with the general network text.
        QTest::newRow("another code's sign") << "forge" << -3 << kNetworkError;
    }

    // Token, picture and status, each built by the requests and read by
    // their readers, against the service's own record of the code.
    void codeFromTheService()
    {
        QFETCH(QString, phone);
        QFETCH(int, status);
        QFETCH(QString, message);
        FakeQrcode &fake = m_api.Qrcode();
        QrcodeInfo info = NewCode();
        QCOMPARE(info.uid, fake.LastUid());
        QVERIFY(!info.sign.isEmpty());
        QVERIFY(info.time > 0);
        // The reply carries this as a number, which the reader turns into a character, as it does
        // with 81 and Q in tokenReplies.
        QCOMPARE(info.qrcode, QStringLiteral("V"));

        QByteArray picture;
        QVERIFY(QrcodeRequests::FetchImage(&info, &picture));
        QCOMPARE(QrcodeRequests::ParseImage(picture, &info), 1);
        // QImage's comparison takes the pixel format into account, and a decoded picture need not
        // have the format it was drawn in, so both are brought to the same one first.
        QCOMPARE(QImage::fromData(info.image).convertToFormat(QImage::Format_RGB32),
                 FakeQrcode::Picture(info.uid).convertToFormat(QImage::Format_RGB32));

        if (phone == QLatin1String("scan")) {
            QVERIFY(fake.Scan(info.uid));
        } else if (phone == QLatin1String("confirm")) {
            QVERIFY(fake.Scan(info.uid));
            QVERIFY(fake.Confirm(info.uid, FakeApi::kUserId));
        } else if (phone == QLatin1String("expire")) {
            QVERIFY(fake.Expire(info.uid));
        } else if (phone == QLatin1String("forge")) {
            // Only the sign is exchanged; the uid is still that of the first code, so the two no
            // longer match.
            info.sign = NewCode().sign;
        }
        QByteArray reply;
        QCOMPARE(Requester::Send(QrcodeRequests::Get(QrcodeRequests::StatusUrl(info)), &reply), 0);
        // The result is 1 in all rows, expired and forged included: it says that the reply could
        // be read, while status says what it meant.
        QCOMPARE(QrcodeRequests::ParseScanState(reply, &info), 1);
        QCOMPARE(info.status, status);
        QCOMPARE(info.message, message);
    }

    void unanswered_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("token") << QByteArray("/api/1.0/windows/1.0/token");
        QTest::newRow("picture") << QByteArray("/api/1.0/windows/1.0/qrcode");
    }

    void unanswered()
    {
        QFETCH(QByteArray, path);
        QrcodeInfo info;
        info.uid = m_api.Qrcode().LastUid();
        m_api.Service().SetFault(QStringLiteral("GET"), kQrHost, path, FakeFault::WithStatus(500));
        QByteArray reply;
        const bool answered = path.endsWith("token") ? QrcodeRequests::FetchToken(&info, &reply)
                                                     : QrcodeRequests::FetchImage(&info, &reply);
        QVERIFY(!answered);
        // Both fetchers report a failed exchange the same way, by returning false and filling in
        // the status and text themselves, as there is no reply to parse.
        QCOMPARE(info.status, -3);
        QCOMPARE(info.message, kNetworkError);
    }

    void tokenReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        // The two numbers become characters: 81 gives Q and 66 gives B, which the test joins to
        // QB.
        QTest::newRow("accepted") << Json(
            "{'state':1,'code':0,'message':'ok','data':{'uid':'u1','sign':'s1',"
            "'time':1700000000,'qrcode':81,'bind_code':66}}")
                                  << 1 << "u1"
                                  << "s1" << 1700000000 << "QB"
                                  << "ok" << 0;
        // The data holds a uid, but a refusal must not let it into the info. The status stays at
        // 0, because a refusal with a readable text is not a network error.
        QTest::newRow("refused keeps the service's text")
            << Json("{'state':0,'code':7,'message':'服务繁忙','error':'busy',"
                    "'data':{'uid':'u1'}}")
            << -1 << ""
            << "" << 0 << ""
            << "服务繁忙" << 0;
        // State 1 alone is not enough; with code 3 beside it the token counts as refused and its
        // uid is dropped.
        QTest::newRow("accepted state with an error code")
            << Json("{'state':1,'code':3,'message':'m','data':{'uid':'u1'}}") << -1 << ""
            << "" << 0 << ""
            << "m" << 0;
        // Only a reply that is no JSON sets -3 and the network text.
        QTest::newRow("unreadable") << QByteArray("<html>") << -1 << ""
                                    << "" << 0 << "" << kNetworkError << -3;
    }

    void tokenReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QString, uid);
        QFETCH(QString, sign);
        QFETCH(int, time);
        QFETCH(QString, characters);
        QFETCH(QString, message);
        QFETCH(int, status);
        QrcodeInfo info;
        QCOMPARE(QrcodeRequests::ParseToken(reply, &info), result);
        QCOMPARE(info.uid, uid);
        QCOMPARE(info.sign, sign);
        QCOMPARE(info.time, time);
        QCOMPARE(info.qrcode + info.bindCode, characters);
        QCOMPARE(info.message, message);
        QCOMPARE(info.status, status);
    }

    void scanStateReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("confirmed")
            << Json("{'state':1,'code':0,'data':{'status':2,'msg':'已确认'}}") << 1 << 2
            << "已确认";
        // This code is the one refusal with a meaning of its own: it gives -1 and keeps the
        // service's text. The neighbouring 40199001 below, also with state 0, gives -3, and its
        // text is replaced.
        QTest::newRow("expired") << Json("{'state':0,'code':40199002,'message':'二维码已过期'}")
                                 << 1 << -1 << "二维码已过期";
        QTest::newRow("refused with another code")
            << Json("{'state':1,'code':5,'message':'busy'}") << 1 << -3 << kNetworkError;
        QTest::newRow("refused with another state")
            << Json("{'state':0,'code':40199001,'message':'bad'}") << 1 << -3 << kNetworkError;
        // With no object to read, the result is -1 and the info keeps its last known status, so
        // one garbled poll does not look like an answer.
        QTest::newRow("not an object: untouched") << QByteArray("[1]") << -1 << 9 << "before";
        QTest::newRow("unreadable: untouched") << QByteArray("<html>") << -1 << 9 << "before";
    }

    void scanStateReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(int, status);
        QFETCH(QString, message);
        QrcodeInfo info;
        // None of the replies in the table yields 9 or this text, so finding them afterwards
        // proves that the reader wrote nothing.
        info.status = 9;
        info.message = QStringLiteral("before");
        QCOMPARE(QrcodeRequests::ParseScanState(reply, &info), result);
        QCOMPARE(info.status, status);
        QCOMPARE(info.message, message);
    }

    void pictureReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("image");
        // Four bytes are no complete picture, yet they are accepted: the reader stores what it
        // gets and does not decode it.
        QTest::newRow("bytes") << QByteArray("\x89PNG") << 1 << QByteArray("\x89PNG");
        QTest::newRow("empty: the old picture stays") << QByteArray() << -1 << QByteArray("old");
    }

    void pictureReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QByteArray, image);
        QrcodeInfo info;
        // Gives the empty reply something to overwrite, so that keeping the old picture can be
        // seen.
        info.image = "old";
        QCOMPARE(QrcodeRequests::ParseImage(reply, &info), result);
        QCOMPARE(info.image, image);
    }
};

VYN_TEST_MAIN(TestQrcodeRequests)
#include "tst_qrcoderequests.moc"
