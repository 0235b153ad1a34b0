/*
 * Drives the download queue (0) and the upload queue (1): a test saves a record, adds a task in a
 * chosen state, pushes an operation into the shared DataCenter and lets the queue take it from
 * there in a turn. Results are read both from the task's state in the queue and from its stored
 * status, two values that some tests set apart on purpose. All but the last test call Turn
 * themselves; the last leaves that to the queue threads and then ends them.
 */
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/core/ThreadManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferOperateInfo.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/CTransferTask.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

using namespace TransferEngineFixture;

namespace {
// The state is 0 for waiting, 1 started, 2 stopped or 3 finished, and is independent of the status
// SaveTask stored. The queue takes the task over; the returned pointer is only for looking at it
// afterwards.
CTransferTask *AddTask(int direction, const QString &id, int state)
{
    auto *task = new CTransferTask(direction, state);
    task->SetId(id);
    Queue(direction)->AddTask(task);
    return task;
}

// Only leaves the operation in DataCenter; it has no effect until the queue of that direction
// takes a turn. ids names further tasks for the same operation.
void Push(int direction, const QString &id, int operate, const QStringList &ids = {})
{
    TransferOperateInfo op;
    op.type = direction;
    op.id = id;
    op.ids = ids;
    op.operate = operate;
    DataCenter::GetInstance()->PushTransferOperate(op);
}
} // namespace

class TestTransferQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LoadStores(); }
    void init() { ResetQueues(); }
    // A manager a row started ends with the row: one still starting when the
    // row's data goes would log into the test log as it is freed.
    void cleanup() { ResetQueues(); }
    void cleanupTestCase() { ResetQueues(); }

    void stopAllSparesFinishedTasks()
    {
        SaveTask(0, "all-a", TASK_STATUS_WAITING);
        SaveTask(0, "all-b", TASK_STATUS_FOLDER_FINISHED, 0);
        AddTask(0, "all-a", 0);
        // Turn returns the pause in ms before the next turn: 50 after this one, which started a
        // task, and 500 after the one below, which started none.
        QCOMPARE(Queue(0)->Turn(), 50);
        QCOMPARE(Queue(0)->GetRunningList(), QStringList{"all-a"});
        QVERIFY(ManagerRuns(0, "all-a"));
        // Started in the queue but finished in the store: the stored status decides, so stop all
        // leaves it at state 1.
        AddTask(0, "all-b", 1);

        Push(0, ALL_TASKS_ID, OPERATE_STOP);
        QCOMPARE(Queue(0)->Turn(), 500);
        QCOMPARE(Queue(0)->GetTaskState("all-a"), 2);
        QCOMPARE(StoredStatus(0, "all-a"), TASK_STATUS_STOPPED);
        QCOMPARE(Queue(0)->GetTaskState("all-b"), 1);
        QCOMPARE(Queue(0)->GetRunningList(), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!ManagerRuns(0, "all-a"), 30000);
    }

    // Finished is the task's own kind's code, in both directions.
    void stopAllKeepsFinishedTasks_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("storedAfter");
        const struct
        {
            const char *name;
            int direction;
            int kind;
        } cases[] = {{"file download", 0, 1},
                     {"folder download", 0, 0},
                     {"file upload", 1, 1},
                     {"folder upload", 1, 0}};
        // Four cases with two rows each make eight. A waiting file upload, say, must end at state
        // 2 with the stored status stopped, while a finished one stays at 3 and keeps its finished
        // code.
        for (const auto &c : cases) {
            const int finished
                = c.kind == 1 ? TASK_STATUS_FILE_FINISHED : TASK_STATUS_FOLDER_FINISHED;
            QTest::addRow("%s, finished", c.name)
                << c.direction << c.kind << finished << 3 << finished;
            QTest::addRow("%s, waiting", c.name)
                << c.direction << c.kind << TASK_STATUS_WAITING << 2 << TASK_STATUS_STOPPED;
        }
    }

    void stopAllKeepsFinishedTasks()
    {
        QFETCH(int, direction);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, state);
        QFETCH(int, storedAfter);
        const QString id = QStringLiteral("sa-%1-%2-%3").arg(direction).arg(kind).arg(status);
        SaveTask(direction, id, status, kind);
        AddTask(direction, id, status == TASK_STATUS_WAITING ? 0 : 3);
        // A paused queue still carries out operations but starts nothing, so a waiting task cannot
        // be started in the turn that should stop it.
        Queue(direction)->Pause();
        Push(direction, ALL_TASKS_ID, OPERATE_STOP);
        Queue(direction)->Turn();
        QCOMPARE(Queue(direction)->GetTaskState(id), state);
        QCOMPARE(StoredStatus(direction, id), storedAfter);
    }

    void readyLeavesAStartedTaskAlone()
    {
        SaveTask(0, "rd-started", TASK_STATUS_STOPPED);
        SaveTask(0, "rd-stopped", TASK_STATUS_STOPPED);
        // Its record says stopped while the task is started, so a Ready that went by the record
        // alone would set a started task back to waiting.
        CTransferTask *started = AddTask(0, "rd-started", 1);
        AddTask(0, "rd-stopped", 2);
        // The history would grow if the task left state 1 and came back, which the state alone
        // would not show.
        const int entries = started->GetHistory().size();
        Queue(0)->Pause();
        Push(0, "rd-started", OPERATE_READY);
        Push(0, "rd-stopped", OPERATE_READY);
        Queue(0)->Turn();
        Queue(0)->Turn();
        QCOMPARE(Queue(0)->GetTaskState("rd-started"), 1);
        QCOMPARE(started->GetHistory().size(), entries);
        QCOMPARE(StoredStatus(0, "rd-started"), TASK_STATUS_STOPPED);
        QCOMPARE(Queue(0)->GetTaskState("rd-stopped"), 0);
        QCOMPARE(StoredStatus(0, "rd-stopped"), TASK_STATUS_WAITING);
    }

    // A run stopped before it saw the stop marks its task transferring after
    // the stop wrote stopped, and ends as stopped later: ▶ and "start all"
    // meanwhile make the stopped task wait; a started one is left alone.
    void readyTakesAStoppedTaskMarkedTransferring_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("▶") << false;
        QTest::newRow("start all") << true;
    }

    void readyTakesAStoppedTaskMarkedTransferring()
    {
        QFETCH(bool, all);
        const QString stopped = QStringLiteral("marked-stopped-%1").arg(all);
        const QString started = QStringLiteral("marked-started-%1").arg(all);
        // Both records read the same; only the state, 2 against 1, can tell the queue which task
        // to take.
        SaveTask(0, stopped, TASK_STATUS_TRANSFERRING);
        SaveTask(0, started, TASK_STATUS_TRANSFERRING);
        AddTask(0, stopped, 2);
        CTransferTask *running = AddTask(0, started, 1);
        const int entries = running->GetHistory().size();
        Queue(0)->Pause();
        if (all) {
            // One operation covers both tasks here, so the single turn below is enough; the other
            // branch spends a turn on each.
            Push(0, ALL_TASKS_ID, OPERATE_READY);
        } else {
            Push(0, stopped, OPERATE_READY);
            Queue(0)->Turn();
            Push(0, started, OPERATE_READY);
        }
        Queue(0)->Turn();
        QCOMPARE(Queue(0)->GetTaskState(stopped), 0);
        QCOMPARE(StoredStatus(0, stopped), TASK_STATUS_WAITING);
        QCOMPARE(Queue(0)->GetTaskState(started), 1);
        QCOMPARE(running->GetHistory().size(), entries);
        QCOMPARE(StoredStatus(0, started), TASK_STATUS_TRANSFERRING);
    }

    void idAndIdsEachOnce()
    {
        SaveTask(0, "T1", TASK_STATUS_WAITING);
        SaveTask(0, "T2", TASK_STATUS_WAITING);
        AddTask(0, "T1", 0);
        AddTask(0, "T2", 0);
        Queue(0)->Pause();
        LogCapture log;
        // T1 is named twice. The order is that of ids, and the id is not stopped again: T2, T1 and
        // not T1, T2, T1.
        Push(0, "T1", OPERATE_STOP, {"T2", "T1"});
        Queue(0)->Turn();
        const QStringList stops = log.Matching("***Stop:");
        QCOMPARE(stops.size(), 2);
        QVERIFY(stops.at(0).endsWith("***Stop:T2"));
        QVERIFY(stops.at(1).endsWith("***Stop:T1"));
    }

    void slotsFromTheSettings_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("running");
        QTest::newRow("0 counts as 5") << 0 << 5;
        QTest::newRow("9 counts as 5") << 9 << 5;
        QTest::newRow("3") << 3 << 3;
    }

    void slotsFromTheSettings()
    {
        QFETCH(int, setting);
        QFETCH(int, running);
        const QString prefix = QStringLiteral("slot%1-").arg(setting);
        SettingManager::GetInstance()->SetValue("download_tasks", setting);
        // Seven tasks are more than the largest limit of 5, and seven turns are enough even if
        // each starts only one. With setting 3, three run and four stay waiting.
        for (int i = 0; i < 7; ++i) {
            SaveTask(0, prefix + QString::number(i), TASK_STATUS_WAITING);
            AddTask(0, prefix + QString::number(i), 0);
        }
        for (int i = 0; i < 7; ++i)
            Queue(0)->Turn();
        QCOMPARE(Queue(0)->GetRunningList().size(), running);
        int started = 0;
        for (int i = 0; i < 7; ++i)
            started += Queue(0)->GetTaskState(prefix + QString::number(i)) == 1 ? 1 : 0;
        QCOMPARE(started, running);
        // The setting is shared by the whole process, so it is put at 5 for the tests that follow.
        SettingManager::GetInstance()->SetValue("download_tasks", 5);
    }

    void directionsNeverCross()
    {
        SaveTask(0, "both", TASK_STATUS_WAITING);
        SaveTask(1, "both", TASK_STATUS_WAITING);
        AddTask(0, "both", 0);
        AddTask(1, "both", 0);
        Queue(0)->Pause();
        Queue(1)->Pause();
        Push(1, "both", OPERATE_STOP);
        // The upload's operation has to survive this turn of the download queue, or the upload
        // turn after it would find nothing to do.
        Queue(0)->Turn();
        QCOMPARE(Queue(0)->GetTaskState("both"), 0);
        Queue(1)->Turn();
        QCOMPARE(Queue(1)->GetTaskState("both"), 2);
        QCOMPARE(StoredStatus(1, "both"), TASK_STATUS_STOPPED);
        QCOMPARE(StoredStatus(0, "both"), TASK_STATUS_WAITING);
    }

    void removeDropsTheTaskAndItsRecord()
    {
        SaveTask(1, "gone", TASK_STATUS_STOPPED);
        AddTask(1, "gone", 2);
        Push(1, "gone", OPERATE_REMOVE);
        Queue(1)->Turn();
        // -1 is the state reported for a task the queue does not hold.
        QCOMPARE(Queue(1)->GetTaskState("gone"), -1);
        TransferFileInfo record;
        DataCenter::GetInstance()->GetTaskInfo(true, "gone", &record);
        QVERIFY(record.taskid.isEmpty());
    }

    // Last: a queue's loop is not restarted once stopped.
    void quitEndsTheLoopWithinATurn()
    {
        ThreadManager *threads = ThreadManager::GetInstance();
        threads->Init();
        QTRY_VERIFY(!threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, "0"));
        // The loop is live by now, so each record is saved before its task is added; a task
        // started without one gets state 1 but no manager.
        SaveTask(0, "looped", TASK_STATUS_WAITING);
        SaveTask(0, "stopped", TASK_STATUS_WAITING);
        AddTask(0, "looped", 0);
        AddTask(0, "stopped", 0);
        QTRY_COMPARE_WITH_TIMEOUT(Queue(0)->GetTaskState("looped"), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(Queue(0)->GetTaskState("stopped"), 1, 30000);

        // As the exit does: a stop, then the quit at once, while the loop
        // most likely still pauses.
        Push(0, "stopped", OPERATE_STOP);
        // The stop pushed just before must still be carried out, though the quit follows at once:
        // the stored status below has to read stopped.
        threads->StopThread(THREAD_TYPE_DOWNLOAD_QUEUE, "0");
        threads->StopThread(THREAD_TYPE_UPLOAD_QUEUE, "1");
        // The idle pause is 500 ms and a quit cuts it short; far below the limit.
        QTRY_VERIFY_WITH_TIMEOUT(threads->IsThreadFinished(THREAD_TYPE_DOWNLOAD_QUEUE, "0"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(threads->IsThreadFinished(THREAD_TYPE_UPLOAD_QUEUE, "1"), 5000);
        // Quitting the loop does not stop the tasks it started.
        QCOMPARE(Queue(0)->GetTaskState("looped"), 1);
        QCOMPARE(StoredStatus(0, "stopped"), TASK_STATUS_STOPPED);
        QVERIFY(Queue(0)->GetTaskState("stopped") != 1);
    }
};

VYN_TEST_MAIN(TestTransferQueue)
#include "tst_transferqueue.moc"
