/*
 * Drives the process-wide thread registry with small controllable threads and checks how it
 * starts, counts, stops, gives up and deletes them. Creators and a fake block source are installed
 * once, before the tests, so StartThread hands out threads whose end the tests decide. A thread is
 * found by its type and id together, and tests hold it in a QPointer, which reads null once the
 * object is deleted. The registry outlives the single test, so a test has to stop and clear its
 * pairs, or later counts and starts would meet leftovers.
 */
#include "client/core/DataCenter.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferBlockInfo.h"
#include "common/CBaseThread.h"
#include "testing/support/PageRefresherStandIn.h"
#include "testing/support/TestMain.h"

#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <thread>

namespace {
// Shared at file level because the creator builds HungThread without arguments. The test must set
// it false before the start, or run() would return at once.
std::atomic<bool> s_releaseHung{false};
} // namespace

// Runs until it has been asked to stop as often as it needs.
class LoopThread : public CBaseThread
{
    Q_OBJECT
public:
    // With 1 the first request ends the thread; with 2 it outlasts StopThread and needs a further
    // request.
    explicit LoopThread(int quitsNeeded = 1)
        : m_quitsNeeded(quitsNeeded)
    {}
    // Called from the asking thread while run() polls on its own, hence the atomic counter. A
    // request that arrives before the loop begins still counts.
    void Quit() override { ++m_quitRequests; }

protected:
    void run() override
    {
        CBaseThread::run();
        while (m_quitRequests < m_quitsNeeded)
            msleep(2);
    }

private:
    const int m_quitsNeeded;
    std::atomic<int> m_quitRequests{0};
};

// Ignores every request until the test lets it go.
class HungThread : public CBaseThread
{
    Q_OBJECT
protected:
    // The loop looks at the flag alone, so no Quit can end it.
    void run() override
    {
        CBaseThread::run();
        while (!s_releaseHung)
            msleep(2);
    }
};

class ManageThread : public LoopThread
{
    Q_OBJECT
signals:
    void UploadFinish(QString folderId);

protected:
    void run() override
    {
        // The id up to the first underscore: "42_1" announces "42". It is emitted before the loop,
        // so a started manager reports without having been stopped.
        emit UploadFinish(GetId().toString().section(QLatin1Char('_'), 0, 0));
        LoopThread::run();
    }
};

// The main window, as the registry reaches it.
class RecordingWindow : public PageRefresherStandIn
{
public:
    // Counts calls, so a test can tell one refresh from several. Constructing the window is enough
    // for the registry to reach it; no test hands it over.
    int refreshed = 0;
    void RefreshFilePage() override { ++refreshed; }
};

class TestThreadManager : public QObject
{
    Q_OBJECT

    ThreadManager *m_registry = ThreadManager::GetInstance();
    // Set by the block source on the thread that called StopThread and polled by the test thread,
    // hence atomic.
    std::atomic<bool> m_inStore{false};
    QSemaphore m_storeRelease;

    // Stops a pair and waits, bounded, until the registry holds no thread of it.
    void Reap(int type, const QString &id)
    {
        // The stop has to come first: TerminateThread also returns false for a thread that is
        // still valid, and the loop would then leave with it running.
        m_registry->StopThread(type, id);
        for (int attempt = 0; attempt < 500; ++attempt) {
            m_registry->ClearFinishedThreads();
            // The attempt number stays 0 on purpose. Passing the loop counter would reach 31,
            // where the registry gives a thread up, and the pair would look free while its thread
            // still ran.
            if (!m_registry->TerminateThread(type, id, 0, 1000)) {
                // Nothing of the pair runs any more; drop what finished meanwhile.
                m_registry->ClearFinishedThreads();
                return;
            }
            QThread::msleep(10);
        }
        // Ends this helper alone; the calling test is marked failed but carries on with its next
        // statement.
        QFAIL("thread did not stop");
    }

private slots:
    void initTestCase()
    {
        const auto loop = [] {
            return new LoopThread;
        };
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_FILESYSTEM, loop));
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_THUMB, loop));
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_DOWNLOAD_BLOCK, loop));
        // StopThread delivers the first of the two requests, TerminateThread the second.
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_SAVEDB, [] { return new LoopThread(2); }));
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_USERINFO, [] { return new HungThread; }));
        QVERIFY(m_registry->RegisterCreator(THREAD_TYPE_TRANSFER_MANAGE,
                                            [] { return new ManageThread; }));
        // Runs on whichever thread made the registry ask. Only "T" has blocks, b1 and b2 for
        // download and u1 for upload; other tasks get an empty list.
        m_registry->SetBlockSourceForTest([this](QString taskId, bool isUpload) {
            QList<TransferBlockInfo> blocks;
            // A store that waits for its file, until the test lets it go.
            if (taskId == QLatin1String("W")) {
                m_inStore = true;
                // Bounded at 60 seconds, so a test that fails before releasing does not leave this
                // call blocked for good.
                m_storeRelease.tryAcquire(1, 60000);
            }
            if (taskId == QLatin1String("T")) {
                const QStringList ids = isUpload ? QStringList{"u1"} : QStringList{"b1", "b2"};
                for (const QString &id : ids) {
                    TransferBlockInfo block;
                    block.blockid = id;
                    blocks.append(block);
                }
            }
            return blocks;
        });
    }

    void onlyTableFlagsCreateThreads_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("0x200") << 0x200;
        QTest::newRow("0x400") << 0x400;
        // Both flags are registered singly, yet their combination is refused: a type has to match
        // one entry as a whole.
        QTest::newRow("two flags at once") << (THREAD_TYPE_FILESYSTEM | THREAD_TYPE_THUMB);
    }

    void onlyTableFlagsCreateThreads()
    {
        QFETCH(int, type);
        QVERIFY(!m_registry->RegisterCreator(type, [] { return new LoopThread; }));
        QCOMPARE(m_registry->StartThread(type, QStringLiteral("x")), nullptr);
        // A pair without a thread counts as finished.
        QVERIFY(m_registry->IsThreadFinished(type, QStringLiteral("x")));
    }

    void secondValidThreadOfPairIsRefused()
    {
        const QString id = QStringLiteral("filesystem");
        QPointer<QThread> first = m_registry->StartThread(THREAD_TYPE_FILESYSTEM, id);
        QVERIFY(first);
        QCOMPARE(m_registry->StartThread(THREAD_TYPE_FILESYSTEM, id), nullptr);
        QVERIFY(!m_registry->IsThreadFinished(THREAD_TYPE_FILESYSTEM, id));

        // A stopped thread that is still finishing does not block a new one.
        m_registry->StopThread(THREAD_TYPE_FILESYSTEM, id);
        QPointer<QThread> second = m_registry->StartThread(THREAD_TYPE_FILESYSTEM, id);
        QVERIFY(second);
        QVERIFY(second != first);
        Reap(THREAD_TYPE_FILESYSTEM, id);
        // Both are gone although only the second was still valid when Reap was called.
        QVERIFY(!first && !second);
    }

    // A stopped thread of the pair that ended and is not cleared away yet
    // stands before the later one: the pair runs while the later one does.
    void pairRunsWhileItsLaterThreadRuns()
    {
        const QString id = QStringLiteral("b1_0");
        QPointer<QThread> first = m_registry->StartThread(THREAD_TYPE_DOWNLOAD_BLOCK, id);
        QVERIFY(first);
        m_registry->StopThread(THREAD_TYPE_DOWNLOAD_BLOCK, id);
        QVERIFY(first->wait(5000));
        QPointer<QThread> second = m_registry->StartThread(THREAD_TYPE_DOWNLOAD_BLOCK, id);
        QVERIFY(second);
        // Shows that starting the second thread did not delete the ended first one, so the next
        // check really meets both. A lookup that settled for the first match would report the pair
        // finished.
        QVERIFY(first);
        QVERIFY(!m_registry->IsThreadFinished(THREAD_TYPE_DOWNLOAD_BLOCK, id));
        Reap(THREAD_TYPE_DOWNLOAD_BLOCK, id);
        QVERIFY(m_registry->IsThreadFinished(THREAD_TYPE_DOWNLOAD_BLOCK, id));
        QVERIFY(!first && !second);
    }

    void isSubThread_data()
    {
        QTest::addColumn<int>("mainType");
        QTest::addColumn<QString>("mainId");
        QTest::addColumn<QString>("subId");
        QTest::addColumn<bool>("isSub");
        const int manage = THREAD_TYPE_TRANSFER_MANAGE;
        // "T_0" is task T with direction 0, whose blocks are b1 and b2; "b2_0" is one of them with
        // the same direction.
        QTest::newRow("download block") << manage << "T_0"
                                        << "b2_0" << true;
        QTest::newRow("block of the other direction") << manage << "T_0"
                                                      << "b1_1" << false;
        QTest::newRow("upload block") << manage << "T_1"
                                      << "u1_1" << true;
        QTest::newRow("block of another task") << manage << "T_0"
                                               << "x_0" << false;
        QTest::newRow("id without direction") << manage << "T"
                                              << "b1_0" << false;
        // Without its empty parts "_T__0_" leaves T and 0, the same as "T_0".
        QTest::newRow("empty parts dropped") << manage << "_T__0_"
                                             << "b1_0" << true;
        QTest::newRow("not a manager type") << THREAD_TYPE_FILESYSTEM << "T_0"
                                            << "b1_0" << false;
    }

    void isSubThread()
    {
        QFETCH(int, mainType);
        QFETCH(QString, mainId);
        QFETCH(QString, subId);
        QFETCH(bool, isSub);
        // The id comes before the type here, unlike in the other registry calls.
        QCOMPARE(m_registry->IsSubThread(mainId, mainType, subId), isSub);
    }

    void stoppingTaskStopsItsBlockThreads()
    {
        const int block = THREAD_TYPE_DOWNLOAD_BLOCK;
        QPointer<QThread> task = m_registry->StartThread(THREAD_TYPE_TRANSFER_MANAGE, "T_0");
        QPointer<QThread> own1 = m_registry->StartThread(block, "b1_0");
        QPointer<QThread> own2 = m_registry->StartThread(block, "b2_0");
        QPointer<QThread> other = m_registry->StartThread(block, "x_0");
        QVERIFY(task && own1 && own2 && other);
        // b1_0, b2_0 and x_0; the manager thread is not counted.
        QCOMPARE(m_registry->GetRunningDownloadThreadCount(), 3);

        m_registry->StopThread(THREAD_TYPE_TRANSFER_MANAGE, "T_0");
        QVERIFY(task->wait(5000) && own1->wait(5000) && own2->wait(5000));
        QVERIFY(other->isRunning());
        // Stopped threads have left the count before they are cleared away.
        QCOMPARE(m_registry->GetRunningDownloadThreadCount(), 1);
        m_registry->ClearFinishedThreads();
        QVERIFY(!task && !own1 && !own2);
        Reap(block, "x_0");
    }

    // Stopping a task reads its blocks from the store; a store that waits
    // for its file then holds up that stop alone, never the registry: the
    // window's thread asking a manager to quit goes on.
    void waitingStoreHoldsNoOtherThreadUp()
    {
        QPointer<QThread> task = m_registry->StartThread(THREAD_TYPE_TRANSFER_MANAGE, "W_0");
        QPointer<QThread> other = m_registry->StartThread(THREAD_TYPE_DOWNLOAD_BLOCK, "y_0");
        QVERIFY(task && other);
        m_inStore = false;
        std::thread stopper([this] { m_registry->StopThread(THREAD_TYPE_TRANSFER_MANAGE, "W_0"); });
        // Wait until the stopper is inside the store, so that the asker's calls surely fall within
        // its wait.
        QTRY_VERIFY(m_inStore.load());
        std::atomic<bool> answered{false};
        // On a thread of its own, so a registry that blocked would fail the timed check below
        // instead of freezing the test.
        std::thread asker([&] {
            m_registry->QuitThread(THREAD_TYPE_TRANSFER_MANAGE, "W_0");
            m_registry->IsThreadFinished(THREAD_TYPE_DOWNLOAD_BLOCK, "y_0");
            answered = true;
        });
        QTRY_VERIFY(answered.load());
        // The asker's request ended the task while StopThread was still waiting for the store.
        QVERIFY(task->wait(5000));
        // Must precede the join, or the stopper would sit in the store until its timeout.
        m_storeRelease.release();
        stopper.join();
        asker.join();
        QVERIFY(other->isRunning());
        Reap(THREAD_TYPE_DOWNLOAD_BLOCK, "y_0");
        m_registry->ClearFinishedThreads();
    }

    void threadIgnoringFirstStopIsAskedAgain()
    {
        const QString id = QStringLiteral("savedb");
        QPointer<QThread> thread = m_registry->StartThread(THREAD_TYPE_SAVEDB, id);
        QVERIFY(thread);
        m_registry->StopThread(THREAD_TYPE_SAVEDB, id);
        QVERIFY(!thread->wait(100));

        // True means a stopped thread was still there; the call repeated the request, the second
        // of two.
        QVERIFY(m_registry->TerminateThread(THREAD_TYPE_SAVEDB, id, 0, 30));
        QVERIFY(thread->wait(5000));
        m_registry->ClearFinishedThreads();
        QVERIFY(!thread);
        QVERIFY(!m_registry->TerminateThread(THREAD_TYPE_SAVEDB, id, 1, 30));
        QVERIFY(m_registry->IsThreadFinished(THREAD_TYPE_SAVEDB, id));
    }

    void threadThatNeverStopsIsDetachedNotKilled()
    {
        const QString id = QStringLiteral("userinfo");
        s_releaseHung = false;
        QPointer<QThread> hung = m_registry->StartThread(THREAD_TYPE_USERINFO, id);
        QVERIFY(hung);
        QVERIFY(!m_registry->TerminateThread(THREAD_TYPE_USERINFO, id, 99, 30)); // still valid
        m_registry->StopThread(THREAD_TYPE_USERINFO, id);

        // Attempt 30 still keeps the pair busy; attempt 31 is the one that gives the thread up.
        QVERIFY(m_registry->TerminateThread(THREAD_TYPE_USERINFO, id, 30, 30));
        QVERIFY(!m_registry->IsThreadFinished(THREAD_TYPE_USERINFO, id));
        QVERIFY(m_registry->TerminateThread(THREAD_TYPE_USERINFO, id, 31, 30));
        // Detached: the caller's wait ends, the pair is free, the thread runs on.
        QVERIFY(!m_registry->TerminateThread(THREAD_TYPE_USERINFO, id, 32, 30));
        QVERIFY(m_registry->IsThreadFinished(THREAD_TYPE_USERINFO, id));
        m_registry->ClearFinishedThreads();
        QVERIFY(hung && hung->isRunning());
        QVERIFY(qobject_cast<CBaseThread *>(hung.data())->IsForced());

        s_releaseHung = true;
        // Once it has really ended, the given-up thread is still deleted by the registry's
        // clearing.
        QVERIFY(hung->wait(5000));
        m_registry->ClearFinishedThreads();
        QVERIFY(!hung);
    }

    void thumbCountDropsFinishedThreads()
    {
        QPointer<QThread> a = m_registry->StartThread(THREAD_TYPE_THUMB, "a");
        QPointer<QThread> b = m_registry->StartThread(THREAD_TYPE_THUMB, "b");
        QCOMPARE(m_registry->GetThumbThreadCount(), 2);
        m_registry->StopThread(THREAD_TYPE_THUMB, "a");
        QVERIFY(a->wait(5000));
        QCOMPARE(m_registry->GetThumbThreadCount(), 1);
        // Nothing cleared explicitly: asking for the count deleted the finished thread.
        QVERIFY(!a);
        Reap(THREAD_TYPE_THUMB, "b");
        QCOMPARE(m_registry->GetThumbThreadCount(), 0);
    }

    void uploadFinishRefreshesShownFolder_data()
    {
        QTest::addColumn<QString>("folderId");
        QTest::addColumn<int>("refreshed");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("shown folder") << "42" << 1;
        // The match is by containment: "1042" contains the shown "42", while "7" does not.
        QTest::newRow("containing the shown id") << "1042" << 1;
        QTest::newRow("other folder") << "7" << 0;
    }

    void uploadFinishRefreshesShownFolder()
    {
        QFETCH(QString, folderId);
        QFETCH(int, refreshed);
        RecordingWindow window;
        DataCenter::GetInstance()->SetFileListRequest("42", 0, "", "", 0, 0);
        m_registry->onUploadFinish(folderId);
        QCOMPARE(window.refreshed, refreshed);
    }

    void managerThreadSignalReachesRegistry()
    {
        RecordingWindow window;
        DataCenter::GetInstance()->SetFileListRequest("42", 0, "", "", 0, 0);
        QVERIFY(m_registry->StartThread(THREAD_TYPE_TRANSFER_MANAGE, "42_1"));
        // The signal is raised on the manager's thread, so the refresh may come after StartThread
        // returns; polling also keeps events running meanwhile.
        QTRY_COMPARE(window.refreshed, 1);
        Reap(THREAD_TYPE_TRANSFER_MANAGE, "42_1");
    }
};

VYN_TEST_MAIN(TestThreadManager)
#include "tst_threadmanager.moc"
