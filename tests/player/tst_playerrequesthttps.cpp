/*
 * Runs CRequestHttps against a fake service in the test's process and checks its result, the body
 * handed out and the notices left in DataCenter. Most cases go through Run, which takes the
 * sign-in headers from DataCenter and makes one exchange with a new CRequestHttps. The results
 * told apart are 0 for a finished exchange, -1 for a failed one and 1 for one that was quit.
 * Settings flags, time limit, faults and notices outlive a case, so init puts them back before
 * each one.
 */
#include "common/ServiceHosts.h"
#include "player/CRequestHttps.h"
#include "player/DataCenter.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LocalTlsService.h"
#include "testing/support/TestMain.h"

#include <QThread>
#include <QUrl>

#include <atomic>

using namespace player;

namespace {
const QString kApi = QStringLiteral("http://webapi.vyn.example");

// Lets replies be written without escapes: {'state':false} becomes {"state":false}. Every single
// quote is replaced, so a text inside a reply cannot contain one.
QByteArray Json(QByteArray text)
{
    return text.replace('\'', '"');
}

struct Exchange
{
    int result = 0;
    // Starts with a mark rather than empty, so a body that was never written differs from one
    // written as empty.
    QByteArray out = "untouched";
};

// Both kinds of exchange get the same headers, cookie included, so a header missing at the service
// was left out below this call.
Exchange Run(const QString &url, bool multipart = false)
{
    QMap<QString, QString> headers;
    DataCenter::GetInstance()->GetLoginInfo(&headers, nullptr);
    Exchange exchange;
    CRequestHttps http;
    exchange.result = multipart ? http.RequestMultipart(url, 0, headers, {}, &exchange.out, nullptr)
                                : http.Request(url, 0, headers, {}, &exchange.out);
    return exchange;
}

// The notices live in the DataCenter singleton. A logout left set would also hide the next one,
// since the first is kept.
void ResetNotices()
{
    DataCenter::GetInstance()->SetLogout(false, QString());
    DataCenter::GetInstance()->SetUserAbnormal(false, QString());
}
} // namespace

class TestPlayerRequestHttps : public QObject
{
    Q_OBJECT

private:
    FakePlayerApi m_api;
    // Refers into m_api, so it has to be declared after it: members are initialised in the order
    // of declaration.
    FakeService &m_service = m_api.Service();

    // Gives an empty request when none has arrived, because last() must not be called on an empty
    // list.
    FakeRequest LastRequest() const
    {
        const QList<FakeRequest> requests = m_service.Requests();
        return requests.isEmpty() ? FakeRequest() : requests.last();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        auto echo = [](const FakeRequest &, FakeReply &reply) {
            reply.SetJson({{"state", true}});
        };
        // The "webapi" route has to answer for the test domain as well:
        // testEnvironmentReachesTheTestDomain expects result 0 from webapi.vyntest.example.
        m_service.AddRoute("GET", "webapi", "/echo", echo, FakeService::Access::Open);
        m_service.AddRoute("GET", "files.other.example", "/echo", echo, FakeService::Access::Open);
    }

    // Qt Test calls this before every data row too. It undoes the 300 ms limit and the hanging
    // fault of other cases, and empties the request record that the quit cases count from zero.
    void init()
    {
        CRequestHttps::SetTimeoutMsForTest(30000);
        DataCenter::GetInstance()->SetSettingsFlags(0);
        m_service.ClearFaults();
        m_service.ClearRequests();
        ResetNotices();
    }

    void serviceNotices_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("abnormalUrl");
        QTest::addColumn<bool>("logout");
        QTest::newRow("code 911") << Json("{'state':false,'code':911,'data':{'url':'U'}}") << "U"
                                  << false;
        // A numeric 0 has to count as a failed state just like false, and the code is found under
        // this second spelling too.
        QTest::newRow("errcode 911 with a numeric state")
            << Json("{'state':0,'errcode':911,'data':{'url':'U2'}}") << "U2" << false;
        // The same code and address as in the first row; the true state alone keeps the notice
        // from being set.
        QTest::newRow("911 in a successful reply")
            << Json("{'state':true,'code':911,'data':{'url':'U'}}") << "" << false;
        // The number is not enough for a logout: this text only says that something went wrong,
        // while the next row's asks the user to sign in again.
        QTest::newRow("errno 99 without the sign-in text")
            << Json("{'state':false,'errno':99,'error':'出错了'}") << "" << false;
        QTest::newRow("errNo 990001 with the text in error_msg")
            << Json("{'state':false,'errNo':990001,'error_msg':'请重新登录'}") << "" << true;
        QTest::newRow("not JSON") << QByteArray("<html>911</html>") << "" << false;
    }

    void serviceNotices()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, abnormalUrl);
        QFETCH(bool, logout);
        m_api.Answer("GET", "/notice", reply);
        // A notice is a side effect: the exchange still ends with 0 and the reply comes out byte
        // for byte, even when it is not JSON.
        const Exchange exchange = Run(kApi + "/notice");
        QCOMPARE(exchange.result, 0);
        QCOMPARE(exchange.out, reply);
        bool abnormal = false;
        QString url;
        DataCenter::GetInstance()->GetUserAbnormal(&abnormal, &url);
        // An empty address in the row stands for no abnormal notice at all, so one column gives
        // both expectations.
        QCOMPARE(abnormal, !abnormalUrl.isEmpty());
        QCOMPARE(url, abnormalUrl);
        bool loggedOut = false;
        DataCenter::GetInstance()->GetLogout(&loggedOut, nullptr);
        QCOMPARE(loggedOut, logout);
    }

    void secondLogoutKeepsTheFirst()
    {
        // Stands for a logout already noticed. The reply below would set one itself, with its own
        // text, so finding "first" afterwards shows that it was not replaced.
        DataCenter::GetInstance()->SetLogout(true, QStringLiteral("first"));
        m_api.Answer("GET", "/notice", Json("{'state':false,'errno':99,'error':'请重新登录'}"));
        QCOMPARE(Run(kApi + "/notice").result, 0);
        QString text;
        DataCenter::GetInstance()->GetLogout(nullptr, &text);
        QCOMPARE(text, QStringLiteral("first"));
    }

    // A failed status hands its body over and is never checked.
    void errorStatusKeepsItsBody()
    {
        const QByteArray body = Json("{'state':false,'code':911,'data':{'url':'U'}}");
        m_api.Answer("GET", "/broken", body, 500);
        for (bool multipart : {false, true}) {
            const Exchange exchange = Run(kApi + "/broken", multipart);
            QCOMPARE(exchange.result, -1);
            QCOMPARE(exchange.out, body);
        }
        // Starts as true, so the check passes only if the getter writes false. The same body in a
        // successful exchange sets the notice, as the "code 911" row shows.
        bool abnormal = true;
        DataCenter::GetInstance()->GetUserAbnormal(&abnormal, nullptr);
        QVERIFY(!abnormal);
    }

    void urlSwitches_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("testEnvironment");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("off") << "http://webapi.vyn.example/a" << false << false
                             << "http://webapi.vyn.example/a";
        QTest::newRow("https") << "http://webapi.vyn.example/a" << false << true
                               << "https://webapi.vyn.example/a";
        QTest::newRow("https leaves other schemes")
            << "ftp://webapi.vyn.example/a" << false << true << "ftp://webapi.vyn.example/a";
        QTest::newRow("test environment")
            << "http://webapi.vyn.example/a" << true << false << "http://webapi.vyntest.example/a";
        QTest::newRow("both: the scheme stays")
            << "http://webapi.vyn.example/a" << true << true << "http://webapi.vyntest.example/a";
        QTest::newRow("test environment leaves other hosts")
            << "http://media.vynplay.example/v" << true << false
            << "http://media.vynplay.example/v";
    }

    void urlSwitches()
    {
        QFETCH(QString, url);
        QFETCH(bool, testEnvironment);
        QFETCH(bool, https);
        QFETCH(QString, rewritten);
        QUrl address(url);
        ServiceHosts::ApplySwitches(&address, testEnvironment, https);
        QCOMPARE(address.toString(), rewritten);
    }

    // The switches come from the record's flags: bit 0 and bit 1.
    void testEnvironmentReachesTheTestDomain()
    {
        // 0x3 sets both bits, the test environment and HTTPS. The test environment wins over the
        // scheme, so the request stays on plain http.
        DataCenter::GetInstance()->SetSettingsFlags(0x3);
        QCOMPARE(Run(kApi + "/echo").result, 0);
        QCOMPARE(LastRequest().host, QStringLiteral("webapi.vyntest.example"));
        QVERIFY(!LastRequest().Header("User-Agent").isEmpty());
    }

    void cookieStaysWithTheService()
    {
        QCOMPARE(Run(kApi + "/echo").result, 0);
        QVERIFY(!LastRequest().Header("cookie").isEmpty());
        QCOMPARE(Run(QStringLiteral("http://files.other.example/echo")).result, 0);
        // Shows that the last request is the second one. Without this, an empty LastRequest would
        // pass the check for a missing cookie.
        QCOMPARE(LastRequest().host, QStringLiteral("files.other.example"));
        QVERIFY(LastRequest().Header("cookie").isEmpty());
    }

    void certificatesAreChecked_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("multipart");
        QTest::newRow("trusted") << true << false;
        QTest::newRow("refused") << false << false;
        QTest::newRow("trusted, multipart exchange") << true << true;
        QTest::newRow("refused, multipart exchange") << false << true;
    }

    void certificatesAreChecked()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, multipart);
        Exchange exchange;
        {
            LocalTlsService tls(trusted);
            QVERIFY(tls.IsRunning());
            // 0x2 sets the HTTPS bit only. With bit 0 set as well, the scheme would stay http and
            // no certificate would be looked at.
            DataCenter::GetInstance()->SetSettingsFlags(0x2);
            // The plain scheme becomes https by the HTTPS switch.
            exchange = Run(tls.PlainSchemeUrl(), multipart);
        }
        QCOMPARE(exchange.result, trusted ? 0 : -1);
    }

    void timeOutEndsTheExchange()
    {
        // Short enough to run out twice in the loop; the fault has to last for both passes.
        CRequestHttps::SetTimeoutMsForTest(300);
        m_service.SetFault("GET", "webapi", "/echo", FakeFault::Hanging());
        for (bool multipart : {false, true}) {
            const Exchange exchange = Run(kApi + "/echo", multipart);
            QCOMPARE(exchange.result, -1);
            QCOMPARE(exchange.out, QByteArray("untouched"));
        }
    }

    void quitFromAnotherThread()
    {
        m_service.SetFault("GET", "webapi", "/echo", FakeFault::Hanging());
        // The request object lives on the worker's stack, so this pointer is good only while
        // Request runs. The hanging fault keeps it running until Quit.
        std::atomic<CRequestHttps *> running{nullptr};
        // 42 is none of the results expected here, so a worker that never stored its result is
        // noticed.
        std::atomic<int> result{42};
        QByteArray out("untouched");
        QThread *worker = QThread::create([&] {
            CRequestHttps http;
            running = &http;
            result = http.Request(kApi + "/echo", 0, {}, {}, &out);
            running = nullptr;
        });
        worker->start();
        // Waits until the service has the request, so that Quit meets an exchange under way and
        // not one yet to begin, which the next case covers.
        QVERIFY(m_service.WaitForRequests(1, 10000));
        QTRY_VERIFY(running.load() != nullptr);
        running.load()->Quit();
        // Joins the worker before out is read, as out is not atomic. Ten seconds is below the
        // 30-second limit set by init, so an exchange ended by its time limit would come too late
        // to pass.
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(result.load(), 1);
        QCOMPARE(out, QByteArray("untouched"));
    }

    // Quit is remembered by the object: a Request made later returns 1 at once and the service
    // sees nothing.
    void quitBeforeTheExchangeSendsNothing()
    {
        QByteArray out;
        CRequestHttps http;
        http.Quit();
        QCOMPARE(http.Request(kApi + "/echo", 0, {}, {}, &out), 1);
        QVERIFY(m_service.Requests().isEmpty());
    }
};

VYN_TEST_MAIN(TestPlayerRequestHttps)
#include "tst_playerrequesthttps.moc"
