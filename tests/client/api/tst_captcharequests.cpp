// The abnormal account's captcha requests and their readers without a
// window, against the fake captcha and API hosts.
#include "client/api/CaptchaRequests.h"
#include "client/api/Requester.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/FakeCaptcha.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDateTime>

namespace {
// The captcha requests take the user id as text, so the fake's numeric id is converted once here.
const QString kUserId = QString::number(FakeApi::kUserId);
const QString kDevice = QStringLiteral("device-1");

} // namespace

// One FakeApi serves the whole class, from initTestCase to cleanupTestCase, so a fault or a
// challenge set in one test is still there in the next.
class TestCaptchaRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;

    // A new challenge for the client's session, as the captcha form loads it.
    void NewChallenge()
    {
        // A failed QCOMPARE returns only from this helper: the test is marked as failed, yet the
        // calling test function runs on.
        Requester::ApiCall call;
        call.url
            = ServiceHosts::Url(ServiceHosts::kCaptcha, QStringLiteral("/?ct=index&ac=code&_=1"));
        QByteArray reply;
        QCOMPARE(Requester::Send(call, &reply), 0);
    }

    static qint64 Now() { return QDateTime::currentSecsSinceEpoch(); }

private slots:
    void initTestCase()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
    }

    void cleanupTestCase() { m_api.reset(); }

    void answersOnTheService_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ownSign");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("right") << "right" << true << true << "";
        QTest::newRow("wrong") << "wrong" << true << false << "验证码错误，请重新验证";
        // The code is right in this row and only the sign is foreign, so the refusal must come
        // from the sign check.
        QTest::newRow("another sign") << "right" << false << false << "验证码签名无效";
    }

    // The order matters: the challenge is loaded first, then the sign is fetched, and only then is
    // the expected answer read from the fake, so that code and sign belong to the same challenge.
    void answersOnTheService()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ownSign);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        NewChallenge();
        QString sign;
        QString text;
        QVERIFY(CaptchaRequests::FetchSign(Now(), &sign, &text));
        QVERIFY(!sign.isEmpty());
        QCOMPARE(text, QString());
        const QString right = m_api->Captcha().LastAnswer();
        const QString code
            = answer == QLatin1String("right") ? right : FakeCaptcha::WrongAnswer(right);
        QCOMPARE(CaptchaRequests::PostVerify(
                     kUserId, code, ownSign ? sign : QStringLiteral("forged"), kDevice, &text),
                 accepted);
        // An accepted answer leaves the text empty, and a refused one carries the service's own
        // message.
        QCOMPARE(text, error);
    }

    void signWithoutAnswer()
    {
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(ServiceHosts::kCaptcha),
                                  "/",
                                  FakeFault::WithStatus(500));
        // Both outputs start with a marker, so the checks below can tell an untouched string from
        // one that was cleared.
        QString sign = QStringLiteral("before");
        QString error = QStringLiteral("before");
        QVERIFY(!CaptchaRequests::FetchSign(Now(), &sign, &error));
        QCOMPARE(sign, QStringLiteral("before"));
        QCOMPARE(error, QStringLiteral("before"));
        // The FakeApi is shared by the class, so the fault would otherwise also hit later captcha
        // requests.
        m_api->Service().ClearFaults();
    }

    void signReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed") << Json("{'state':true,'sign':'s1'}") << true << "s1"
                                << "before";
        QTest::newRow("refused") << Json("{'state':false,'error':'验证码已失效，请刷新'}") << false
                                 << "before"
                                 << "验证码已失效，请刷新";
        // Only a JSON true accepts. With the number 1 the sign is ignored, while the error text
        // "e" is still handed on.
        QTest::newRow("state as a number is no acceptance")
            << Json("{'state':1,'sign':'s1','error':'e'}") << false << "before"
            << "e";
        QTest::newRow("empty object: untouched") << Json("{}") << false << "before"
                                                 << "before";
        QTest::newRow("not an object: untouched") << QByteArray("[1]") << false << "before"
                                                  << "before";
        QTest::newRow("unreadable: untouched") << QByteArray("<html>") << false << "before"
                                               << "before";
    }

    // Each reply goes through both readers, which must agree on acceptance and on the error text.
    void signReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, sign);
        QFETCH(QString, error);
        QString gotSign = QStringLiteral("before");
        QString gotError = QStringLiteral("before");
        QCOMPARE(CaptchaRequests::ParseSign(reply, &gotSign, &gotError), ok);
        QCOMPARE(gotSign, sign);
        QCOMPARE(gotError, error);
        // Set back to the marker, since ParseSign may have written the same error and would hide a
        // ParseVerify that writes nothing.
        gotError = QStringLiteral("before");
        QCOMPARE(CaptchaRequests::ParseVerify(reply, &gotError), ok);
        QCOMPARE(gotError, error);
    }
};

VYN_TEST_MAIN(TestCaptchaRequests)
#include "tst_captcharequests.moc"
