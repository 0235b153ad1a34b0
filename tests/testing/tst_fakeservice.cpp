/*
 * Drives FakeService over real loopback sockets and checks how it picks routes, records requests,
 * applies faults, checks sign-in, calls its codec and serves TLS. Plain http requests use made-up
 * host names and still arrive, because the service is set as the application's HTTP proxy; the TLS
 * test and one raw socket connect directly. Each test function or data row gets a new service and
 * client from init(). A typical test adds a route, may set a fault, calls Fetch() and compares the
 * Result or the recorded requests. The last two tests move the proxy to a separately started
 * program.
 */
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/TestCertificateAuthority.h"
#include "testing/support/TestMain.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpSocket>

#include <memory>

namespace {
constexpr qint64 kUserId = 10001;

// What Finish() copies out of a reply before the reply is deleted. When the reply does not finish
// in time the defaults stay, so status 0 and UnknownNetworkError also mean a timeout.
struct Result
{
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;
    QByteArray body;
    // The length the header announced, which differs from body.size() when the body was cut off.
    QByteArray contentLength;
    QByteArray setCookie;
};

// A body that is no JSON object gives an empty object, in which lookups yield defaults such as 0,
// false or an empty string.
QJsonObject JsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// The checksum is written as decimal digits, so it can never contain the '|' that separates the
// pieces of an encoded reply.
QByteArray Sum(const QByteArray &data)
{
    return QByteArray::number(qChecksum(data.constData(), uint(data.size())));
}

// Stands in for the real codec: requests "ENC:" and a token over the signed
// text, replies "ENC|session|body|checksum", messages "MSG:".
class MarkerCodec : public BodyCodec
{
public:
    bool DecodeRequest(const QByteArray &signedText,
                       const QByteArray &token,
                       QByteArray *body,
                       QByteArray *session) const override
    {
        // The token is "T" and the length of the signed text: "a=1" has three characters and needs
        // T3, an empty text needs T0.
        if (token != "T" + QByteArray::number(signedText.size()))
            return false;
        // An empty body passes without the prefix, as a GET has none. The body is changed only
        // after both checks, so a refused request leaves it as it was.
        if (!body->isEmpty() && !body->startsWith("ENC:"))
            return false;
        *body = body->mid(4);
        *session = "session";
        return true;
    }
    // The checksum covers the plain body, since the right-hand side is complete before the
    // assignment. A body used with this codec must not contain '|', or DecodeReply() would count
    // more than four pieces.
    bool EncodeReply(const QByteArray &session, QByteArray *body) const override
    {
        *body = "ENC|" + session + '|' + *body + '|' + Sum(*body);
        return true;
    }
    // "MSG:u=5&v=6" gives the text "u=5&v=6" and always the key "k1", which a test can look for
    // later.
    bool DecodeMessage(const QByteArray &data, QByteArray *plain, QByteArray *key) const override
    {
        if (!data.startsWith("MSG:"))
            return false;
        *plain = data.mid(4);
        *key = "k1";
        return true;
    }
    // The key is written into the text, so a reply shows which key the service handed over.
    bool EncodeMessage(const QByteArray &key, QByteArray *data) const override
    {
        *data = "MSG[" + key + "]:" + *data;
        return true;
    }

    // What the client side would do with an encoded reply; empty when it does not decode.
    static QByteArray DecodeReply(const QByteArray &body)
    {
        const QList<QByteArray> pieces = body.split('|');
        // The number of pieces is checked first, which keeps the index accesses after it in range.
        // An encoded empty body gives an empty result too.
        if (pieces.size() != 4 || pieces[0] != "ENC" || pieces[3] != Sum(pieces[2])) {
            return {};
        }
        return pieces[2];
    }
};
} // namespace

Q_DECLARE_METATYPE(FakeFault)

class TestFakeService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_manager;

    // Only starts the request, so a test can look at the service while the reply is still open.
    // The reply has to be passed to Finish(), which also deletes it.
    QNetworkReply *Send(const QByteArray &method,
                        const QString &url,
                        const QByteArray &body = {},
                        const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto &header : headers)
            request.setRawHeader(header.first, header.second);
        // The form type is a default only: a Content-Type among the given headers is kept.
        if (method == "POST" && request.header(QNetworkRequest::ContentTypeHeader).isNull())
            request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        return m_manager->sendCustomRequest(request, method, body);
    }

    static Result Finish(QNetworkReply *reply)
    {
        // A reply that has already finished does not signal again, so entering the loop for it
        // would wait out the full ten seconds.
        if (!reply->isFinished()) {
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // Ends the wait for a reply that never finishes. With the loop as receiver, a timer
            // that is still pending is dropped when the loop goes out of scope.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Result result;
        if (reply->isFinished()) {
            result.error = reply->error();
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.body = reply->readAll();
            result.contentLength = reply->rawHeader("Content-Length");
            result.setCookie = reply->rawHeader("Set-Cookie");
        }
        // Also gives up a reply that timed out. Callers must not use the pointer after Finish().
        reply->deleteLater();
        return result;
    }

    Result Fetch(const QByteArray &method,
                 const QString &url,
                 const QByteArray &body = {},
                 const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return Finish(Send(method, url, body, headers));
    }

    // Starts the program and sends this process's requests to the port it prints.
    static void StartProgram(QProcess *program, const QStringList &options)
    {
        program->start(QStringLiteral(VYN_FAKESERVICE_PROGRAM), options);
        // A failed check returns from this function only, so callers ask
        // QTest::currentTestFailed() before they go on.
        QVERIFY(program->waitForStarted());
        QVERIFY(program->waitForReadyRead(10000));
        const QString line = QString::fromLatin1(program->readLine()).trimmed();
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$")).match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // Replaces the proxy that init() pointed at m_service. The next init() sets it again for
        // its own service.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), match.captured(1).toUShort()));
    }

    // POST "webapi" "/put" answers the size of the body it got and whether it came whole.
    void AddBodySize()
    {
        // A full body of 5000 bytes is answered with "5000 whole", and one that ended after 400
        // with "400 cut". Access::Open lets the route answer without a session cookie.
        m_service->AddRoute(
            QStringLiteral("POST"),
            QStringLiteral("webapi"),
            "/put",
            [](const FakeRequest &request, FakeReply &reply) {
                reply.body = QByteArray::number(request.body.size())
                             + (request.bodyComplete ? " whole" : " cut");
            },
            FakeService::Access::Open);
    }

    void AddEcho(const QString &label, const QByteArray &path, const QByteArray &text)
    {
        // The label is the first part of a host name inside the service's domains, or the whole
        // name of another host. The lambda holds its own copy of the text, as it runs long after
        // this call.
        m_service->AddRoute(
            QStringLiteral("GET"),
            label,
            path,
            [text](const FakeRequest &, FakeReply &reply) { reply.body = text; },
            FakeService::Access::Open);
    }

private slots:
    void init()
    {
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->Start());
        // With an HTTP proxy the client sends the full address in the request line and does not
        // look up the host itself, so names under .example work. The port is asked for after
        // Start() has succeeded.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service->Port()));
        m_manager = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        // Closing the client's connections first lets the server stop at once.
        m_manager.reset();
        m_service.reset();
    }

    void dispatchesOnHostAndPath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("api host") << "http://webapi.vyn.example/files?aid=1" << 200
                                  << QByteArray("api");
        QTest::newRow("same path, passport host")
            << "http://passport.vyn.example/files" << 200 << QByteArray("passport");
        // Both domains lead to the same label, so the route added for "webapi" answers here as
        // well.
        QTest::newRow("test domain, same label")
            << "http://webapi.vyntest.example/files" << 200 << QByteArray("api");
        // Outside the domains the route is found by the full host name instead of a label.
        QTest::newRow("host outside the domains")
            << "http://bucket.storage.example/files" << 200 << QByteArray("outside");
        // The '*' also covers further slashes: "a/b.png" lies two levels below /static.
        QTest::newRow("prefix route")
            << "http://webapi.vyn.example/static/a/b.png" << 200 << QByteArray("static");
        QTest::newRow("exact beats prefix")
            << "http://webapi.vyn.example/static/index" << 200 << QByteArray("index");
        QTest::newRow("unknown path") << "http://webapi.vyn.example/nothing" << 404 << QByteArray();
        QTest::newRow("unknown label") << "http://nobody.vyn.example/files" << 404 << QByteArray();
    }

    void dispatchesOnHostAndPath()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AddEcho(QStringLiteral("webapi"), "/files", "api");
        AddEcho(QStringLiteral("passport"), "/files", "passport");
        AddEcho(QStringLiteral("bucket.storage.example"), "/files", "outside");
        AddEcho(QStringLiteral("webapi"), "/static/*", "static");
        AddEcho(QStringLiteral("webapi"), "/static/index", "index");
        const Result result = Fetch("GET", url);
        QCOMPARE(result.status, status);
        // For the 404 rows only the status is fixed; their empty body column is not compared.
        if (status == 200)
            QCOMPARE(result.body, body);
    }

    void recordsRequests()
    {
        AddEcho(QStringLiteral("webapi"), "/first", "");
        Fetch("GET", QStringLiteral("http://webapi.vyn.example/first"));
        // No route takes this path. The request is recorded all the same, so a test can see calls
        // nobody answered.
        Fetch("POST",
              QStringLiteral("http://webapi.vyn.example/upload?x=1&y=a%20b"),
              "a=1&b=two+words&c=%E4%B8%AD",
              {{"X-Test", "7"}});
        const QList<FakeRequest> requests = m_service->Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, QByteArray("/first"));
        const FakeRequest &post = requests[1];
        QCOMPARE(post.method, QStringLiteral("POST"));
        QCOMPARE(post.host, QStringLiteral("webapi.vyn.example"));
        QCOMPARE(post.label, QStringLiteral("webapi"));
        QCOMPARE(post.path, QByteArray("/upload"));
        // The query stays as it was sent, while params holds decoded values: "a%20b" in one is "a
        // b" in the other.
        QCOMPARE(post.query, QByteArray("x=1&y=a%20b"));
        QCOMPARE(post.params.value(QStringLiteral("y")), QStringLiteral("a b"));
        // Sent as "X-Test" and asked for in lower case, because header names do not depend on
        // case.
        QCOMPARE(post.Header("x-test"), QByteArray("7"));
        QCOMPARE(post.body, QByteArray("a=1&b=two+words&c=%E4%B8%AD"));
        // In a form body '+' stands for a blank, and %E4%B8%AD is the UTF-8 form of one Chinese
        // character.
        QCOMPARE(post.form.value(QStringLiteral("b")), QStringLiteral("two words"));
        QCOMPARE(post.form.value(QStringLiteral("c")), QStringLiteral("中"));
        // No codec has been set in this test, so nothing may be marked as encoded.
        QVERIFY(!post.encoded);
        m_service->ClearRequests();
        QVERIFY(m_service->Requests().isEmpty());
    }

    void recordsMultipartInOrder()
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // The names are not in alphabetical order, so parts kept in a sorted container would fail
        // the checks below.
        for (const char *name : {"zeta", "alpha", "file"}) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
            part.setBody(QByteArray("value of ") + name);
            multi->append(part);
        }
        QNetworkRequest request(QUrl(QStringLiteral("http://uplb.vyn.example/parts")));
        QNetworkReply *reply = m_manager->post(request, multi);
        // The reply reads from the parts while it sends, so they have to live as long as it does.
        // As its child they are deleted with it.
        multi->setParent(reply);
        Finish(reply);
        const QList<FakeRequest> requests = m_service->Requests();
        QCOMPARE(requests.size(), 1);
        const QList<FakePart> &parts = requests[0].parts;
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QByteArray("zeta"));
        QCOMPARE(parts[1].name, QByteArray("alpha"));
        QCOMPARE(parts[2].content, QByteArray("value of file"));
    }

    void statusFaultKeepsBody()
    {
        AddEcho(QStringLiteral("webapi"), "/files", R"({"state":false})");
        // The fault changes the status alone: the route's own body still goes out with the 404.
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/files", FakeFault::WithStatus(404));
        const Result result = Fetch("GET", QStringLiteral("http://webapi.vyn.example/files"));
        QCOMPARE(result.error, QNetworkReply::ContentNotFoundError);
        QCOMPARE(result.status, 404);
        QCOMPARE(result.body, QByteArray(R"({"state":false})"));
    }

    void faultCountLiftsAndClearEnds()
    {
        AddEcho(QStringLiteral("webapi"), "/files", "ok");
        const QString url = QStringLiteral("http://webapi.vyn.example/files");
        // The count is used up by matching requests: two calls get 503 and the third reaches the
        // route again.
        m_service->SetFault(QStringLiteral("GET"),
                            QStringLiteral("webapi"),
                            "/files",
                            FakeFault::WithStatus(503).Times(2));
        QCOMPARE(Fetch("GET", url).status, 503);
        QCOMPARE(Fetch("GET", url).status, 503);
        QCOMPARE(Fetch("GET", url).status, 200);
        // This fault has no count, so ClearFaults() is what ends it. Its path takes the same '*'
        // form as a route and covers /files.
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/*", FakeFault::WithStatus(500));
        QCOMPARE(Fetch("GET", url).status, 500);
        m_service->ClearFaults();
        QCOMPARE(Fetch("GET", url).status, 200);
    }

    // A fault for one query item or header leaves the path's other
    // requests alone, and "part=1" is not "part=12".
    void faultForOneQueryItem()
    {
        AddEcho(QStringLiteral("webapi"), "/files", "ok");
        const QString url = QStringLiteral("http://webapi.vyn.example/files?id=1&part=");
        // The request with part=12 comes first and must not use up the single count. The first
        // part=1 then gets 503, and the second passes.
        m_service->SetFault(QStringLiteral("GET"),
                            QStringLiteral("webapi"),
                            "/files",
                            FakeFault::WithStatus(503).Where("part=1").Times(1));
        QCOMPARE(Fetch("GET", url + "12").status, 200);
        QCOMPARE(Fetch("GET", url + "1").status, 503);
        QCOMPARE(Fetch("GET", url + "1").status, 200);
        // The earlier fault is spent by now, so a 503 can only come from this one. The value given
        // may be just the start of the header: "5-" fits "5-9" but not "0-4".
        m_service->SetFault(QStringLiteral("GET"),
                            QStringLiteral("webapi"),
                            "/files",
                            FakeFault::WithStatus(503).WhereHeader("X-Part", "5-").Times(1));
        QCOMPARE(Fetch("GET", url + "1", {}, {{"X-Part", "0-4"}}).status, 200);
        QCOMPARE(Fetch("GET", url + "1", {}, {{"X-Part", "5-9"}}).status, 503);
    }

    void delayedReply()
    {
        AddEcho(QStringLiteral("webapi"), "/files", "late");
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/files", FakeFault::Delayed(400));
        // Started before the request, so the measured time includes the whole delay. Only a lower
        // limit is checked, because a busy machine may take longer.
        QElapsedTimer timer;
        timer.start();
        const Result result = Fetch("GET", QStringLiteral("http://webapi.vyn.example/files"));
        QVERIFY(timer.elapsed() >= 400);
        QCOMPARE(result.body, QByteArray("late"));
    }

    void hangEndsWhenServiceStops()
    {
        AddEcho(QStringLiteral("webapi"), "/files", "never");
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/files", FakeFault::Hanging());
        QNetworkReply *reply = Send("GET", QStringLiteral("http://webapi.vyn.example/files"));
        // Waits until the service has the request. Otherwise the reply could be open merely
        // because nothing has been sent yet.
        QTRY_COMPARE(m_service->Requests().size(), 1);
        // Keeps events going for a moment, so that a reply sent by mistake has time to arrive.
        QTest::qWait(300);
        QVERIFY(!reply->isFinished());
        // Stopping has to end the connection that is still open, without the route's text reaching
        // the client.
        m_service->Stop();
        const Result result = Finish(reply);
        QVERIFY(result.error != QNetworkReply::NoError);
        QVERIFY(result.body != "never");
    }

    void cutOffBody()
    {
        const QByteArray body(1000, 'b');
        AddEcho(QStringLiteral("webapi"), "/big", body);
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/big", FakeFault::CutOff());
        const Result result = Fetch("GET", QStringLiteral("http://webapi.vyn.example/big"));
        QVERIFY(result.error != QNetworkReply::NoError);
        // The header still promises all 1000 bytes while fewer arrive, which is how the client can
        // tell that the body was cut off.
        QCOMPARE(result.contentLength, QByteArray("1000"));
        // What did arrive must be the unchanged beginning of the body.
        QVERIFY(body.startsWith(result.body));
        QVERIFY(result.body.size() < body.size());
    }

    void heldRequestBodyGoesOnWhenReleased()
    {
        AddBodySize();
        m_service->SetFault(QStringLiteral("POST"),
                            QStringLiteral("webapi"),
                            "/put",
                            FakeFault::HoldRequestAfter(1000).Times(1));
        // Send() and not Fetch(), because no reply can finish while the body is held.
        QNetworkReply *reply
            = Send("POST", QStringLiteral("http://webapi.vyn.example/put"), QByteArray(5000, 'p'));
        QTRY_COMPARE(m_service->HeldCount(), 1);
        // The handler has not run: the body is not all there.
        QCOMPARE(m_service->Requests().size(), 0);
        QVERIFY(!reply->isFinished());
        // Lets the service read the remaining bytes. The route then runs with the full body and
        // answers "5000 whole".
        m_service->ReleaseHolds();
        QCOMPARE(Finish(reply).body, QByteArray("5000 whole"));
        // Taken once: the next body is read straight through.
        QCOMPARE(Fetch("POST", QStringLiteral("http://webapi.vyn.example/put"), "abc").body,
                 QByteArray("3 whole"));
    }

    void requestBodyCutShortIsMarked()
    {
        AddBodySize();
        m_service->SetFault(QStringLiteral("POST"),
                            QStringLiteral("webapi"),
                            "/put",
                            FakeFault::HoldRequestAfter(100).Times(1));
        // A plain socket can announce 5000 bytes and stop after 400, which a complete request from
        // QNetworkAccessManager would not do.
        QTcpSocket socket;
        // Straight to the service: it is the proxy the application would use.
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHost, m_service->Port());
        QVERIFY(socket.waitForConnected());
        // The request line carries the full address, as a client writes it to a proxy.
        socket.write("POST http://webapi.vyn.example/put HTTP/1.1\r\nHost: webapi.vyn.example\r\n"
                     "Content-Length: 5000\r\n\r\n");
        // 400 bytes are beyond the 100 at which the fault holds the request, and short of the 5000
        // announced.
        socket.write(QByteArray(400, 'c'));
        QVERIFY(socket.waitForBytesWritten());
        QTRY_COMPARE(m_service->HeldCount(), 1);
        // The connection is dropped before the hold is released, so the service finds the end of
        // the data and does not wait for the other 4600 bytes.
        socket.abort();
        m_service->ReleaseHolds();
        // The broken request is still recorded, with the bytes that came and bodyComplete false.
        QTRY_COMPARE(m_service->Requests().size(), 1);
        const FakeRequest request = m_service->Requests().first();
        QVERIFY(!request.bodyComplete);
        QCOMPARE(request.body, QByteArray(400, 'c'));
    }

    void notJsonBody()
    {
        AddEcho(QStringLiteral("webapi"), "/files", R"({"state":true})");
        // The status stays 200, so a client can notice this fault only when it parses the body.
        m_service->SetFault(
            QStringLiteral("GET"), QStringLiteral("webapi"), "/files", FakeFault::NotJsonBody());
        const Result result = Fetch("GET", QStringLiteral("http://webapi.vyn.example/files"));
        QCOMPARE(result.status, 200);
        QJsonParseError error;
        QJsonDocument::fromJson(result.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }

    void signedInRoutesCheckTheCookie_data()
    {
        // The column holds placeholders such as SESSION, because each row has its own service and
        // the real cookie values exist only after SignIn().
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<bool>("signOutFirst");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("session cookie") << QByteArray("SESSION") << false << true;
        QTest::newRow("with blanks and extras")
            << QByteArray("PHPSESSID=x; SESSION_SPACED") << false << true;
        QTest::newRow("no cookie") << QByteArray() << false << false;
        QTest::newRow("wrong SEID") << QByteArray("WRONG_SEID") << false << false;
        QTest::newRow("signed out") << QByteArray("SESSION") << true << false;
    }

    void signedInRoutesCheckTheCookie()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(bool, signOutFirst);
        QFETCH(bool, accepted);
        // Edit() passes the service's state to the function and returns what the function returns,
        // here the new session.
        const FakeSession session = m_service->Edit([](FakeState &state) {
            state.AddAccount(kUserId, QStringLiteral("demo"), QStringLiteral("demo123"));
            return state.SignIn(kUserId);
        });
        // Signing out comes after the session was taken, so the row sends a cookie that was valid
        // a moment ago.
        if (signOutFirst)
            m_service->Edit([](FakeState &state) { state.SignOut(kUserId); });
        // The longer placeholder has to go first. SESSION is its beginning, so the other order
        // would leave "_SPACED" behind a normal cookie.
        cookie.replace("SESSION_SPACED",
                       "UID=" + session.uid + "; SEID=" + session.seid + "; CID=" + session.cid);
        cookie.replace("SESSION", session.CookieText());
        // Only SEID is wrong here; UID and CID belong to the live session, so those two must not
        // be enough.
        cookie.replace("WRONG_SEID", "UID=" + session.uid + ";SEID=0;CID=" + session.cid);
        // No access value is given, unlike in AddEcho(), so the service checks the cookie before
        // the handler runs.
        m_service->AddRoute(QStringLiteral("GET"),
                            QStringLiteral("webapi"),
                            "/user",
                            [](const FakeRequest &request, FakeReply &reply) {
                                reply.SetJson({{QStringLiteral("state"), true},
                                               {QStringLiteral("user_id"), request.userId}});
                                reply.SetCookie("PHPSESSID", "fresh");
                            });
        const Result result = Fetch(
            "GET", QStringLiteral("http://webapi.vyn.example/user"), {}, {{"Cookie", cookie}});
        const QJsonObject reply = JsonOf(result.body);
        QCOMPARE(reply.value(QStringLiteral("state")).toBool(), accepted);
        if (accepted) {
            QCOMPARE(reply.value(QStringLiteral("user_id")).toInt(), int(kUserId));
            QCOMPARE(result.setCookie, QByteArray("PHPSESSID=fresh; path=/"));
        } else {
            // The refusal is a JSON reply with errno 99 and a text that asks the user to sign in
            // again.
            QCOMPARE(reply.value(QStringLiteral("errno")).toInt(), 99);
            QVERIFY(reply.value(QStringLiteral("error"))
                        .toString()
                        .contains(QStringLiteral("重新登录")));
        }
    }

    void passwordDigestIsClientsForm()
    {
        const QByteArray digest = "cbdbe4936ce8be63184d9f2e13fc249234371b9a"; // SHA-1 of demo123
        // AddAccount() takes the password as plain text, while CheckPassword() is given the digest
        // a client would send.
        const qint64 found = m_service->Edit([&digest](FakeState &state) {
            state.AddAccount(kUserId, QStringLiteral("demo"), QStringLiteral("demo123"));
            return state.CheckPassword(QStringLiteral("demo"), digest);
        });
        QCOMPARE(found, kUserId);
        // A name without an account gives 0 instead of a user id, even with a digest that fits
        // another account.
        QCOMPARE(m_service->Edit([&digest](FakeState &state) {
            return state.CheckPassword(QStringLiteral("other"), digest);
        }),
                 qint64(0));
    }

    void codecHook_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("seen"); // what the handler saw: params or form
        QTest::addColumn<bool>("encodedReply");
        // The signed text is the query without k_ec: "a=1" has length 3, hence T3. The handler
        // sees a=1 only, so k_ec does not reach it.
        QTest::newRow("GET with query")
            << QByteArray("GET") << "http://webapi.vyn.example/echo?a=1&k_ec=T3" << QByteArray()
            << 200 << "a=1" << true;
        QTest::newRow("GET without query")
            << QByteArray("GET") << "http://webapi.vyn.example/echo?k_ec=T0" << QByteArray() << 200
            << "" << true;
        // The length is 3, so T9 does not fit and the request is refused with 400 before the
        // handler runs.
        QTest::newRow("GET with bad token")
            << QByteArray("GET") << "http://webapi.vyn.example/echo?a=1&k_ec=T9" << QByteArray()
            << 400 << "" << false;
        // The token is T0 although there is a body, since only the query is signed and it is empty
        // apart from k_ec.
        QTest::newRow("POST body") << QByteArray("POST") << "http://webapi.vyn.example/echo?k_ec=T0"
                                   << QByteArray("ENC:x=1&y=2") << 200 << "x=1&y=2" << true;
        // The token fits, but the body lacks "ENC:", so decoding fails and the status is 400.
        QTest::newRow("POST plain body in encoded mode")
            << QByteArray("POST") << "http://webapi.vyn.example/echo?k_ec=T0" << QByteArray("x=1")
            << 400 << "" << false;
        // The field decodes to "MSG:u=5&v=6", and the handler finds u and v in the form instead of
        // "data". Without k_ec the reply stays plain.
        QTest::newRow("data field")
            << QByteArray("POST") << "http://webapi.vyn.example/echo"
            << QByteArray("data=MSG%3Au%3D5%26v%3D6") << 200 << "u=5&v=6" << false;
        // Both layers apply: "ENC:" is taken off the body first, then the data field inside it is
        // opened. The k_ec item makes the reply encoded again.
        QTest::newRow("data field in encoded mode")
            << QByteArray("POST") << "http://webapi.vyn.example/echo?k_ec=T0"
            << QByteArray("ENC:data=MSG%3Au%3D5") << 200 << "u=5" << true;
    }

    void codecHook()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, seen);
        QFETCH(bool, encodedReply);
        m_service->SetCodec(std::make_shared<MarkerCodec>());
        // Sends back the fields it was given, from the query for GET and from the form for POST,
        // so the test can see them after decoding.
        const auto echo = [](const FakeRequest &request, FakeReply &reply) {
            const auto &fields
                = request.method == QStringLiteral("GET") ? request.params : request.form;
            QStringList pairs;
            for (auto it = fields.begin(); it != fields.end(); ++it)
                pairs << it.key() + QLatin1Char('=') + it.value();
            reply.contentType = "text/plain";
            reply.body = pairs.join(QLatin1Char('&')).toUtf8();
        };
        for (const QString &verb : {QStringLiteral("GET"), QStringLiteral("POST")})
            m_service->AddRoute(
                verb, QStringLiteral("webapi"), "/echo", echo, FakeService::Access::Open);
        const Result result = Fetch(method, url, body);
        QCOMPARE(result.status, status);
        if (status != 200)
            return;
        // A reply that was encoded without need would keep its "ENC|" and fail the comparison, so
        // the plain rows check that side as well.
        const QByteArray plain = encodedReply ? MarkerCodec::DecodeReply(result.body) : result.body;
        QCOMPARE(QString::fromUtf8(plain), seen);
    }

    void messageFieldOfReply()
    {
        m_service->SetCodec(std::make_shared<MarkerCodec>());
        // DecodeMessage() sets the key k1 on the way in, the request carries it as messageKey, and
        // EncodeMessage() uses it for the payload. No k_ec is sent, so the reply gets no outer
        // layer.
        m_service->AddRoute(
            QStringLiteral("POST"),
            QStringLiteral("lixian"),
            "/task",
            [this](const FakeRequest &request, FakeReply &reply) {
                reply.body = m_service->EncodeMessage(request, "payload");
            },
            FakeService::Access::Open);
        const Result result
            = Fetch("POST", QStringLiteral("http://lixian.vyn.example/task"), "data=MSG%3Aa%3D1");
        QCOMPARE(result.body, QByteArray("MSG[k1]:payload"));
        // value(0) gives an empty request when nothing was recorded, where an index would be out
        // of range.
        QCOMPARE(m_service->Requests().value(0).messageKey, QByteArray("k1"));
    }

    void undecodableEncodedReply()
    {
        m_service->SetCodec(std::make_shared<MarkerCodec>());
        AddEcho(QStringLiteral("webapi"), "/files", R"({"state":true})");
        const QString url = QStringLiteral("http://webapi.vyn.example/files?k_ec=T0");
        // Shows first that the reply decodes without the fault, so the failure below comes from
        // the fault and not from the route or the codec.
        QCOMPARE(MarkerCodec::DecodeReply(Fetch("GET", url).body), QByteArray(R"({"state":true})"));
        m_service->SetFault(QStringLiteral("GET"),
                            QStringLiteral("webapi"),
                            "/files",
                            FakeFault::UndecodableBody());
        const Result result = Fetch("GET", url);
        QCOMPARE(result.status, 200);
        // There has to be a body, or the empty result of DecodeReply() would say nothing about its
        // encoding.
        QVERIFY(!result.body.isEmpty());
        QCOMPARE(MarkerCodec::DecodeReply(result.body), QByteArray());
    }

    void tlsCertificateIsChecked_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("test CA trusted") << true;
        QTest::newRow("test CA unknown") << false;
    }

    void tlsCertificateIsChecked()
    {
        QFETCH(bool, trusted);
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend");
        const TestCertificateAuthority authority;
        QVERIFY(authority.IsValid());
        // The certificate names the host used in the address below, so in the trusted row the name
        // check passes too.
        const TestCertificateAuthority::Issued issued
            = authority.Issue({QStringLiteral("localhost"), QStringLiteral("127.0.0.1")});
        QVERIFY(m_service->StartTls(issued.certificatePem, issued.keyPem));
        // This host is outside the service's domains, so its full name serves as the label.
        AddEcho(QStringLiteral("localhost"), "/secure", "secret");

        QNetworkRequest request(
            QUrl(QStringLiteral("https://localhost:%1/secure").arg(m_service->TlsPort())));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // The authority is added to this one request's configuration and not to the process-wide
        // default, so the other row does not see it.
        if (trusted)
            config.addCaCertificate(QSslCertificate(authority.CertificatePem()));
        request.setSslConfiguration(config);
        // The request has to reach the TLS port directly, not through the application proxy. The
        // setting ends with this manager, as init() makes a new one.
        m_manager->setProxy(QNetworkProxy::NoProxy);
        const Result result = Finish(m_manager->get(request));
        if (trusted) {
            QCOMPARE(result.error, QNetworkReply::NoError);
            QCOMPARE(result.body, QByteArray("secret"));
        } else {
            QCOMPARE(result.error, QNetworkReply::SslHandshakeFailedError);
            // The client gives up during the handshake, before it sends any HTTP, so the service
            // must not have recorded a request.
            QVERIFY(m_service->Requests().isEmpty());
        }
    }

    void programPrintsPortAndLogsNoSecrets()
    {
        QProcess program;
        StartProgram(&program, {QStringLiteral("--demo")});
        if (QTest::currentTestFailed())
            return;

        // The query and the cookies carry values that are easy to find. The log may show the names
        // of the items but not these values.
        const Result result = Fetch("GET",
                                    QStringLiteral("http://webapi.vyn.example/x?token=t0psecret"),
                                    {},
                                    {{"Cookie", "UID=c00kievalue;SEID=s3cret"}});
        QCOMPARE(result.status, 404);
        // The client's connections are closed before the program is asked to end, in the same
        // order as in cleanup().
        m_manager.reset();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        // Being told to terminate has to count as a normal end, with exit code 0.
        QCOMPARE(program.exitCode(), 0);
        const QString log = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("GET webapi.vyn.example/x query[token]")),
                 qPrintable(log));
        // The names are listed in sorted order: SEID comes first although UID was sent first.
        QVERIFY(log.contains(QStringLiteral("cookies[SEID,UID]")));
        for (const char *secret : {"t0psecret", "c00kievalue", "s3cret"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
    }

    // In the demo a person plays the phone app for the newest QR code, one
    // line at a time on the program's standard input.
    void demoPhoneOnStandardInput()
    {
        QProcess program;
        StartProgram(&program, {QStringLiteral("--demo"), QStringLiteral("--quiet")});
        if (QTest::currentTestFailed())
            return;
        // Collects everything the program has written to standard error and is never emptied. Each
        // answer waited for must therefore be a text that has not come before, or the wait would
        // end at once.
        QByteArray said;
        const auto tell = [&](const QByteArray &text, const QByteArray &answer) {
            program.write(text + '\n');
            // The macro evaluates its condition again and again, and each time new output is
            // added, so an answer that arrives in pieces is still found.
            QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains(answer),
                                     20000);
        };

        // Nobody has asked for a QR code yet, so there is none to scan.
        tell("scan", "phone: no QR code yet");
        // Asking for a token creates the QR code that the phone commands then act on.
        const QJsonObject token
            = JsonOf(Fetch("GET",
                           QStringLiteral("http://qrcodeapi.vyn.example/api/1.0/windows/1.0/token"))
                         .body)
                  .value("data")
                  .toObject();
        const QString uid = token.value("uid").toString();
        QVERIFY(!uid.isEmpty());
        // The time is a JSON number, read as a double. The cast to qint64 writes it as whole
        // digits, without an exponent.
        const QString status
            = QStringLiteral("http://qrcodeapi.vyn.example/get/status/?uid=%1&sign=%2&time=%3")
                  .arg(uid, token.value("sign").toString())
                  .arg(qint64(token.value("time").toDouble()));
        // Asks the service anew on each call. The status goes from 0 to 1 with the scan and to 2
        // with the confirmation.
        const auto statusNow = [&] {
            return JsonOf(Fetch("GET", status).body)
                .value("data")
                .toObject()
                .value("status")
                .toInt();
        };
        QCOMPARE(statusNow(), 0);
        tell("scan", "phone: scanned " + uid.toLatin1());
        QCOMPARE(statusNow(), 1);
        // A user id that cannot be used brings the list of commands and leaves the code merely
        // scanned, as the next check shows.
        tell("confirm nobody", "phone: commands: scan, confirm [user id], expire");
        QCOMPARE(statusNow(), 1);
        // The answer names the code and the chosen user, so both are checked in one text.
        tell("confirm 10003", "phone: confirmed " + uid.toLatin1() + " as 10003");
        QCOMPARE(statusNow(), 2);

        m_manager.reset();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

VYN_TEST_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
