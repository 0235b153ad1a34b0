/*
 * Runs the save thread against two stores, each seeded with one finished and one unfinished task,
 * and checks what it loads, what it trims and how it stops. The set-up writes the databases and
 * starts the thread; the slots then poll the DataCenter, the queues and the tables while the
 * thread works at its own pace. Qt Test runs slots in the order of declaration, and that order
 * matters here: the trim-once check expects the first cycle to be over, and the last slot ends the
 * thread.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferElementInfo.h"
#include "client/transfer/CSaveDBThread.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/TransferThreads.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <atomic>

using namespace TransferEngineFixture;

namespace {
// Far above the 30000 ms a wait may take, so a thread that sat out this pause would fail the test.
constexpr int kHourMs = 3600 * 1000;

QString Db(const QString &name)
{
    return SettingManager::GetInstance()->GetUserPath() + "/" + name;
}

// Counts the rows of one task. Table and id are pasted into the statement unescaped, which suits
// only plain names like those used here.
int Rows(const QString &db, const QString &table, const QString &taskId)
{
    return StoreFixture::Rows(
               db, QStringLiteral("select taskid from %1 where taskid = '%2'").arg(table, taskId))
        .size();
}

// A task of that status with one row in every table that holds its work.
QStringList TaskRows(const QString &taskId, int status)
{
    // For "done-d" the ids become fdone-d, edone-d and bdone-d, and the segment row points to its
    // block through bdone-d. The md5 and target rows name no columns, so their values must keep to
    // the column order of StoreFixture's table statements.
    return {
        QStringLiteral("insert into file(taskid, fileid, status, type) values('%1', 'f%1', %2, 1)")
            .arg(taskId)
            .arg(status),
        QStringLiteral("insert into element(taskid, fileid, elementtype) values('%1', 'e%1', 3)")
            .arg(taskId),
        QStringLiteral("insert into block(blockid, taskid, blockno) values('b%1', '%1', 0)")
            .arg(taskId),
        QStringLiteral("insert into segment(blockid, segno, taskid) values('b%1', 0, '%1')")
            .arg(taskId),
        QStringLiteral("insert into md5 values('%1', '%1@FP', 'SHA')").arg(taskId),
        QStringLiteral("insert into target values('%1', '%1@a/', '100', 'b1')").arg(taskId),
    };
}
} // namespace

class TestSaveDBThread : public QObject
{
    Q_OBJECT

    // The cycles the save thread has ended, each just before its pause.
    std::atomic<int> m_cycles{0};

private slots:
    void initTestCase()
    {
        QDir().mkpath(SettingManager::GetInstance()->GetUserPath());
        // Both stores must be filled before the thread starts, as it reads them once it runs. A
        // download counts as finished with status 8 and an upload with 16; 1 and 0 leave a task
        // unfinished.
        QVERIFY(StoreFixture::Exec(Db("download.db"),
                                   StoreFixture::TableStatements() + TaskRows("done-d", 8)
                                       + TaskRows("run-d", 1)));
        QVERIFY(StoreFixture::Exec(Db("upload.db"),
                                   StoreFixture::TableStatements() + TaskRows("done-u", 16)
                                       + TaskRows("run-u", 0)));
        RegisterTransferThreads();
        // Set before the start so that the first cycle is counted too. The save thread calls the
        // hook while the test thread reads the counter, hence the atomic.
        CSaveDBThread::SetCycleHookForTest([this] { ++m_cycles; });
        QVERIFY(ThreadManager::GetInstance()->StartThread(THREAD_TYPE_SAVEDB, "savedb"));
    }

    void loadsAndQueuesBothStoresStopped()
    {
        DataCenter *data = DataCenter::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(data->IsTransferLoaded(false) && data->IsTransferLoaded(true),
                                 30000);
        // Only run-u is awaited; the compares below do not poll, so they rely on the other tasks
        // being queued by the time it is.
        QTRY_COMPARE_WITH_TIMEOUT(Queue(1)->GetTaskState("run-u"), 2, 30000);
        for (const char *id : {"done-d", "run-d"})
            QCOMPARE(Queue(0)->GetTaskState(id), 2);
        QCOMPARE(Queue(1)->GetTaskState("done-u"), 2);
        // -1 means the queue does not hold the id: an upload must not turn up among the downloads.
        QCOMPARE(Queue(0)->GetTaskState("done-u"), -1);
    }

    // The first cycle trims what finished before the start, keeping the
    // task rows; unfinished tasks keep everything.
    void firstCycleTrimsFinishedTasks()
    {
        const QString download = Db("download.db");
        const QString upload = Db("upload.db");
        // The trim happens on the other thread, so one table is polled. The remaining compares run
        // at once and rely on the target rows of done-u being the last to go.
        QTRY_COMPARE_WITH_TIMEOUT(Rows(upload, "target", "done-u"), 0, 30000);
        QCOMPARE(Rows(upload, "md5", "done-u"), 0);
        for (const char *table : {"element", "block", "segment"}) {
            QCOMPARE(Rows(download, table, "done-d"), 0);
            QCOMPARE(Rows(upload, table, "done-u"), 0);
            QCOMPARE(Rows(download, table, "run-d"), 1);
            QCOMPARE(Rows(upload, table, "run-u"), 1);
        }
        QCOMPARE(Rows(download, "file", "done-d"), 1);
        QCOMPARE(Rows(upload, "file", "done-u"), 1);
        // Download stores keep hash rows of their own tasks: none are trimmed there.
        QCOMPARE(Rows(download, "md5", "done-d"), 1);
        QCOMPARE(Rows(upload, "md5", "run-u"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(DataCenter::GetInstance()->GetAvailableMemory() > 0, 30000);
        QVERIFY(DataCenter::GetInstance()->GetMemoryPercent() > 0);
    }

    void eachFinishedTaskIsTrimmedOnce()
    {
        // This object is never started as a thread; its trim is called directly on the test
        // thread. A new one is needed because it has no record yet of having trimmed done-d.
        CSaveDBThread cleaner;
        TransferElementInfo element;
        element.fileid = "late";
        DataCenter::GetInstance()->AddPendingElement(false, "done-d", element);
        QCOMPARE(Rows(Db("download.db"), "element", "done-d"), 1);
        cleaner.CleanFinishedTasks(0);
        QCOMPARE(Rows(Db("download.db"), "element", "done-d"), 0);
        DataCenter::GetInstance()->AddPendingElement(false, "done-d", element);
        // The same cleaner has dealt with done-d already, so the row added again stays: the count
        // goes 1, 0, 1.
        cleaner.CleanFinishedTasks(0);
        QCOMPARE(Rows(Db("download.db"), "element", "done-d"), 1);
    }

    // The thread pauses between cycles far longer than the test waits: the
    // stop ends the pause.
    void stopsWithoutWaitingForTheCycle()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        QVERIFY(!threads->IsThreadFinished(THREAD_TYPE_SAVEDB, "savedb"));
        CSaveDBThread::SetCycleMsForTest(kHourMs);
        // The next cycle's pause is an hour long.
        const int cycles = m_cycles;
        // The pause under way may still have the old length. A higher count means a cycle has
        // ended since the change, so the pause the stop has to break is the long one.
        QTRY_VERIFY_WITH_TIMEOUT(m_cycles > cycles, 30000);
        threads->StopThread(THREAD_TYPE_SAVEDB, "savedb");
        QTRY_VERIFY_WITH_TIMEOUT(threads->IsThreadFinished(THREAD_TYPE_SAVEDB, "savedb"), 30000);
    }

    void cleanupTestCase()
    {
        // The hook holds a pointer to this test object and is kept in static state, so it has to
        // go before the object does.
        CSaveDBThread::SetCycleHookForTest({});
        CSaveDBThread::SetCycleMsForTest(0);
        ResetQueues();
    }
};

VYN_TEST_MAIN(TestSaveDBThread)
#include "tst_savedbthread.moc"
