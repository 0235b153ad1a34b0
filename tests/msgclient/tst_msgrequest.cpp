/*
 * Checks how CRequestHttps rewrites addresses, then sends requests to a local fake service and
 * looks at what arrived, what came back and what became of the stored cookie. The service is set
 * as the application's HTTP proxy, so the made-up host names need no lookup. It has to be started
 * first, because the proxy setting needs its port. Agent, setting flags, login and timeout are
 * shared state, which init puts back before each test. The echo handler returns the request as
 * JSON, which is how a test sees the headers that were sent.
 */
#include "msgclient/CRequestHttps.h"
#include "msgclient/DataCenter.h"
#include "msgclient/Intervals.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

using namespace support;

namespace {
using Headers = QMap<QString, QString>;
// Routes name the service's own hosts by their first label, so webapi stands for
// webapi.vyn.example; the foreign host is given in full.
const QString kApi = QStringLiteral("webapi");
const QString kForeign = QStringLiteral("files.other.example");

QString Url(const char *path)
{
    return QStringLiteral("http://webapi.vyn.example") + QLatin1String(path);
}

void EchoHeaders(const FakeRequest &request, FakeReply &reply)
{
    reply.SetJson({{"agent", QString::fromLatin1(request.Header("User-Agent"))},
                   {"type", QString::fromLatin1(request.Header("Content-Type"))},
                   {"cookie", QString::fromLatin1(request.Header("cookie"))},
                   {"body", QString::fromLatin1(request.body)}});
}

// Anything but a JSON object becomes an empty object, whose values read as empty strings. Check
// the request's result first, or an expected empty value would match a failed answer.
QJsonObject Object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestMsgRequest : public QObject
{
    Q_OBJECT

private:
    FakeService m_service;

private slots:
    void initTestCase()
    {
        const auto open = FakeService::Access::Open;
        m_service.AddRoute("GET", kApi, "/echo", EchoHeaders, open);
        m_service.AddRoute("POST", kApi, "/echo", EchoHeaders, open);
        m_service.AddRoute(
            "GET",
            kApi,
            "/moved",
            [](const FakeRequest &, FakeReply &reply) {
                // Leads to /echo, so that the agent in the final answer shows that the second
                // request carried the header as well.
                reply.status = 302;
                reply.AddHeader("Location", "http://webapi.vyn.example/echo");
            },
            open);
        // Both hosts share this handler, so a different outcome in sessionCookieRenewed comes from
        // the host alone.
        const auto renew = [](const FakeRequest &, FakeReply &reply) {
            reply.SetCookie("PHPSESSID", "new");
            reply.SetJson({{"state", true}});
        };
        m_service.AddRoute("GET", kApi, "/session", renew, open);
        m_service.AddRoute("GET", kForeign, "/session", renew, open);
        m_service.AddRoute("GET", kForeign, "/echo", EchoHeaders, open);
        m_service.AddRoute("GET", QStringLiteral("passport"), "/echo", EchoHeaders, open);
        m_service.AddRoute(
            "GET",
            kApi,
            "/away",
            [](const FakeRequest &request, FakeReply &reply) {
                reply.status = 302;
                // The whole query is the percent-encoded target, so each row picks where its
                // redirect leads.
                reply.AddHeader("Location", QByteArray::fromPercentEncoding(request.query));
            },
            open);
        m_service.AddRoute("GET", kApi, "/slow", EchoHeaders, open);
        // The reply never comes, which leaves the request's own timeout, 500 ms from init, to end
        // it.
        m_service.SetFault("GET", kApi, "/slow", FakeFault::Hanging());
        m_service.AddRoute(
            "GET",
            kApi,
            "/broken",
            [](const FakeRequest &, FakeReply &reply) {
                reply.status = 500;
                reply.body = "server trouble";
            },
            open);
        QVERIFY(m_service.Start());
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void cleanupTestCase() { m_service.Stop(); }

    void init()
    {
        DataCenter::GetInstance()->ResetForTest();
        DataCenter::GetInstance()->SetUserAgent(QStringLiteral("Vyn-support/1.0"));
        Intervals intervals;
        intervals.requestTimeoutMs = 500;
        Intervals::SetForTest(intervals);
    }

    // Setting 1 moves the service's hosts to the test domain and 2 turns http into https. With 3
    // the move wins: the host changes and http stays. The bool tells whether the resulting address
    // is https, not whether anything changed: the passport row was https already and still expects
    // true.
    void checkHost_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("https");
        QTest::newRow("no switch") << 0 << Url("/a") << Url("/a") << false;
        QTest::newRow("2: http becomes https")
            << 2 << Url("/a") << QStringLiteral("https://webapi.vyn.example/a") << true;
        QTest::newRow("3: only the host moves")
            << 3 << Url("/a") << QStringLiteral("http://webapi.vyntest.example/a") << false;
        QTest::newRow("1: an https address keeps its scheme")
            << 1 << QStringLiteral("https://passport.vyn.example/x?y=1")
            << QStringLiteral("https://passport.vyntest.example/x?y=1") << true;
        QTest::newRow("2: other schemes stay")
            << 2 << QStringLiteral("ftp://webapi.vyn.example/a")
            << QStringLiteral("ftp://webapi.vyn.example/a") << false;
        QTest::newRow("3: other hosts stay") << 3 << QStringLiteral("http://example.org/a")
                                             << QStringLiteral("http://example.org/a") << false;
        // QUrl can't parse the unclosed bracket; the text must come back as it was, not emptied.
        QTest::newRow("invalid address unchanged")
            << 2 << QStringLiteral("http://[::1") << QStringLiteral("http://[::1") << false;
    }

    void checkHost()
    {
        QFETCH(int, setting);
        QFETCH(QString, url);
        QFETCH(QString, result);
        QFETCH(bool, https);
        DataCenter::GetInstance()->SetSettingFlags(setting);
        // CheckHost rewrites url in place, so it has to run before url is compared.
        QCOMPARE(CRequestHttps::CheckHost(url), https);
        QCOMPARE(url, result);
    }

    // A missing content type is filled in for POST and the caller's own is kept, whereas the
    // caller's agent gives way to the one stored in the hub.
    void headers_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("type");
        const QString form = QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8");
        const QString agent = QStringLiteral("User-Agent");
        const QString contentType = QStringLiteral("Content-Type");
        QTest::newRow("GET, the caller's agent replaced")
            << int(CRequestHttps::Get) << Headers{{agent, "caller"}} << QString();
        QTest::newRow("POST gets the form type") << int(CRequestHttps::Post) << Headers() << form;
        QTest::newRow("POST keeps the caller's type")
            << int(CRequestHttps::Post) << Headers{{contentType, "text/plain"}}
            << QStringLiteral("text/plain");
    }

    void headers()
    {
        QFETCH(int, method);
        QFETCH(Headers, headers);
        QFETCH(QString, type);
        headers.insert(QStringLiteral("cookie"), QStringLiteral("UID=1;"));
        CRequestHttps request;
        QByteArray out;
        QCOMPARE(request.Request(Url("/echo"), method, headers, "a=1", out), 0);
        const QJsonObject echo = Object(out);
        QCOMPARE(echo.value("agent").toString(), QStringLiteral("Vyn-support/1.0"));
        QCOMPARE(echo.value("type").toString(), type);
        QCOMPARE(echo.value("cookie").toString(), QStringLiteral("UID=1;"));
        // The body a=1 is handed over for both methods, but with GET it must not arrive.
        QCOMPARE(echo.value("body").toString(),
                 method == CRequestHttps::Post ? QStringLiteral("a=1") : QString());
    }

    // The out column is a part that the answer must contain. A failure gives -1 and still fills
    // the answer, with the server's body if one came or else with an error text.
    void outcomes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("redirect followed") << Url("/moved") << 0 << QByteArray("Vyn-support/1.0");
        QTest::newRow("500 with the server's body")
            << Url("/broken") << -1 << QByteArray("server trouble");
        // The timeout shows as Qt's own text for an aborted reply.
        QTest::newRow("a server that never answers times out")
            << Url("/slow") << -1 << QByteArray("Operation canceled");
        QTest::newRow("no such route") << Url("/none") << -1 << QByteArray("接口不存在");
    }

    void outcomes()
    {
        QFETCH(QString, url);
        QFETCH(int, result);
        QFETCH(QByteArray, out);
        CRequestHttps request;
        QByteArray reply;
        QCOMPARE(request.Request(url, CRequestHttps::Get, {}, QByteArray(), reply), result);
        QVERIFY2(reply.contains(out), reply.constData());
    }

    // Rows one and three share the foreign target, so the cookie alone makes the difference: with
    // it the request fails with -1, rather than being followed with the cookie left out.
    void redirectsKeepTheCookieHome_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("arrivedCookie");
        QTest::newRow("with the cookie, to a foreign host: not followed")
            << "UID=secret;"
            << "http://files.other.example/echo" << -1 << QString();
        QTest::newRow("with the cookie, to a service host: followed with it")
            << "UID=secret;"
            << "http://passport.vyn.example/echo" << 0 << QStringLiteral("UID=secret;");
        QTest::newRow("without a cookie, to a foreign host: followed")
            << QString() << "http://files.other.example/echo" << 0 << QString();
    }

    void redirectsKeepTheCookieHome()
    {
        QFETCH(QString, cookie);
        QFETCH(QString, target);
        QFETCH(int, result);
        QFETCH(QString, arrivedCookie);
        Headers headers;
        if (!cookie.isEmpty())
            headers.insert(QStringLiteral("cookie"), cookie);
        // Encoding all of the target keeps its own punctuation out of the outer address: a colon
        // travels as %3A and a slash as %2F, and /away turns them back.
        const QString url
            = Url("/away?") + QString::fromLatin1(target.toUtf8().toPercentEncoding());
        CRequestHttps request;
        QByteArray out;
        QCOMPARE(request.Request(url, CRequestHttps::Get, headers, QByteArray(), out), result);
        if (result == 0)
            QCOMPARE(Object(out).value("cookie").toString(), arrivedCookie);
    }

    void sessionCookieRenewed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("cookie");
        // Only the value of PHPSESSID changes, and the parts keep their order; the rewritten
        // string ends each part with a semicolon. The foreign row expects none at the end, which
        // shows that the stored string wasn't touched.
        QTest::newRow("by the service") << Url("/session") << "UID=1;PHPSESSID=new;CID=3;";
        QTest::newRow("not by a foreign host") << "http://files.other.example/session"
                                               << "UID=1;PHPSESSID=old;CID=3";
    }

    void sessionCookieRenewed()
    {
        QFETCH(QString, url);
        QFETCH(QString, cookie);
        DataCenter *hub = DataCenter::GetInstance();
        hub->SetLoginInfo(
            {{{QStringLiteral("cookie"), QStringLiteral("UID=1;PHPSESSID=old;CID=3")}},
             QStringLiteral("10001")});
        CRequestHttps request;
        QByteArray out;
        // No cookie is passed in, so the renewed value has to land in the login stored in the hub,
        // beside a user id that stays as it was.
        QCOMPARE(request.Request(url, CRequestHttps::Get, {}, QByteArray(), out), 0);
        const LoginInfo login = hub->GetLoginInfo();
        QCOMPARE(login.cookies.value(QStringLiteral("cookie")), cookie);
        QCOMPARE(login.userId, QStringLiteral("10001"));
    }
};

// The class with Q_OBJECT sits in a source file, so its moc output is included after it; without
// that the program wouldn't link.
VYN_TEST_MAIN(TestMsgRequest)
#include "tst_msgrequest.moc"
