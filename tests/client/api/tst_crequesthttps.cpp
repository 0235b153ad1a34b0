/*
 * Drives CRequestHttps through whole exchanges with a fake service and checks encoding, failures,
 * size limits, cookies, redirects, multipart forms and certificates. A typical test registers a
 * route or a fault, sends a request, and compares the result code and the output with what the
 * service recorded. Login cookies, settings and the time-out are process-wide, so init puts them
 * back before every test and every data row. The cookies come from DataCenter, and replies can
 * change them there, which is why several tests read their outcome from it and not from the
 * exchange. Routes stay registered between tests, while faults and recorded requests are cleared.
 */
#include "client/api/CRequestHttps.h"
#include "client/api/HttpFormParts.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/AbnormalInfo.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "common/Logger.h"
#include "common/StringEncrypt.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/FakeApi.h"
#include "testing/support/LocalTlsService.h"
#include "testing/support/TestMain.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QMutex>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {
// Written with the plain scheme; the HTTPS and environment settings decide what address is really
// used.
const QString kApi = QStringLiteral("http://webapi.vyn.example");

// Text that doesn't parse gives an empty object and no error, so a typo in a row shows up only as
// a failed expectation.
QJsonObject Json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// What the process logs while a check runs; the fake's threads log too.
QMutex s_logMutex;
QStringList s_logLines;

// Qt calls the handler on whichever thread logs, hence the lock. Lines are kept and not passed on
// to the earlier handler.
void CaptureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&s_logMutex);
    s_logLines.append(text);
}

// Returns a copy made under the lock, so the caller can filter it while other threads still
// append.
QStringList LogLines()
{
    QMutexLocker lock(&s_logMutex);
    return s_logLines;
}
} // namespace

class TestCRequestHttps : public QObject
{
    Q_OBJECT

private:
    FakeApi m_api;
    // Refers into m_api, which must stay declared above it because members are initialised in
    // declaration order.
    FakeService &m_service = m_api.Service();

    struct Exchange
    {
        // The code Request returned. The tests below expect 0 for an answered exchange, -1 for a
        // failed or refused one, -2 for a reply that can't be decoded and 1 after Quit.
        int result = 0;
        QByteArray out;
    };

    // Sends one request with the login cookies DataCenter holds at this moment, so SetCookie has
    // to be called before it. Method 0 is GET and 1 is POST. Each call uses a new CRequestHttps,
    // so nothing kept in that object, such as its message key, can be read afterwards; tests that
    // need it build their own.
    static Exchange Run(const QString &url,
                        int method = 0,
                        const QByteArray &body = QByteArray(),
                        bool dataMode = false,
                        bool ecAllowed = true)
    {
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        Exchange exchange;
        HttpRequestInfo info;
        info.url = url;
        info.method = method;
        info.headers = login.cookies;
        info.body = body;
        info.out = &exchange.out;
        info.encodeBodyAsData = dataMode;
        info.ecAllowed = ecAllowed;
        CRequestHttps http;
        exchange.result = http.Request(info);
        return exchange;
    }

    // Gives a default record when the service saw nothing, since last() must not be called on an
    // empty list.
    FakeRequest LastRequest() const
    {
        const QList<FakeRequest> requests = m_service.Requests();
        return requests.isEmpty() ? FakeRequest() : requests.last();
    }

    // Registers one handler for GET and POST on the API host. The service keeps the handler after
    // the test function has returned, so handlers capture the row's values by copy. Tests that
    // register the same path for each row rely on the newest handler answering.
    void Reply(const QByteArray &path, std::function<void(const FakeRequest &, FakeReply &)> fn)
    {
        m_service.AddRoute("GET", "webapi", path, fn, FakeService::Access::Open);
        m_service.AddRoute("POST", "webapi", path, fn, FakeService::Access::Open);
    }

    static void SetCookie(const QString &text)
    {
        QMap<QString, QString> cookies;
        // A null text stands for a client that hasn't signed in: no cookie entry is stored at all,
        // which differs from an entry with an empty value.
        if (!text.isNull())
            cookies.insert(QStringLiteral("cookie"), text);
        DataCenter::GetInstance()->SetLoginInfo(cookies, QStringLiteral("10001"), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // Sends back the body as the service decoded it, so a test can compare both directions in
        // one exchange.
        auto echo = [](const FakeRequest &request, FakeReply &reply) {
            QJsonObject object{{"state", true}, {"plain", QString::fromUtf8(request.plainBody)}};
            reply.SetJson(object);
        };
        Reply("/echo", echo);
        // The same echo under a second service host and a foreign host lets the cookie, redirect
        // and decoding tests change the host alone.
        m_service.AddRoute("GET", "qrcodeapi", "/echo", echo, FakeService::Access::Open);
        m_service.AddRoute("GET", "files.other.example", "/echo", echo, FakeService::Access::Open);
        // The body would count as a forced logout if it came with a good status: errno 99 together
        // with the sign-in words. That lets failures() show that the status is looked at first.
        Reply("/missing", [](const FakeRequest &, FakeReply &reply) {
            reply.status = 404;
            reply.SetJson(QJsonObject{{"state", false}, {"errno", 99}, {"error", "请重新登录"}});
        });
    }

    // Qt runs this before each data row too. Without it the 500 ms time-out of failures(), the
    // test environment or the HTTPS setting would leak into whatever runs next.
    void init()
    {
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetUseHttps(false);
        settings->SetEncodeRequests(true);
        settings->SetEnvironment(0);
        CRequestHttps::SetTimeoutMs(30000);
        m_service.ClearFaults();
        m_service.ClearRequests();
        SetCookie(QStringLiteral("UID=1;"));
    }

    void answeredWithRealCodec_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("signedQuery");
        // Even a GET with nothing to protect gets a token: "/echo" arrives with a query that
        // begins with k_ec=.
        QTest::newRow("GET without query") << 0 << "/echo" << QByteArray() << QByteArray();
        QTest::newRow("GET with query")
            << 0 << "/echo?a=1&b=%E4%BD%A0" << QByteArray() << QByteArray("a=1&b=%E4%BD%A0");
        QTest::newRow("POST with body") << 1 << "/echo" << QByteArray("name=x%2By") << QByteArray();
        QTest::newRow("POST with query and body")
            << 1 << "/echo?cid=0" << QByteArray("a=1") << QByteArray("cid=0");
    }

    // Follows one encoded exchange from both ends: the client must read the reply, and the service
    // must have recognised the request as encoded and recovered its body.
    void answeredWithRealCodec()
    {
        QFETCH(int, method);
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, signedQuery);
        const Exchange exchange = Run(kApi + url, method, body);
        QCOMPARE(exchange.result, 0);
        const QJsonObject reply = QJsonDocument::fromJson(exchange.out).object();
        QVERIFY2(reply.value("state").toBool(), exchange.out.constData());

        const FakeRequest request = LastRequest();
        QVERIFY(request.encoded);
        // The caller's query must come first and unchanged, with the token after it.
        // "a=1&b=%E4%BD%A0" has to arrive as "a=1&b=%E4%BD%A0&k_ec=..."; decoding or re-encoding
        // the escapes would break the prefix.
        QVERIFY(request.query.startsWith(signedQuery.isEmpty() ? QByteArray("k_ec=")
                                                               : signedQuery + "&k_ec="));
        QCOMPARE(request.plainBody, body);
        QCOMPARE(reply.value("plain").toString().toUtf8(), body);
        // A GET has an empty body on both sides, so the comparison makes sense for POST only.
        if (method == 1)
            QVERIFY(request.body != body); // sealed on the wire
    }

    // Three separate reasons for a plain request: a POST with no body, the global setting, and the
    // flag of the single request. Each row changes just one of them.
    void notEncoded_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("encodeFlag");
        QTest::addColumn<bool>("ecAllowed");
        QTest::newRow("POST without body") << 1 << "/echo" << true << true;
        QTest::newRow("encoding switched off") << 0 << "/echo?a=1" << false << true;
        QTest::newRow("not allowed for the request") << 0 << "/echo?a=1" << true << false;
    }

    void notEncoded()
    {
        QFETCH(int, method);
        QFETCH(QString, url);
        QFETCH(bool, encodeFlag);
        QFETCH(bool, ecAllowed);
        SettingManager::GetInstance()->SetEncodeRequests(encodeFlag);
        const Exchange exchange = Run(kApi + url, method, QByteArray(), false, ecAllowed);
        QCOMPARE(exchange.result, 0);
        QVERIFY(!LastRequest().encoded);
        QVERIFY(!LastRequest().query.contains("k_ec"));
        QVERIFY(QJsonDocument::fromJson(exchange.out).object().value("state").toBool());
    }

    // A question mark with nothing after it turns encoding off, whereas the same address without
    // the mark is encoded and gets a token.
    void trailingQuestionMarkSendsNoToken()
    {
        Run(kApi + "/echo?");
        QVERIFY(!LastRequest().encoded);
        QVERIFY(LastRequest().query.isEmpty());
    }

    // In data mode the body is encoded as a message and the caller decodes the reply's "data"
    // field itself. That needs the key of this very exchange, so the test keeps its own
    // CRequestHttps and asks it for the key afterwards.
    void dataModeDecodesWithTheExchangeKey()
    {
        // The answer is encoded for the request it belongs to, so only that exchange's key can
        // read it.
        Reply("/data", [this](const FakeRequest &request, FakeReply &reply) {
            reply.SetJson({{"state", true},
                           {"data",
                            QString::fromLatin1(
                                m_service.EncodeMessage(request, "echo:" + request.plainBody))}});
        });
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        QByteArray out;
        // The values are filled in by position: reordering the fields of HttpRequestInfo would
        // silently change what the four flags mean.
        HttpRequestInfo info{
            kApi + "/data", 1, login.cookies, "url=magnet:?xt=1&x=2", &out, true, true, true, true};
        CRequestHttps http;
        QCOMPARE(http.Request(info), 0);
        QVERIFY(LastRequest().messageEncoded);
        QCOMPARE(LastRequest().plainBody, QByteArray("url=magnet:?xt=1&x=2"));

        const QByteArray data
            = QJsonDocument::fromJson(out).object().value("data").toString().toLatin1();
        QByteArray plain;
        // MDecode returns 0 on success and writes the text to plain. The "echo:" prefix proves
        // that this is the service's answer and not the body that was sent.
        QCOMPARE(StringEncrypt::GetInstance()->MDecode(data, plain, http.GetMessageKey()), 0);
        QCOMPARE(plain, QByteArray("echo:url=magnet:?xt=1&x=2"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("fault"); // 0 none, 1 undecodable, 2 hang, 3 cut off
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("logged");
        // The query holds a key: the failure lines name the address without it.
        const QString query = QStringLiteral("?safe_pwd=a%26secret");
        QTest::newRow("status 404 keeps its body") << kApi + "/missing" + query << 0 << -1 << false;
        QTest::newRow("undecodable reply") << kApi + "/echo" + query << 1 << -2 << true;
        // This host may answer in plain text, so the same broken body that gives -2 on the API
        // host counts as a normal answer here.
        QTest::newRow("undecodable on the QR-code host")
            << "http://qrcodeapi.vyn.example/echo" + query << 1 << 0 << false;
        QTest::newRow("hanging server times out") << kApi + "/echo" + query << 2 << -1 << true;
        QTest::newRow("reply cut off") << kApi + "/echo" + query << 3 << -1 << true;
    }

    // Runs one failing exchange with the log captured, then checks the result, the output and what
    // was logged. The handler and the logger are put back before the first check, because a failed
    // check returns at once and would skip the clean-up.
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(bool, logged);
        // Short enough for the hanging row to end quickly; init restores 30 seconds.
        CRequestHttps::SetTimeoutMs(500);
        // Faults are registered under the service's label for a host, not under its full name.
        const QString label = FakeService::LabelOf(QUrl(url).host());
        if (fault == 1)
            m_service.SetFault("GET", label, "/echo", FakeFault::UndecodableBody());
        else if (fault == 2)
            m_service.SetFault("GET", label, "/echo", FakeFault::Hanging());
        else if (fault == 3)
            m_service.SetFault("GET", label, "/echo", FakeFault::CutOff());
        // Gives the logger a folder of its own, which is deleted when the row ends.
        QTemporaryDir logs;
        LoggerConfig config;
        config.folder = [&logs] {
            return logs.path() + QStringLiteral("/");
        };
        config.level = [] {
            return 1;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
        // Emptied before the handler goes in, so lines of an earlier row can't satisfy or spoil
        // the checks.
        s_logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
        const Exchange exchange = Run(url);
        qInstallMessageHandler(previous);
        config.level = [] {
            return 0;
        };
        Logger::GetInstance()->Configure(config);
        Logger::GetInstance()->Init();
        // The folder function set above refers to the local "logs". A default configuration
        // replaces it before that directory is destroyed at the end of the function.
        Logger::GetInstance()->Configure(LoggerConfig());
        // Holds for every row, also for those that expect no failure line: the value in the query
        // must not turn up in any captured line.
        QVERIFY(LogLines().filter(QStringLiteral("secret")).isEmpty());
        QCOMPARE(!LogLines().filter(QUrl(url).host() + QStringLiteral("/echo")).isEmpty(), logged);
        QCOMPARE(exchange.result, result);
        // A failure still leaves something in the output, such as the body of the 404 reply.
        QVERIFY(!exchange.out.isEmpty());
        if (url.endsWith("/missing")) {
            QCOMPARE(QJsonDocument::fromJson(exchange.out).object().value("errno").toInt(), 99);
            LogoutInfo logout;
            DataCenter::GetInstance()->GetLogoutInfo(&logout);
            QVERIFY(!logout.logout); // a failed status is never checked
        }
    }

    // Hosts that may answer in plain text are known by the host alone.
    void decodeSkipsByHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("result");
        QTest::newRow("QR-code host") << "http://qrcodeapi.vyn.example/plain" << 0;
        QTest::newRow("captcha host") << "http://captchaapi.vyn.example/plain" << 0;
        QTest::newRow("upgrade host") << "http://update.vyn.example/plain" << 0;
        // The words "update", "qrcodeapi" and "captchaapi." outside the host name must not switch
        // decoding off. The last row shows that the label alone isn't enough either: the host has
        // to belong to the service's domain.
        QTest::newRow("API host, update in the path") << kApi + "/pc/share/updateshare" << -2;
        QTest::newRow("API host, qrcodeapi in the query") << kApi + "/plain?q=qrcodeapi" << -2;
        QTest::newRow("API host, captchaapi. in the query") << kApi + "/plain?q=captchaapi.x" << -2;
        QTest::newRow("foreign host with the QR-code label")
            << "http://qrcodeapi.other.example/plain" << -2;
    }

    // Every row answers with an undecodable body, so the result tells what the client did: 0 means
    // it took the body as it was, -2 means it tried to decode it.
    void decodeSkipsByHost()
    {
        QFETCH(QString, url);
        QFETCH(int, result);
        const QUrl parsed(url);
        const QString label = FakeService::LabelOf(parsed.host());
        const QByteArray path = parsed.path().toUtf8();
        m_service.AddRoute(
            "GET",
            label,
            path,
            [](const FakeRequest &, FakeReply &reply) {
                reply.SetJson({{"state", true}});
            },
            FakeService::Access::Open);
        // Uses the label and path of the route above and leaves the query out; with another path
        // the body would stay intact and no row could give -2.
        m_service.SetFault("GET", label, path, FakeFault::UndecodableBody());
        QCOMPARE(Run(url).result, result);
    }

    // Every reply has a size limit, also without a time-out: a reply that
    // never ends must not grow the client without bound.
    void replySizeLimit_data()
    {
        QTest::addColumn<int>("fault"); // 0 none, 1 endless, 2 terabyte Content-Length
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("result");
        const qint64 mebibyte = 1024 * 1024;
        QTest::newRow("endless body, a limit of 1 MiB") << 1 << 0 << mebibyte << -1;
        QTest::newRow("endless body, the default limit") << 1 << 0 << kDefaultMaxReplyBytes << -1;
        QTest::newRow("terabyte Content-Length") << 2 << 0 << kDefaultMaxReplyBytes << -1;
        // The limit itself is still allowed: 4096 bytes pass with a limit of 4096, and 4097 bytes
        // are refused.
        QTest::newRow("body exactly at the limit") << 0 << 4096 << qint64(4096) << 0;
        QTest::newRow("one byte over the limit") << 0 << 4097 << qint64(4096) << -1;
    }

    void replySizeLimit()
    {
        QFETCH(int, fault);
        QFETCH(int, size);
        QFETCH(qint64, limit);
        QFETCH(int, result);
        Reply("/sized", [size](const FakeRequest &, FakeReply &reply) {
            reply.body = QByteArray(size, 'x');
        });
        if (fault == 1)
            m_service.SetFault("GET", "webapi", "/sized", FakeFault::EndlessBody());
        else if (fault == 2)
            m_service.SetFault("GET", "webapi", "/sized", FakeFault::HugeContentLength());
        QByteArray out;
        HttpRequestInfo info;
        info.url = kApi + "/sized";
        info.out = &out;
        // Without encoding, the bytes counted against the limit are exactly those the handler
        // wrote.
        info.ecAllowed = false;
        // With the time-out off, the size limit is the only thing that can end the endless reply.
        info.useTimeout = false;
        info.maxReplyBytes = limit;
        QCOMPARE(CRequestHttps().Request(info), result);
        if (result == 0)
            QCOMPARE(out.size(), size);
        else
            QCOMPARE(out, QByteArray("reply too large"));
    }

    // A line break in a header would end it and start one of the caller's making.
    void headerWithLineBreakIsNotSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("cookie value with CR LF") << "cookie"
                                                 << "UID=1\r\nX-Injected: yes;";
        QTest::newRow("header name with LF") << "X-A\nX-Injected"
                                             << "1";
        // QChar() is the NUL character. It is refused with the same message as a line break.
        QTest::newRow("value with NUL") << "X-Note" << QStringLiteral("a") + QChar() + "b";
    }

    void headerWithLineBreakIsNotSent()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QByteArray out;
        HttpRequestInfo info;
        info.url = kApi + "/echo";
        info.headers.insert(name, value);
        info.out = &out;
        QCOMPARE(CRequestHttps().Request(info), -1);
        QCOMPARE(out, QByteArray("header holds a line break"));
        // init has emptied the record, so an empty list proves that the request was refused before
        // anything was sent.
        QVERIFY(m_service.Requests().isEmpty());
    }

    // Quit is called on the test's thread while a worker sits in Request against a service that
    // doesn't answer. Request must then return 1 and leave the caller's output alone.
    void abortFromAnotherThread()
    {
        m_service.SetFault("GET", "webapi", "/echo", FakeFault::Hanging());
        // Points at an object on the worker's stack, so it is valid only while Request runs; the
        // worker clears it before the object is destroyed.
        std::atomic<CRequestHttps *> running{nullptr};
        // Starts at 42, which no outcome in these tests uses, so a result that was never written
        // is noticed.
        std::atomic<int> result{42};
        QThread *worker = QThread::create([&] {
            QByteArray out("untouched");
            HttpRequestInfo info{kApi + "/echo", 0, {}, {}, &out, false, true, true, true};
            CRequestHttps http;
            running = &http;
            result = http.Request(info);
            running = nullptr;
            QCOMPARE(out, QByteArray("untouched"));
        });
        worker->start();
        // Quit should hit a running exchange. The worker sets the pointer before it calls Request,
        // so the pointer is there once the service has seen the request.
        QVERIFY(m_service.WaitForRequests(1, 5000));
        QTRY_VERIFY(running.load() != nullptr);
        running.load()->Quit();
        // Five seconds is far below the 30-second time-out from init, so a Quit without effect
        // fails here and isn't hidden by the time-out.
        QVERIFY(worker->wait(5000));
        // Comes after the wait because a QThread must not be deleted while it is still running.
        delete worker;
        QCOMPARE(result.load(), 1);
    }

    // An early Quit is remembered: Request doesn't clear it when it starts, so the result is 1
    // although the service was reached.
    void quitBeforeExchangeStillAborts()
    {
        QByteArray out;
        HttpRequestInfo info{kApi + "/echo", 0, {}, {}, &out, false, true, true, true};
        CRequestHttps http;
        http.Quit();
        QCOMPARE(http.Request(info), 1);
        QCOMPARE(m_service.Requests().size(), 1); // the exchange still ran
    }

    void sessionCookieMerge_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("setCookie");
        QTest::addColumn<QString>("expected");
        // The value is replaced in place, UID is kept, and attributes such as "path=/" are not
        // stored.
        QTest::newRow("changed value replaced")
            << "UID=1;PHPSESSID=a;" << QByteArray("PHPSESSID=b; path=/") << "UID=1;PHPSESSID=b;";
        QTest::newRow("same value unchanged")
            << "UID=1;PHPSESSID=b;" << QByteArray("PHPSESSID=b; path=/") << "UID=1;PHPSESSID=b;";
        QTest::newRow("new session cookie appended")
            << "UID=1;" << QByteArray("acw_tc=t1; path=/") << "UID=1;acw_tc=t1;";
        QTest::newRow("before sign-in it becomes the cookie")
            << QString() << QByteArray("USERSESSIONID=s; path=/") << "USERSESSIONID=s;";
        QTest::newRow("two headers, both merged")
            << "UID=1;" << QByteArray("acw_tc=t2; path=/\nPHPSESSID=p2; path=/")
            << "UID=1;acw_tc=t2;PHPSESSID=p2;";
        // Only certain cookie names are merged; others don't reach the stored login.
        QTest::newRow("other names ignored")
            << "UID=1;" << QByteArray("tracker=9; path=/") << "UID=1;";
    }

    // Sends one request whose reply sets cookies, then reads the stored login, because the merge
    // changes DataCenter and not the exchange.
    void sessionCookieMerge()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, setCookie);
        QFETCH(QString, expected);
        SetCookie(stored);
        Reply("/cookie", [setCookie](const FakeRequest &, FakeReply &reply) {
            // A line break in the row separates two Set-Cookie headers, which the service sends
            // one by one.
            for (const QByteArray &header : setCookie.split('\n'))
                reply.AddHeader("Set-Cookie", header);
            reply.SetJson({{"state", true}});
        });
        QCOMPARE(Run(kApi + "/cookie").result, 0);
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        QCOMPARE(login.cookies.value("cookie"), expected);
    }

    void serviceChecks_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("abnormal");
        QTest::addColumn<bool>("logout");
        QTest::newRow("security check")
            << FakeReply::SecurityCheck("http://www.vyn.example/verify") << true << false;
        // The same code with the number 1 as state raises no security check.
        QTest::newRow("security check with state 1")
            << Json(R"({"state":1,"code":911,"data":{"url":"x"}})") << false << false;
        QTest::newRow("forced logout") << FakeReply::ForcedLogout() << false << true;
        // A forced logout needs a matching number and the sign-in words together. Errno 98 with
        // the words fails on the number, and the next row has 99 but other words. The last row
        // shows that errNo and error_msg are read as well.
        QTest::newRow("errno 98") << Json(R"({"state":false,"errno":98,"error":"请重新登录"})")
                                  << false << false;
        QTest::newRow("logout without the words")
            << Json(R"({"state":false,"errno":99,"error":"失败"})") << false << false;
        QTest::newRow("errNo long form")
            << Json(R"({"state":0,"errNo":990001,"error_msg":"请重新登录"})") << false << true;
    }

    void serviceChecks()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, abnormal);
        QFETCH(bool, logout);
        DataCenter *center = DataCenter::GetInstance();
        // init doesn't touch these two records, so a flag raised by an earlier row would still be
        // set without this.
        center->SetAbnormalInfo(false, QString());
        center->SetLogoutInfo(false, QString());
        Reply("/check", [reply](const FakeRequest &, FakeReply &out) { out.SetJson(reply); });
        // The exchange counts as a success even when the reply reports a security check or a
        // logout; those findings are read from DataCenter.
        QCOMPARE(Run(kApi + "/check").result, 0);
        AbnormalInfo abnormalInfo;
        center->GetAbnormalInfo(&abnormalInfo);
        QCOMPARE(abnormalInfo.abnormal, abnormal);
        if (abnormal)
            QCOMPARE(abnormalInfo.url, QStringLiteral("http://www.vyn.example/verify"));
        LogoutInfo logoutInfo;
        center->GetLogoutInfo(&logoutInfo);
        QCOMPARE(logoutInfo.logout, logout);
    }

    // Run puts the cookie into the headers of both requests, so its absence at the foreign host
    // shows that the client removed it.
    void cookieStaysWithServiceHosts()
    {
        SetCookie(QStringLiteral("UID=secret;"));
        QCOMPARE(Run(QStringLiteral("http://files.other.example/echo"), 0, {}, false, false).result,
                 0);
        QVERIFY(LastRequest().Header("cookie").isEmpty());
        QCOMPARE(Run(kApi + "/echo").result, 0);
        QCOMPARE(LastRequest().Header("cookie"), QByteArray("UID=secret;"));
        QVERIFY(LastRequest().Header("User-Agent").size() > 0);
    }

    void redirectsKeepTheCookieHome_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("arrivedCookie");
        QTest::newRow("signed in, to a foreign host: not followed")
            << "UID=secret;"
            << "http://files.other.example/echo" << -1 << QByteArray();
        QTest::newRow("signed in, to a service host: followed with the cookie")
            << "UID=secret;"
            << "http://qrcodeapi.vyn.example/echo" << 0 << QByteArray("UID=secret;");
        // Without a cookie there is nothing to give away, so the redirect to a foreign host is
        // allowed.
        QTest::newRow("no cookie, to a foreign host: followed")
            << QString() << "http://files.other.example/echo" << 0 << QByteArray();
    }

    void redirectsKeepTheCookieHome()
    {
        QFETCH(QString, cookie);
        QFETCH(QString, target);
        QFETCH(int, result);
        QFETCH(QByteArray, arrivedCookie);
        SetCookie(cookie);
        Reply("/moved", [target](const FakeRequest &, FakeReply &reply) {
            reply.status = 302;
            reply.AddHeader("Location", target.toUtf8());
        });
        m_service.ClearRequests();
        QCOMPARE(Run(kApi + "/moved", 0, {}, false, false).result, result);
        // Found by host rather than taken as the last one: under load a request
        // on the service's host was once recorded after the redirected one.
        QList<FakeRequest> atTarget;
        for (const FakeRequest &request : m_service.Requests()) {
            if (request.host == QUrl(target).host())
                atTarget.append(request);
        }
        // A refused redirect must not reach the target at all; a result of -1 alone wouldn't prove
        // that.
        QCOMPARE(atTarget.size(), result == 0 ? 1 : 0);
        if (result == 0)
            QCOMPARE(atTarget.first().Header("cookie"), arrivedCookie);
    }

    void multipartPartsInOrder()
    {
        // Declared before the parts and opened first, since a part's content can only be read from
        // a device that is open and still alive when the form is sent.
        QBuffer file;
        file.setData("file bytes");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QHttpPart> parts{CreateTextPart("name", QStringLiteral("报告")),
                               CreateTextPart("size", "10"),
                               CreateFilePart(QStringLiteral("a\"b\r\nX: y.txt"), &file)};
        Reply("/form", [](const FakeRequest &, FakeReply &reply) {
            reply.SetJson({{"state", true}});
        });
        QByteArray out;
        MultipartRequestInfo info{kApi + "/form", 1, {}, {}, &out, &parts};
        CRequestHttps http;
        QCOMPARE(http.RequestMultipart(info), 0);
        const FakeRequest request = LastRequest();
        // The service lists the parts as they arrived, so the indexes below also check that the
        // order was kept.
        QCOMPARE(request.parts.size(), 3);
        QCOMPARE(request.parts[0].name, QByteArray("name"));
        QCOMPARE(request.parts[0].content, QStringLiteral("报告").toUtf8());
        QCOMPARE(request.parts[1].name, QByteArray("size"));
        QCOMPARE(request.parts[2].content, QByteArray("file bytes"));
        // The name stays one quoted value: the quote escaped, the line break gone.
        QCOMPARE(request.parts[2].fileName, QByteArray("a\\\"bX: y.txt"));
    }

    // Only the domain changes and the host's label stays: webapi.vyn.example is contacted as
    // webapi.vyntest.example.
    void testEnvironmentRewritesDomain()
    {
        SettingManager::GetInstance()->SetEnvironment(1);
        SettingManager::GetInstance()->SetUseHttps(true); // ignored in the test environment
        QCOMPARE(Run(kApi + "/echo").result, 0);
        QCOMPARE(LastRequest().host, QStringLiteral("webapi.vyntest.example"));
    }

    void httpsChecksCertificates_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("test authority trusted") << true;
        QTest::newRow("unknown authority refused") << false;
    }

    void httpsChecksCertificates()
    {
        QFETCH(bool, trusted);
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        // Declared outside the block so that the result outlives the local TLS service, which ends
        // before the comparison.
        Exchange exchange;
        {
            LocalTlsService tls(trusted);
            QVERIFY(tls.IsRunning());
            // Set after init has switched it off, and before Run, which reads it while sending.
            SettingManager::GetInstance()->SetUseHttps(true);
            // The plain scheme is switched to https by the HTTPS setting.
            exchange = Run(tls.PlainSchemeUrl(), 0, {}, false, false);
        }
        // A certificate from an unknown authority gives -1, the same code as other failed
        // exchanges.
        QCOMPARE(exchange.result, trusted ? 0 : -1);
    }
};

VYN_TEST_MAIN(TestCRequestHttps)
#include "tst_crequesthttps.moc"
