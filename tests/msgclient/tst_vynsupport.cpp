#include "common/CBaseThread.h"
#include "msgclient/Adapter.h"
#include "msgclient/CMainAppDetectThread.h"
#include "msgclient/CNetWorkDetectThread.h"
#include "msgclient/DataCenter.h"
#include "msgclient/Intervals.h"
#include "msgclient/ReconnectBackoff.h"
#include "msgclient/ThreadManager.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/fakemsgserver/FakeMessages.h"
#include "testing/fakemsgserver/FakeMsgServer.h"
#include "testing/fakeservice/FakeMessageRoutes.h"
#include "testing/fakeservice/FakePassport.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeSigning.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

#include <memory>

using namespace support;

namespace {
constexpr quint32 kUser = 10001;
// Far beyond any wait of the test: a worker that sleeps it through is seen.
constexpr int kLongPauseMs = 600000;

// The defaults name no lock and send pid 0. The pid is passed as a double, the form of a JSON
// number, which holds a value such as 4242 exactly.
QJsonObject Settings(const QString &cookie, qint64 pid = 0, const QString &lockFile = QString())
{
    return {{"user_id", QString::number(kUser)},
            {"cookie", cookie},
            {"setting", 0},
            {"user_agent", "Vyn-test"},
            {"pid", double(pid)},
            {"lockfile", lockFile},
            {"loglevel", 0}};
}

// The compact form ends without a newline, so two results appended to each other touch as "}{"
// with no separator.
QByteArray Compact(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Clears finished workers before counting, so that one which has ended but is still registered
// does not hold up the wait. The call changes the registry and is made repeatedly while polling.
bool AllEnded()
{
    ThreadManager::GetInstance()->ClearFinishedThreads();
    return ThreadManager::GetInstance()->Count() == 0;
}

// Asks by trying to start a second long connection: a null result means that one is already there.
// With none running, the attempt really starts a worker, and the answer is false.
bool LongConnectionRuns()
{
    // The registry refuses a second valid worker of the same kind.
    ThreadManager *registry = ThreadManager::GetInstance();
    // Taken before the attempt, to show that a refused start leaves no entry behind.
    const int before = registry->Count();
    QThread *probe
        = registry->StartThread(ThreadManager::LongConnect, QStringLiteral("LongConnect"));
    // A probe that did start is told to stop, or cleanup() would wait for a worker that no test
    // asked for.
    if (probe)
        registry->StopThread(ThreadManager::LongConnect, QStringLiteral("LongConnect"));
    return !probe && registry->Count() == before;
}
} // namespace

class TestVynSupport : public QObject
{
    Q_OBJECT

private:
    FakeService m_service;
    FakeSigning m_signing;
    // Built from the service and the signing object, so it has to be declared after both: members
    // are constructed in the order of their declaration.
    FakePassport m_passport{m_service, m_signing};
    FakeMessageRoutes m_routes;
    FakeMsgServer m_server;
    std::unique_ptr<Adapter> m_adapter;
    std::unique_ptr<QSignalSpy> m_quit;
    std::unique_ptr<FakeMain> m_main;
    // The main client's lock, held as a running main client holds it.
    std::unique_ptr<QLockFile> m_mainLock;
    // The cookie text of the session that init() signs in for the running test.
    QString m_cookie;

    // Replaces an earlier main client, so after a reconnect Documents() reads from the new object.
    // Returns false if the connection is not up within 20 seconds.
    bool ConnectMain()
    {
        m_main = std::make_unique<FakeMain>(CompanionProgram::Support);
        m_main->Connect();
        return QTest::qWaitFor([this] { return m_main->IsConnected(); }, 20000);
    }

    // The spy is attached before start(), so a quit signal sent during the start is counted too.
    void StartAdapter()
    {
        m_adapter = std::make_unique<Adapter>();
        m_quit = std::make_unique<QSignalSpy>(m_adapter.get(), &Adapter::quit);
        QVERIFY(m_adapter->start());
        QVERIFY(ConnectMain());
    }

    int Exits() const { return m_quit->count(); }

    // Tests for an empty spy first, because first() needs at least one element. Just the earliest
    // quit and its first argument, the exit code, are looked at.
    bool EndedWithZero() const
    {
        return !m_quit->isEmpty() && m_quit->first().first().toInt() == 0;
    }

    QList<QJsonObject> Documents() const { return m_main->Documents(); }

private slots:
    // The order matters: routes and the account are in place before the service starts, and the
    // server's address and the service's port are read after their starts. The application proxy
    // then leads Qt's HTTP requests to the local service, whatever host they name.
    void initTestCase()
    {
        m_passport.AddRoutes();
        m_routes.AddRoutes(m_service);
        m_service.Edit([](FakeState &state) {
            state.AddAccount(kUser, QStringLiteral("tester"), QStringLiteral("secret"));
        });
        QVERIFY(m_service.Start());
        QVERIFY(m_server.Start());
        m_routes.SetServers({m_server.Address()});
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void cleanupTestCase()
    {
        m_server.Stop();
        m_service.Stop();
    }

    void init()
    {
        // Polls and retries shrink to milliseconds so that a test sees many rounds quickly. The
        // heartbeat goes the other way, to ten minutes, and stays out of the frames seen by a
        // test.
        Intervals intervals;
        intervals.runDelayMs = 10;
        intervals.heartbeatMs = 600000;
        intervals.netErrorRetryMs = 50;
        intervals.reconnectUnitMs = 20;
        intervals.userIdPollMs = 10;
        intervals.watchdogMs = 20;
        intervals.livenessMs = 50;
        intervals.reportMs = 20;
        Intervals::SetForTest(intervals);
        // The backoff outlives a test; without the reset, failures counted in one that drops
        // connections would lengthen the first reconnect of the next.
        ReconnectBackoff::Shared().Reset();
        DataCenter::GetInstance()->ResetForTest();
        // Signs in anew for each test, since serviceEndsTheSignIn() ends the session of the same
        // user.
        const FakeSession session
            = m_service.Edit([](FakeState &state) { return state.SignIn(kUser); });
        m_cookie = QString::fromLatin1(session.CookieText());
        m_server.ClearFrames();
        // Taken before the adapter starts, so the lock is held for as long as the start-up
        // watchdog runs.
        m_mainLock = std::make_unique<QLockFile>(MainLockHolder::MainLockPath());
        QVERIFY(m_mainLock->tryLock(1000));
        StartAdapter();
        // The main client's connection ended the start-up watchdog.
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(), 20000);
    }

    // Takes things down from the outside in: the main client, the spy, then the adapter it
    // watches. The lock is released last, after the workers have ended, so none of them sees it go
    // free during the teardown.
    void cleanup()
    {
        m_main.reset();
        m_quit.reset();
        m_adapter.reset();
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(), 20000);
        m_mainLock.reset();
    }

    void exitFalseChangesNothing()
    {
        // Carries a user id that would show up in the hub if the document were taken for settings.
        // The second document serves as a marker: once its exit is seen, the first has been dealt
        // with and the absence of changes means something.
        m_main->SendJson({{"exit", false}, {"user_id", "10001"}});
        m_main->SendJson({{"exit", true}});
        QTRY_VERIFY_WITH_TIMEOUT(Exits() > 0, 20000);
        // The first was read before the second, and applied nothing.
        QVERIFY(DataCenter::GetInstance()->GetLoginInfo().userId.isEmpty());
        QCOMPARE(ThreadManager::GetInstance()->Count(), 0);
    }

    void exitTrueBeforeSettings()
    {
        m_main->SendJson({{"exit", true}});
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(), 20000);
    }

    void emptyObjectIsASettingsDocument()
    {
        // The hub is first given the opposite of the expected values, alive false and logout true,
        // so that the later checks can pass only if the empty document was applied.
        DataCenter *hub = DataCenter::GetInstance();
        hub->SetMainAppAlive(false);
        hub->SetLogoutInfo(true, QStringLiteral("old"));
        m_main->SendJson({});
        QTRY_VERIFY_WITH_TIMEOUT(hub->GetMainAppAlive(), 20000);
        QVERIFY(!hub->GetLogoutInfo().logout);
        QVERIFY(hub->GetLoginInfo().userId.isEmpty());
        // A missing key gives a null string and QCOMPARE treats null and empty alike, so this
        // holds whether the cookie is absent or stored as empty.
        QCOMPARE(hub->GetLoginInfo().cookies.value(QStringLiteral("cookie")), QString());
        QVERIFY(LongConnectionRuns());
    }

    void documentsInAnyChunking_data()
    {
        QTest::addColumn<QList<int>>("chunking");
        QTest::addColumn<bool>("joined");
        // The cut at 40 falls inside the first document, whose quoted keys alone take 63 bytes.
        // The reader has to keep the partial text until the rest arrives.
        QTest::newRow("one document split in two writes") << QList<int>{40, 10000} << false;
        QTest::newRow("1-byte writes") << QList<int>{1} << false;
        QTest::newRow("two documents in one write") << QList<int>() << true;
    }

    // The user agent tells the two documents apart, and the later one must win. Both are full
    // settings, yet the registry ends with one worker: the second document must not add another
    // long connection.
    void documentsInAnyChunking()
    {
        QFETCH(QList<int>, chunking);
        QFETCH(bool, joined);
        m_main->SetChunking(chunking);
        QJsonObject first = Settings(m_cookie);
        first.insert("user_agent", "first");
        QJsonObject second = Settings(m_cookie);
        second.insert("user_agent", "second");
        if (joined) {
            m_main->SendRaw(Compact(first) + Compact(second));
        } else {
            m_main->SendJson(first);
            m_main->SendJson(second);
        }
        DataCenter *hub = DataCenter::GetInstance();
        QTRY_COMPARE_WITH_TIMEOUT(hub->GetUserAgent(), QStringLiteral("second"), 20000);
        QCOMPARE(hub->GetLoginInfo().cookies.value(QStringLiteral("cookie")), m_cookie);
        QCOMPARE(hub->GetLoginInfo().userId, QString::number(kUser));
        QVERIFY(LongConnectionRuns());
        QCOMPARE(ThreadManager::GetInstance()->Count(), 1);
    }

    void reportsFromTheMessageServer()
    {
        // Both messages are queued before the settings go out, because the settings make the
        // worker connect and fetch.
        const QString face = QStringLiteral("http://img.vyn.example/face/2.png");
        m_server.QueueMessage(kUser, FakeMessages::Face(face));
        m_server.QueueMessage(kUser, FakeMessages::Vip(6, 1893456000));
        m_main->SendJson(Settings(m_cookie));
        // One answer brings both; a report tick may fall between them.
        const auto reported = [this] {
            QJsonObject all;
            for (const QJsonObject &document : Documents()) {
                for (auto it = document.begin(); it != document.end(); ++it)
                    all.insert(it.key(), it.value());
            }
            return all;
        };
        const QJsonObject expected{
            {"user_face", face}, {"vip_level", 6}, {"expire_time", 1893456000}};
        QTRY_COMPARE_WITH_TIMEOUT(reported(), expected, 20000);
        // More than two documents would mean that a value was reported again without having
        // changed.
        QVERIFY(Documents().size() <= 2);
    }

    void changesOfOneTickInOneReport()
    {
        m_main->SendJson({});
        DataCenter *hub = DataCenter::GetInstance();
        // The worker starts after the settings are stored, so waiting for it keeps the values set
        // below from being overwritten by the document.
        QTRY_COMPARE_WITH_TIMEOUT(ThreadManager::GetInstance()->Count(), 1, 20000);
        hub->SetNetworkDown(true);
        hub->SetUserFace(QStringLiteral("face.png"));
        // 2^40 does not fit in 32 bits, so a narrowed expiry time would show. As a JSON double it
        // is still exact, being below 2^53.
        hub->SetVipInfo(3, qint64(1) << 40);
        QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), 1, 20000);
        const QJsonObject expected{{"net_error", true},
                                   {"user_face", "face.png"},
                                   {"vip_level", 3},
                                   {"expire_time", double(qint64(1) << 40)}};
        QCOMPARE(Documents().first(), expected);
        hub->SetNetworkDown(false);
        // The second report holds just the field that changed; face and vip data, already sent,
        // are not repeated.
        QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), 2, 20000);
        QCOMPARE(Documents().last(), QJsonObject({{"net_error", false}}));
    }

    // A pending logout pushes out other changes: the face is set first, yet the one document sent
    // has the logout key alone. The quit signal must come once.
    void logoutBesideAChange()
    {
        DataCenter *hub = DataCenter::GetInstance();
        hub->SetUserFace(QStringLiteral("face.png"));
        hub->SetLogoutInfo(true, QStringLiteral("已在别处登录"));
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), 1, 20000);
        QCOMPARE(Documents().first(), QJsonObject({{"logout", "已在别处登录"}}));
        QCOMPARE(Exits(), 1);
    }

    void serviceEndsTheSignIn()
    {
        m_main->SendJson(Settings(m_cookie));
        // The query frame shows that the worker is connected. The session is ended before the
        // connection is dropped, or a reconnect after some 20 ms could still find it valid.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.FramesOf(FakeMsgFrame::Query).size() == 1, 20000);
        m_service.Edit([](FakeState &state) { state.SignOut(kUser); });
        m_server.DropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), 1, 20000);
        QCOMPARE(Documents().first(),
                 QJsonObject({{"logout", QStringLiteral("登录状态已失效，请重新登录")}}));
    }

    void watchdogOnTheMainLock_data()
    {
        QTest::addColumn<int>("announced"); // 0: the holder's own pid; -1: no holder
        QTest::addColumn<int>("sent");      // -1: the holder's pid
        QTest::addColumn<bool>("alive");
        // The lock counts as alive when its holder's pid equals the pid sent. In the second row it
        // announces 424242 while the child's real pid is sent, so the answer is false; in the last
        // row pid 0 is sent and the same 424242 is accepted.
        QTest::newRow("held by the pid sent") << 0 << -1 << true;
        QTest::newRow("held by another pid") << 424242 << -1 << false;
        QTest::newRow("not held") << -1 << 4242 << false;
        QTest::newRow("held, pid 0 sent") << 424242 << 0 << true;
    }

    void watchdogOnTheMainLock()
    {
        QFETCH(int, announced);
        QFETCH(int, sent);
        QFETCH(bool, alive);
        // The lock is this row's.
        m_mainLock.reset();
        // Takes the lock under a pid of its choosing, which works only after the fixture's own
        // lock has been given up above.
        MainLockHolder holder;
        if (announced >= 0)
            QVERIFY(holder.Hold(announced));
        // Zero is a value to send, not a request for the default; only a negative entry is
        // replaced by the holder's pid.
        const qint64 pid = sent >= 0 ? sent : holder.ChildPid();
        m_main->SendJson(Settings(m_cookie, pid, MainLockHolder::MainLockPath()));
        // The settings start the long connection after they are stored.
        QTRY_COMPARE_WITH_TIMEOUT(ThreadManager::GetInstance()->Count(), 1, 20000);
        QCOMPARE(DataCenter::GetInstance()->GetMainAppLockFile(), MainLockHolder::MainLockPath());
        QCOMPARE(CMainAppDetectThread::IsMainAppAlive(), alive);
        // While the main client is connected nothing looks at the lock.
        QCOMPARE(ThreadManager::GetInstance()->Count(), 1);
        // Losing the main client brings the watchdog in. With a live lock the count goes from 1 to
        // 2, long connection plus watchdog; otherwise the program quits.
        m_main->Disconnect();
        if (alive) {
            QTRY_COMPARE_WITH_TIMEOUT(ThreadManager::GetInstance()->Count(), 2, 20000);
            QVERIFY(ConnectMain());
            // The reconnect stops the watchdog; the program goes on.
            QTRY_COMPARE_WITH_TIMEOUT(ThreadManager::GetInstance()->Count(), 1, 20000);
            QCOMPARE(Exits(), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(), 20000);
        }
    }

    void theExitDoesNotWaitOutAPause_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::newRow("watchdog, the main client gone") << "watchdog";
        QTest::newRow("long connection waiting for a user") << "user";
        QTest::newRow("network watchdog") << "network";
    }

    // The program ends by stopping its workers and waiting for them: each
    // one caught in its pause ends at the stop, within the watchdog's step
    // of the default periods, not when its pause runs out.
    void theExitDoesNotWaitOutAPause()
    {
        QFETCH(QString, worker);
        Intervals intervals = Intervals::Get();
        intervals.watchdogMs = kLongPauseMs;
        intervals.userIdPollMs = kLongPauseMs;
        Intervals::SetForTest(intervals);
        QSemaphore probed;
        CNetWorkDetectThread::SetProbeForTest([&probed] {
            probed.release();
            return true;
        });
        // Declared after the semaphore, so it runs first on leaving, also after a failed check:
        // the probe is removed before the semaphore it refers to is destroyed.
        const auto unprobe = qScopeGuard([] { CNetWorkDetectThread::SetProbeForTest({}); });
        ThreadManager *registry = ThreadManager::GetInstance();
        if (worker == QLatin1String("watchdog")) {
            // As a main client killed outright: its lock given back, its channel dropped.
            m_mainLock.reset();
            m_main->Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(), 20000);
        } else if (worker == QLatin1String("user")) {
            // The registry returns a plain QThread; the cast gives access to the thread id, which
            // is polled as the sign that the worker has begun to run.
            auto *waiting = static_cast<CBaseThread *>(
                registry->StartThread(ThreadManager::LongConnect, QStringLiteral("LongConnect")));
            QVERIFY(waiting);
            // Running: no user is ever given, so it is at its first look or in its pause.
            QTRY_VERIFY_WITH_TIMEOUT(waiting->GetThreadId() != 0, 20000);
        } else {
            QVERIFY(registry->StartThread(ThreadManager::NetworkDetect, QStringLiteral("Network")));
            // Waits until the worker has made at least one probe, so the stop meets a thread that
            // is in its loop.
            QVERIFY(probed.tryAcquire(1, 20000));
        }
        // Just the chosen worker is registered, so the wait below measures that one alone.
        QCOMPARE(registry->Count(), 1);
        // Uses a default-constructed Intervals rather than the ones in force, whose watchdog
        // period is now 600000 ms: with that limit a worker could sleep out its pause and still
        // pass.
        QVERIFY(registry->StopAllAndWait(Intervals().watchdogMs));
    }

    void foreignLockPathIgnored()
    {
        const QString foreign = QDir::tempPath() + QStringLiteral("/elsewhere-lockfile");
        m_main->SendJson(Settings(m_cookie, 4242, foreign));
        // The pid comes from the same document, so its arrival shows that the settings were
        // applied while the path was left out. The last check makes sure that nobody created a
        // file there, as trying a QLockFile would.
        QTRY_COMPARE_WITH_TIMEOUT(DataCenter::GetInstance()->GetMainAppPid(), 4242, 20000);
        QCOMPARE(DataCenter::GetInstance()->GetMainAppLockFile(), QString());
        QVERIFY(!QFile::exists(foreign));
    }
};

VYN_TEST_MAIN(TestVynSupport)
#include "tst_vynsupport.moc"
