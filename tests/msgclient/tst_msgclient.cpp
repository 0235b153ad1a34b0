/*
 * Runs the message client in one process with a fake HTTP service and a fake message server, and
 * judges it by what those two receive and by what reaches the shared DataCenter. A test makes a
 * client, lets the server push, garble or drop something, and waits until the counts of frames,
 * connections and login checks fit. The intervals, the back-off, the clock and the DataCenter are
 * shared by the whole process, so init() sets them anew before each test and cleanup() ends the
 * client and its workers after it. Waits go up to 20 seconds, while the intervals are cut to
 * milliseconds.
 */
#include "common/Clock.h"
#include "common/StringEncrypt.h"
#include "msgclient/ClientThread.h"
#include "msgclient/DataCenter.h"
#include "msgclient/Intervals.h"
#include "msgclient/MsgClient.h"
#include "msgclient/ReconnectBackoff.h"
#include "msgclient/ThreadManager.h"
#include "testing/fakemsgserver/FakeMessages.h"
#include "testing/fakemsgserver/FakeMsgServer.h"
#include "testing/fakeservice/FakeMessageRoutes.h"
#include "testing/fakeservice/FakePassport.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeSigning.h"
#include "testing/support/TestMain.h"

#include <QJsonArray>
#include <QNetworkProxy>

#include <atomic>
#include <memory>

using namespace support;

namespace {
constexpr quint32 kUser = 10001;
// Checks() counts requests by this exact path, and the faults are set on the same one, so a change
// to the client's check address must be made here too, or the counts stay at 0.
const QByteArray kCheckPath = "/app/1.0/windows/5.0.1/check/sso";
const QString kLogoutMessage = QStringLiteral("登录状态已失效，请重新登录");
} // namespace

class TestMsgClient : public QObject
{
    Q_OBJECT

private:
    FakeService m_service;
    FakeSigning m_signing;
    // Built from references to the two members above it. Members are constructed in the order of
    // declaration, so it has to stay below them.
    FakePassport m_passport{m_service, m_signing};
    FakeMessageRoutes m_routes;
    FakeMsgServer m_server;
    // Shared with the clock source, which keeps its own reference, and atomic because the source
    // may be read from a worker thread while a test moves the time.
    std::shared_ptr<std::atomic<qint64>> m_nowMs = std::make_shared<std::atomic<qint64>>();
    std::unique_ptr<MsgClient> m_client;
    QString m_cookie;
    // The server's connection counter runs on through all tests; this is its value at the end of
    // init(), which Accepted() subtracts.
    int m_acceptedBefore = 0;

    // Login checks since init() emptied the service's request list, counting those that failed or
    // were left hanging as well.
    int Checks() const
    {
        int checks = 0;
        for (const FakeRequest &request : m_service.Requests())
            checks += request.path == kCheckPath ? 1 : 0;
        return checks;
    }

    int Accepted() const { return m_server.AcceptedConnections() - m_acceptedBefore; }
    int Count(FakeMsgFrame::Kind kind) const { return m_server.FramesOf(kind).size(); }
    bool Running() const { return m_client && m_client->GetStep() == MsgClient::Running; }

    // Started, logged in and queried, the heartbeat timer running.
    bool StartRunning()
    {
        // Assigning a new client also destroys one left from before. The result is false if the
        // running step is not reached in time, so callers wrap it in QVERIFY.
        m_client = std::make_unique<MsgClient>();
        return QTest::qWaitFor([this] { return Running(); }, 20000);
    }

    // Changes a copy of the current set, so the short retry and time-out values from init() stay
    // in force. The tests call it before they make the client.
    void SetHeartbeat(int periodMs, int answerMs)
    {
        Intervals intervals = Intervals::Get();
        intervals.heartbeatMs = periodMs;
        intervals.heartbeatAnswerMs = answerMs;
        Intervals::SetForTest(intervals);
    }

    // Both halves are needed: just after a drop the client may still report the running step of
    // the old connection, and a new connection is counted before its login is through. The number
    // must match exactly, so one connection too many ends in a time-out instead of passing.
    bool RunningOn(int connection)
    {
        return QTest::qWaitFor([=] { return Accepted() == connection && Running(); }, 20000);
    }

private slots:
    void initTestCase()
    {
        m_passport.AddRoutes();
        m_routes.AddRoutes(m_service);
        m_service.Edit([](FakeState &state) {
            state.AddAccount(kUser, QStringLiteral("tester"), QStringLiteral("secret"));
        });
        QVERIFY(m_service.Start());
        QVERIFY(m_server.Start());
        // Requests go out under their usual host names and reach the fake service as their HTTP
        // proxy. This comes after Start() because the proxy needs the port of the started service.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
        // The pointer is captured by value, so the source does not depend on the fixture's
        // lifetime. From here on time stands still unless a test moves it.
        Clock::SetSourceForTest([now = m_nowMs] { return now->load(); });
    }

    void cleanupTestCase()
    {
        m_server.Stop();
        m_service.Stop();
        Clock::SetSourceForTest({});
    }

    void init()
    {
        *m_nowMs = qint64(1700000000) * 1000 + 123;
        // Starts from the default values rather than from Get(), so nothing a previous test
        // changed is carried over.
        Intervals intervals;
        intervals.runDelayMs = 10;
        // No heartbeat unless a test asks for it: one sent into a connection
        // the server just dropped would add a second login check.
        intervals.heartbeatMs = 600000;
        intervals.netErrorRetryMs = 50;
        intervals.reconnectUnitMs = 20;
        intervals.socketWaitMs = 10000;
        intervals.requestTimeoutMs = 10000;
        intervals.userIdPollMs = 10;
        Intervals::SetForTest(intervals);
        ReconnectBackoff::Shared().Reset();

        // A new sign-in for each test, since serviceEndsTheSignIn() leaves the user signed out at
        // the service.
        const FakeSession session
            = m_service.Edit([](FakeState &state) { return state.SignIn(kUser); });
        m_cookie = QString::fromLatin1(session.CookieText());
        DataCenter *hub = DataCenter::GetInstance();
        // Must come before SetLoginInfo(), or the reset would take the new login with it.
        hub->ResetForTest();
        hub->SetLoginInfo({{{QStringLiteral("cookie"), m_cookie}}, QString::number(kUser)});

        m_routes.SetServers({m_server.Address()});
        m_server.SetCompressReplies(false);
        m_server.SetAnswerQueries(true);
        m_server.SetEchoHeartbeats(true);
        m_server.SetReplyChunkSize(0);
        m_server.ClearFrames();
        // Taken last among the server's settings, and the requests are emptied after it, so that a
        // test's counts begin at zero.
        m_acceptedBefore = m_server.AcceptedConnections();
        m_service.ClearRequests();
        m_service.ClearFaults();
    }

    void cleanup()
    {
        m_client.reset();
        ThreadManager::GetInstance()->StopAll();
    }

    void stepsInOrder()
    {
        // The first entry is no "host:port" and is passed over.
        m_routes.SetServers({QStringLiteral("127.0.0.1:1:2"), m_server.Address()});
        // A heartbeat soon, but a full minute for its answer: the watchdog cannot start a login
        // check that would spoil the zero expected at the end.
        SetHeartbeat(100, 60000);
        QVERIFY(StartRunning());
        QTRY_VERIFY_WITH_TIMEOUT(Count(FakeMsgFrame::Heartbeat) > 0, 20000);
        QCOMPARE(Accepted(), 1);
        const QList<FakeMsgFrame> frames = m_server.Frames();
        QCOMPARE(frames[0].kind, FakeMsgFrame::Login);
        QCOMPARE(frames[1].kind, FakeMsgFrame::Query);
        QCOMPARE(frames[2].kind, FakeMsgFrame::Heartbeat);

        const FakeMsgFrame login = frames[0];
        QVERIFY(login.opened);
        QCOMPARE(login.version, quint16(1));
        QCOMPARE(login.code, quint8(5));
        QCOMPARE(login.userId, kUser);
        QCOMPARE(login.sequence, 0u);
        QCOMPARE(login.command, 0u);
        // The client joins the cookies with "&" and then percent-encodes the whole text as one
        // value: "a=1;b=2" becomes "a=1&b=2" and goes out as "a%3D1%26b%3D2".
        QString cookie = m_cookie;
        cookie.replace(QLatin1Char(';'), QLatin1Char('&'));
        QCOMPARE(login.text, "cookie=" + cookie.toUtf8().toPercentEncoding());
        // The upper half of the message id counts units of 1024 ms. With the clock at
        // 1700000000123 the shift gives 1660156250, and less 1479234375 that is 180921875. It can
        // be compared exactly because the clock stands still.
        QCOMPARE(login.idHigh, quint32((m_nowMs->load() >> 10) - 1479234375));

        const FakeMsgFrame query = frames[1];
        QVERIFY(query.opened);
        QCOMPARE(query.sequence, 1u);
        QCOMPARE(query.command, 0x01001002u);
        QCOMPARE(query.text, QByteArray(R"({"id":"0", "type":7301, "max":"100"})"));

        // The server list is fetched first, and a plain start needs no login check.
        const QList<FakeRequest> requests = m_service.Requests();
        QCOMPARE(requests.first().path, QByteArray("/get_tcp_server"));
        QCOMPARE(requests.first().method, QStringLiteral("POST"));
        QCOMPARE(Checks(), 0);
    }

    void pushAnsweredByAQuery()
    {
        QVERIFY(StartRunning());
        m_server.Push(7);
        QTRY_COMPARE_WITH_TIMEOUT(Count(FakeMsgFrame::Query), 2, 20000);
        // The login frame has sequence 0 and the start-up query 1, so the query sent for the
        // notice carries 2.
        QCOMPARE(m_server.FramesOf(FakeMsgFrame::Query).last().sequence, 2u);
        // The answer in the running state only tells the main client to look again.
        QTRY_VERIFY_WITH_TIMEOUT(DataCenter::GetInstance()->HasVipInfo(), 20000);
        int level = 0;
        qint64 expiry = 0;
        QVERIFY(DataCenter::GetInstance()->TakeVipInfo(level, expiry));
        QCOMPARE(level, 100);
        QCOMPARE(expiry, qint64(100));
        QTRY_COMPARE_WITH_TIMEOUT(Checks(), 1, 20000);
    }

    // Answers are switched off after the start, so the query for the first notice stays open. A
    // second notice then must not send another query; it sets the vip info and checks the login
    // instead. The wait between the pushes makes sure that query is already out.
    void pushWhileAQueryIsOpen()
    {
        QVERIFY(StartRunning());
        m_server.SetAnswerQueries(false);
        m_server.Push(1);
        QTRY_COMPARE_WITH_TIMEOUT(Count(FakeMsgFrame::Query), 2, 20000);
        m_server.Push(2);
        QTRY_COMPARE_WITH_TIMEOUT(Checks(), 1, 20000);
        QVERIFY(DataCenter::GetInstance()->HasVipInfo());
        QCOMPARE(Count(FakeMsgFrame::Query), 2);
    }

    // Both notices may arrive in a single read, so the client has to go on taking frames until its
    // buffer holds no whole one. Stopping after the first would leave the login check out.
    void twoNoticesInOneWrite()
    {
        QVERIFY(StartRunning());
        // Unanswered, so that the answer's own check cannot join the second's.
        m_server.SetAnswerQueries(false);
        m_server.Send(FakeMsgServer::NoticeFrame(1) + FakeMsgServer::NoticeFrame(2));
        // The first asks again; the second finds that query open and checks the login.
        QTRY_COMPARE_WITH_TIMEOUT(Checks(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Count(FakeMsgFrame::Query), 2, 20000);
    }

    // A level and expiry of -1 mean that no vip info is expected, since messages() starts its
    // variables there. The chunk is the size of the server's writes, with 0 for no splitting. The
    // rows also fix how loosely the numbers are read: "3" counts as 3, 1.5e9 as 1500000000, and an
    // expiry of 9.5 is cut to 9.
    void messages_data()
    {
        QTest::addColumn<QJsonArray>("entries");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<int>("checks");
        const QString face = QStringLiteral("http://img.vyn.example/face/1.png");
        const QJsonObject vipData{
            {"vip_info",
             QJsonObject{{"vip", QJsonArray{QJsonObject{{"mark", 2}, {"expire", 9.5}}}}}}};
        QTest::newRow("picture") << QJsonArray{FakeMessages::Face(face)} << false << 0 << face << -1
                                 << qint64(-1) << 0;
        QTest::newRow("membership") << QJsonArray{FakeMessages::Vip(5, 1893456000)} << false << 0
                                    << QString() << 5 << qint64(1893456000) << 0;
        QTest::newRow("mark as text") << QJsonArray{FakeMessages::Vip("3", 1.5e9)} << false << 0
                                      << QString() << 3 << qint64(1500000000) << 0;
        QTest::newRow("types as text") << QJsonArray{QJsonObject{
            {"t", "599999"}, {"data", QJsonObject{{"t", "138"}, {"data", vipData}}}}}
                                       << false << 0 << QString() << 2 << qint64(9) << 0;
        QTest::newRow("149 checks the login") << QJsonArray{FakeMessages::Entry(149)} << false << 0
                                              << QString() << -1 << qint64(-1) << 1;
        QTest::newRow("601010 checks the login") << QJsonArray{FakeMessages::Entry(601010)} << false
                                                 << 0 << QString() << -1 << qint64(-1) << 1;
        QTest::newRow("other kinds pass")
            << QJsonArray{FakeMessages::Entry(7), QJsonObject{{"t", 580001}}} << false << 0
            << QString() << -1 << qint64(-1) << 0;
        QTest::newRow("compressed answer")
            << QJsonArray{FakeMessages::Face(face)} << true << 0 << face << -1 << qint64(-1) << 0;
        QTest::newRow("answers in 1-byte writes")
            << QJsonArray{FakeMessages::Face(face), FakeMessages::Vip(4, 77)} << false << 1 << face
            << 4 << qint64(77) << 0;
    }

    void messages()
    {
        QFETCH(QJsonArray, entries);
        QFETCH(bool, compress);
        QFETCH(int, chunk);
        QFETCH(QString, face);
        QFETCH(int, level);
        QFETCH(qint64, expiry);
        QFETCH(int, checks);
        // Queued before the client exists, so the start-up query fetches them. An answer to a
        // later query would add a login check of its own, as pushAnsweredByAQuery() shows.
        for (const QJsonValue &entry : entries)
            m_server.QueueMessage(kUser, entry.toObject());
        m_server.SetCompressReplies(compress);
        m_server.SetReplyChunkSize(chunk);
        SetHeartbeat(100, 60000);
        QVERIFY(StartRunning());
        QTRY_COMPARE_WITH_TIMEOUT(Checks(), checks, 20000);
        // A few echoed heartbeats later nothing more has come.
        const int heartbeats = Count(FakeMsgFrame::Heartbeat);
        QTRY_VERIFY_WITH_TIMEOUT(Count(FakeMsgFrame::Heartbeat) >= heartbeats + 3, 20000);
        QCOMPARE(Checks(), checks);
        DataCenter *hub = DataCenter::GetInstance();
        QCOMPARE(hub->TakeUserFace(), face);
        // The return value is not looked at: if nothing was stored, both variables keep their -1
        // and match the row.
        int takenLevel = -1;
        qint64 takenExpiry = -1;
        hub->TakeVipInfo(takenLevel, takenExpiry);
        QCOMPARE(takenLevel, level);
        QCOMPARE(takenExpiry, expiry);
        QCOMPARE(Accepted(), 1);
    }

    void heartbeatWatchdog_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::newRow("answered heartbeats") << true;
        QTest::newRow("a silent server") << false;
    }

    void heartbeatWatchdog()
    {
        QFETCH(bool, echo);
        // The 200 ms for an answer end before the next heartbeat at 300 ms. When the fourth
        // heartbeat has been sent, the waits of the first three are therefore over, and a wrong
        // alarm on an answered one would already show in the count.
        SetHeartbeat(300, 200);
        m_server.SetEchoHeartbeats(echo);
        m_client = std::make_unique<MsgClient>();
        QTRY_VERIFY_WITH_TIMEOUT(Count(FakeMsgFrame::Heartbeat) >= 4, 20000);
        if (echo)
            QCOMPARE(Checks(), 0);
        else
            QTRY_VERIFY_WITH_TIMEOUT(Checks() >= 2, 20000);
        // A silent server is asked about, not replaced.
        QCOMPARE(Accepted(), 1);
    }

    // Three losses in a row, each followed by one login check and one new connection. The first
    // two fall at the same moment of the stopped clock, so the back-off climbs from 1 to 2; after
    // 6000 ms more the next loss starts at 1 again.
    void reconnectBacksOff()
    {
        QVERIFY(StartRunning());
        // Four bytes that start no known frame. The stream cannot be followed beyond them, so the
        // client gives the connection up itself.
        m_server.Send("XXXX");
        QVERIFY(RunningOn(2));
        QCOMPARE(ReconnectBackoff::Shared().Current(), 1);
        // The server numbers its connections through all tests, hence the starting value in the
        // sum.
        QCOMPARE(m_server.FramesOf(FakeMsgFrame::Login).last().connection, m_acceptedBefore + 2);

        m_server.DropConnections();
        QVERIFY(RunningOn(3));
        QCOMPARE(ReconnectBackoff::Shared().Current(), 2);

        *m_nowMs += 6000;
        m_server.DropConnections();
        QVERIFY(RunningOn(4));
        QCOMPARE(ReconnectBackoff::Shared().Current(), 1);
        QCOMPARE(Checks(), 3);
    }

    void oversizedLengthReconnects()
    {
        QVERIFY(StartRunning());
        // A response head of 16 bytes: magic, sequence 1, no compression, and a length of
        // 0x01000001, which is 16 MiB and one byte. No body follows, so the client has to refuse
        // on the head alone rather than wait for the rest.
        QByteArray head("JOOS");
        head += QByteArray::fromHex("01000000"
                                    "00000000"
                                    "01000001");
        m_server.Send(head);
        QVERIFY(RunningOn(2));
    }

    // The drop makes the client ask the passport before it reconnects. The answer that the user is
    // signed out ends in a logout with its message, and no second connection is opened.
    void serviceEndsTheSignIn()
    {
        QVERIFY(StartRunning());
        m_service.Edit([](FakeState &state) { state.SignOut(kUser); });
        m_server.DropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(DataCenter::GetInstance()->GetLogoutInfo().logout, 20000);
        QCOMPARE(DataCenter::GetInstance()->GetLogoutInfo().message, kLogoutMessage);
        QCOMPARE(Checks(), 1);
        QCOMPARE(Accepted(), 1);
    }

    // A status of 500 says nothing about the login, so it must cause neither a logout nor a
    // reconnect. The check is repeated, here every 50 ms, and the first good answer after
    // ClearFaults() lets the client connect again.
    void failingPassportAskedAgain()
    {
        QVERIFY(StartRunning());
        m_service.SetFault(
            "GET", QStringLiteral("passport"), kCheckPath, FakeFault::WithStatus(500));
        m_server.DropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(Checks() >= 4, 20000);
        QCOMPARE(Accepted(), 1);
        m_service.ClearFaults();
        QVERIFY(RunningOn(2));
    }

    // The retry timer's period passes many times while a check hangs; none
    // of its turns starts another check, and the one answer that comes after
    // the hangs reconnects once.
    void hangingCheckRunsAlone()
    {
        Intervals intervals = Intervals::Get();
        intervals.requestTimeoutMs = 500;
        Intervals::SetForTest(intervals);
        QVERIFY(StartRunning());
        // The first hang's time-out starts the retry timer; the second hang outlasts ten periods.
        m_service.SetFault(
            "GET", QStringLiteral("passport"), kCheckPath, FakeFault::Hanging().Times(2));
        m_server.DropConnections();
        QVERIFY(RunningOn(2));
        // Two checks that hung and the one that was answered.
        QCOMPARE(Checks(), 3);
        // Past the longest back-off (10 units) several times over.
        QTest::qWait(50 * intervals.reconnectUnitMs);
        QCOMPARE(Checks(), 3);
        QCOMPARE(Accepted(), 2);
        QVERIFY(Running());
    }

    // Starts the worker directly, without a MsgClient. With no user set it polls every 10 ms, so
    // 300 ms without a frame cover many polls; once the login is back, the login and query frames
    // must follow without a restart.
    void workerStartsOnceAUserIsKnown()
    {
        DataCenter *hub = DataCenter::GetInstance();
        const LoginInfo login = hub->GetLoginInfo();
        hub->SetLoginInfo(LoginInfo());
        QThread *worker = ThreadManager::GetInstance()->StartThread(ThreadManager::LongConnect,
                                                                    QStringLiteral("LongConnect"));
        QVERIFY(worker);
        QVERIFY(!m_server.WaitForFrames(1, 300));
        hub->SetLoginInfo(login);
        QVERIFY(m_server.WaitForFrames(2, 20000));
        QCOMPARE(m_server.Frames().first().kind, FakeMsgFrame::Login);
        ThreadManager::GetInstance()->StopAll();
        // StopAll() does not promise that the thread has ended, so this waits for it before the
        // finished threads are cleared.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
        ThreadManager::GetInstance()->ClearFinishedThreads();
    }

    // StopAllAndWait() has to cover both kinds of worker. Both are looked at straight after it
    // without further waiting, so a thread still winding down would fail the test.
    void endWaitsForEveryWorker()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        QThread *connect = threads->StartThread(ThreadManager::LongConnect, QStringLiteral("end"));
        QThread *detect = threads->StartThread(ThreadManager::MainAppDetect, QStringLiteral("end"));
        QVERIFY(connect && detect);
        QVERIFY(threads->StopAllAndWait(20000));
        QVERIFY(connect->isFinished());
        QVERIFY(detect->isFinished());
        threads->ClearFinishedThreads();
    }
};

VYN_TEST_MAIN(TestMsgClient)
#include "tst_msgclient.moc"
