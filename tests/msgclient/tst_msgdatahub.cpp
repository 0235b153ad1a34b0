/*
 * Checks the client's shared state and the threads around it: hub settings, thread registry, both
 * watchdogs, reconnect delay and the rule for whether the main program is alive. Hub, registry,
 * intervals, clock source and network probe are process-wide, so init resets the hub and shortens
 * the intervals before each test, and cleanup empties the registry before it drops the probe and
 * the clock source. Tests with a _data twin take their rows from it. Thread tests poll for an
 * outcome for up to 10 s instead of relying on a fixed pause.
 */
#include "common/Clock.h"
#include "msgclient/CMainAppDetectThread.h"
#include "msgclient/CNetWorkDetectThread.h"
#include "msgclient/ClientThread.h"
#include "msgclient/DataCenter.h"
#include "msgclient/Intervals.h"
#include "msgclient/ReconnectBackoff.h"
#include "msgclient/ThreadManager.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <thread>

using namespace support;

namespace {
QString RuntimePath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).absolutePath()
           + QLatin1Char('/') + name;
}

// The id of a process that has ended and been waited for.
int EndedPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted())
        return 0;
    // Read before the wait, as processId() answers 0 once the end has been handled. The wait then
    // reaps the child, so the id doesn't linger as a zombie that could still look alive.
    const int pid = int(process.processId());
    process.waitForFinished();
    return pid;
}

CBaseThread *Worker(QThread *thread)
{
    return static_cast<CBaseThread *>(thread);
}

// Ended threads stay in the count until they are cleared, so clearing comes first. As a polled
// condition it clears again at each try.
bool AllEnded()
{
    ThreadManager::GetInstance()->ClearFinishedThreads();
    return ThreadManager::GetInstance()->Count() == 0;
}
} // namespace

class TestMsgDataHub : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        DataCenter::GetInstance()->ResetForTest();
        Intervals intervals;
        intervals.watchdogMs = 20;
        intervals.userIdPollMs = 10;
        Intervals::SetForTest(intervals);
    }

    void cleanup()
    {
        ThreadManager::GetInstance()->StopAll();
        // An empty registry means that no worker of this test still writes to the hub when the
        // next init resets it.
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(), 10000);
        CNetWorkDetectThread::SetProbeForTest({});
        Clock::SetSourceForTest({});
    }

    void hubBeforeSettings()
    {
        DataCenter *hub = DataCenter::GetInstance();
        QVERIFY(hub->GetLoginInfo().userId.isEmpty());
        QCOMPARE(hub->GetLogLevel(), 0);
        QVERIFY(hub->GetMainAppAlive());
        QVERIFY(!hub->IsTestEnvironment());
        QVERIFY(!hub->IsHttps());
        QVERIFY(!hub->HasVipInfo());
        QVERIFY(!hub->HasUserFace());
    }

    void settingFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("test");
        QTest::addColumn<bool>("https");
        QTest::newRow("6: https and the third flag") << 6 << false << true;
        QTest::newRow("1: test environment") << 1 << true << false;
        QTest::newRow("higher bits ignored") << 8 << false << false;
    }

    void settingFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, test);
        QFETCH(bool, https);
        DataCenter *hub = DataCenter::GetInstance();
        // All three flags are raised first to show that a later call replaces them: 7 followed by
        // 1 must leave https off, where merging the bits would keep it on.
        hub->SetSettingFlags(7);
        hub->SetSettingFlags(flags);
        QCOMPARE(hub->IsTestEnvironment(), test);
        QCOMPARE(hub->IsHttps(), https);
    }

    // Only -1 in both fields means that nothing is stored; a single -1 beside another value is
    // still a pair to report.
    void vipInfo_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<bool>("present");
        QTest::newRow("level -1, expiry 0") << -1 << qint64(0) << true;
        QTest::newRow("level 5, expiry -1") << 5 << qint64(-1) << true;
        QTest::newRow("both -1") << -1 << qint64(-1) << false;
    }

    void vipInfo()
    {
        QFETCH(int, level);
        QFETCH(qint64, expiry);
        QFETCH(bool, present);
        DataCenter *hub = DataCenter::GetInstance();
        hub->SetVipInfo(level, expiry);
        QCOMPARE(hub->HasVipInfo(), present);
        int takenLevel = 0;
        qint64 takenExpiry = 0;
        QCOMPARE(hub->TakeVipInfo(takenLevel, takenExpiry), present);
        if (present) {
            QCOMPARE(takenLevel, level);
            QCOMPARE(takenExpiry, expiry);
        }
        QVERIFY(!hub->HasVipInfo());
    }

    void takingLosesNoPair()
    {
        // Pairs stored while the report takes them: the last one stored is
        // either taken or still there, never reset unseen.
        DataCenter *hub = DataCenter::GetInstance();
        constexpr int kPairs = 20000;
        std::atomic<bool> done{false};
        std::thread writer([&] {
            // Both halves carry the same number, so a pair mixed from two stores would show as a
            // level and an expiry that differ.
            for (int i = 1; i <= kPairs; ++i)
                hub->SetVipInfo(i, i);
            done = true;
        });
        int last = 0;
        int level = 0;
        qint64 expiry = 0;
        const auto take = [&] {
            if (!hub->TakeVipInfo(level, expiry))
                return true;
            const bool rising = level > last && expiry == level;
            last = level;
            return rising;
        };
        bool ordered = true;
        // take() stands left of &&, so it still runs after a failed check and last keeps up with
        // the writer.
        while (!done)
            ordered = take() && ordered;
        // The writer may store its last pair after the loop's last take, so one more take follows
        // the join. Only then must last be 20000.
        writer.join();
        ordered = take() && ordered;
        QVERIFY(ordered);
        QCOMPARE(last, kPairs);
    }

    // Each number in secondsApart is the time since the previous decision. The delay doubles from
    // 1 up to 10, so 8 is followed by 10 and not 16; a gap of 6 s starts again at 1, while 5 s
    // still doubles.
    void backoff_data()
    {
        QTest::addColumn<QList<int>>("secondsApart");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("first decision") << QList<int>{0} << QList<int>{1};
        QTest::newRow("2 s apart doubles") << QList<int>{0, 2, 2, 2} << QList<int>{1, 2, 4, 8};
        QTest::newRow("capped at 10")
            << QList<int>{0, 1, 1, 1, 1, 1} << QList<int>{1, 2, 4, 8, 10, 10};
        QTest::newRow("a 6 s pause resets") << QList<int>{0, 2, 6} << QList<int>{1, 2, 1};
        QTest::newRow("5 s is no pause") << QList<int>{0, 5} << QList<int>{1, 2};
    }

    void backoff()
    {
        QFETCH(QList<int>, secondsApart);
        QFETCH(QList<int>, delays);
        qint64 now = 1700000000;
        Clock::SetSourceForTest([&now] { return now * 1000; });
        ReconnectBackoff backoff;
        QList<int> seen;
        for (int apart : secondsApart) {
            now += apart;
            seen.append(backoff.Next());
        }
        QCOMPARE(seen, delays);
    }

    void registryRefusesDuplicatesAndUnknownTypes()
    {
        ThreadManager *registry = ThreadManager::GetInstance();
        QVERIFY(registry->StartThread(ThreadManager::LongConnect, QStringLiteral("LongConnect")));
        QVERIFY(!registry->StartThread(ThreadManager::LongConnect, QStringLiteral("LongConnect")));
        QVERIFY(!registry->StartThread(3, QStringLiteral("LongConnect")));
        QCOMPARE(registry->Count(), 1);
    }

    void stoppedWatchdogMakesRoomAtOnce()
    {
        ThreadManager *registry = ThreadManager::GetInstance();
        Intervals intervals = Intervals::Get();
        // Long enough that the first watchdog is still asleep when the second starts; at 20 ms it
        // could have ended by then, and nothing would be shown about a stopped thread that still
        // runs.
        intervals.watchdogMs = 500;
        Intervals::SetForTest(intervals);
        QThread *first
            = registry->StartThread(ThreadManager::MainAppDetect, QStringLiteral("MainAppDetect"));
        QVERIFY(first);
        registry->StopThread(ThreadManager::MainAppDetect, QStringLiteral("MainAppDetect"));
        // Stopping withdraws validity at once, though the thread runs on until its sleep is over.
        // The registry then accepts the same type and argument again, and counts both until the
        // first is cleared.
        QVERIFY(!Worker(first)->IsValid());
        QThread *second
            = registry->StartThread(ThreadManager::MainAppDetect, QStringLiteral("MainAppDetect"));
        QVERIFY(second);
        QCOMPARE(registry->Count(), 2);
        // The first ends after its sleep and goes at the next clearing; the second stays.
        QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 10000);
        registry->ClearFinishedThreads();
        QCOMPARE(registry->Count(), 1);
        QVERIFY(!second->isFinished());
    }

    void longConnectionWaitsForAUser()
    {
        ThreadManager *registry = ThreadManager::GetInstance();
        QThread *worker
            = registry->StartThread(ThreadManager::LongConnect, QStringLiteral("LongConnect"));
        QVERIFY(worker);
        registry->StopAll();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
    }

    void networkWatchdogKeepsTheFlag()
    {
        // Atomic because the watchdog's thread calls the probe while this one changes the value.
        // The hub's flag has to follow both ways: raised while the probe says no, lowered once it
        // says yes.
        std::atomic<bool> up{false};
        CNetWorkDetectThread::SetProbeForTest([&up] { return up.load(); });
        DataCenter *hub = DataCenter::GetInstance();
        QVERIFY(
            ThreadManager::GetInstance()->StartThread(ThreadManager::NetworkDetect, QVariant()));
        QTRY_VERIFY_WITH_TIMEOUT(hub->IsNetworkDown(), 10000);
        up = true;
        QTRY_VERIFY_WITH_TIMEOUT(!hub->IsNetworkDown(), 10000);
    }

    // An accepted lock path decides first, otherwise the process id does; with neither, the main
    // program counts as alive. The ignored rows that send this test's own id expect true, which
    // proves that the path wasn't used: a free lock would have given false.
    void mainAppAlive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("alive");
        const QString own = RuntimePath(QStringLiteral("Vyn_test-lockfile"));
        const int self = int(QCoreApplication::applicationPid());
        QTest::newRow("no settings yet") << QString() << false << 0 << true;
        QTest::newRow("lock free") << own << false << self << false;
        QTest::newRow("held by the pid sent") << own << true << self << true;
        // The lock is held, but by this process and not by the id sent, so holding alone isn't
        // enough. In the next row 0 means that no id was sent, and the holder isn't compared.
        QTest::newRow("held by another pid") << own << true << self + 1 << false;
        QTest::newRow("held, pid 0 sent") << own << true << 0 << true;
        QTest::newRow("outside the runtime folder ignored")
            << QDir::tempPath() + QStringLiteral("/elsewhere/Vyn_test-lockfile") << false << self
            << true;
        QTest::newRow("other name ignored")
            << RuntimePath(QStringLiteral("Vyn_test.lock")) << false << self << true;
        // As text this path starts with the runtime folder, but it leads to the parent, so
        // comparing only the beginning would accept it.
        QTest::newRow("climbing out ignored")
            << RuntimePath(QStringLiteral("../Vyn_test-lockfile")) << false << self << true;
        const int ended = EndedPid();
        QVERIFY(ended > 0);
        QTest::newRow("lock ignored, process ended")
            << QDir::tempPath() + QStringLiteral("/elsewhere/Vyn_test-lockfile") << false << ended
            << false;
        QTest::newRow("no lock path, process ended") << QString() << false << ended << false;
    }

    void mainAppAlive()
    {
        QFETCH(QString, path);
        QFETCH(bool, held);
        QFETCH(int, pid);
        QFETCH(bool, alive);
        QLockFile holder(path);
        if (held)
            QVERIFY(holder.tryLock(100));
        DataCenter *hub = DataCenter::GetInstance();
        hub->SetMainAppLockFile(path);
        hub->SetMainAppPid(pid);
        QCOMPARE(CMainAppDetectThread::IsMainAppAlive(), alive);
        // A path that is not used is not created either.
        if (!held && !path.isEmpty())
            QVERIFY(!QFile::exists(path));
    }

    void watchdogClearsAliveFlag()
    {
        DataCenter *hub = DataCenter::GetInstance();
        // Nobody holds this lock, which is enough for a no whatever the process id. The flag
        // starts as true after the reset, so the change has to come from the watchdog.
        hub->SetMainAppLockFile(RuntimePath(QStringLiteral("Vyn_gone-lockfile")));
        hub->SetMainAppPid(4242);
        QVERIFY(ThreadManager::GetInstance()->StartThread(ThreadManager::MainAppDetect,
                                                          QStringLiteral("MainAppDetect")));
        QTRY_VERIFY_WITH_TIMEOUT(!hub->GetMainAppAlive(), 10000);
    }
};

VYN_TEST_MAIN(TestMsgDataHub)
#include "tst_msgdatahub.moc"
