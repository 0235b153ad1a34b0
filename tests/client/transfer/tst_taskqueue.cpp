/*
 * Checks how CTaskQueue picks, drops and finishes tasks, using bare CTask objects that transfer
 * nothing. Task states are 0 waiting, 1 running, 2 stopped and 3 finished. One Schedule call first
 * tidies the running list and then starts at most one task; it returns 1 when it started one, 2
 * when the slots are full or had to be cut back, and 0 when nothing was started for another
 * reason. The running list holds the tasks that occupy a slot, which is not the same as all tasks
 * in state 1.
 */
#include "client/transfer/CTask.h"
#include "client/transfer/CTaskQueue.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

namespace {
// The queue asks for its limit through the virtual call, so a test can change the limit between
// two scheduling steps.
class LimitQueue : public CTaskQueue
{
public:
    int GetMaxTasks() override { return limit; }
    int limit = 5;
};

// "id:priority"
CTask *MakeTask(const QString &text)
{
    // "Xpdf:2" gives id Xpdf with priority 2, and ":2" gives an empty id. A priority that is
    // missing or not a number becomes 0, which never starts.
    auto *task = new CTask;
    task->SetId(text.section(':', 0, 0));
    task->SetPriority(text.section(':', 1, 1).toInt());
    return task;
}

int StateOf(CTaskQueue &queue, const QString &id)
{
    return queue.GetTaskState(id);
}

// Lists the states a task has passed through, oldest first, to show steps that the final state
// hides.
QList<int> StatesOf(CTask *task)
{
    QList<int> states;
    for (const TaskStateInfo &state : task->GetHistory())
        states.append(state.state);
    return states;
}
} // namespace

class TestTaskQueue : public QObject
{
    Q_OBJECT

private slots:
    // The tasks of "running" are started one by one first (with room for
    // all), the "waiting" ones are added after; "finished" tasks finish,
    // then one scheduling step runs with the row's limit.
    void schedule_data()
    {
        // Entries of "running" and "waiting" are "id:priority", those of "finished" are bare ids,
        // and those of "states" are "id:state", with the running tasks listed before the waiting
        // ones.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<QStringList>("finished");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("runningAfter");
        QTest::newRow("higher priority first")
            << 5 << QStringList() << QStringList{"A:2", "B:3"} << QStringList() << false << 1
            << QStringList{"A:0", "B:1"} << QStringList{"B"};
        QTest::newRow("first added of equals")
            << 5 << QStringList() << QStringList{"A:2", "B:2"} << QStringList() << false << 1
            << QStringList{"A:1", "B:0"} << QStringList{"A"};
        QTest::newRow("priority 0 never starts")
            << 5 << QStringList() << QStringList{"A:0", "B:-1"} << QStringList() << false << 0
            << QStringList{"A:0", "B:0"} << QStringList();
        // R fills the only slot, so W stays at 0 and the step returns 2.
        QTest::newRow("limit 1, priority 2 waits for the slot")
            << 1 << QStringList{"R:2"} << QStringList{"W:2"} << QStringList() << false << 2
            << QStringList{"R:1", "W:0"} << QStringList{"R"};
        // W reaches state 1 but is missing from the running list: at priority 4 it neither waits
        // for a slot nor uses one up.
        QTest::newRow("limit 1, priority 4 starts without a slot")
            << 1 << QStringList{"R:2"} << QStringList{"W:4"} << QStringList() << false << 1
            << QStringList{"R:1", "W:1"} << QStringList{"R"};
        QTest::newRow("pdf task takes no slot")
            << 1 << QStringList() << QStringList{"Xpdf:2"} << QStringList() << false << 1
            << QStringList{"Xpdf:1"} << QStringList();
        // Xpdf is in state 1 without being counted, so the single slot is still free for Y.
        QTest::newRow("a running pdf task blocks nothing")
            << 1 << QStringList{"Xpdf:2"} << QStringList{"Y:2"} << QStringList() << false << 1
            << QStringList{"Xpdf:1", "Y:1"} << QStringList{"Y"};
        // Five running tasks against a limit of 3 leave 5 - 3 = 2 too many. The two started first,
        // T1 and T2, go back to 0 in a single step.
        QTest::newRow("limit 5 to 3 with five running")
            << 3 << QStringList{"T1:2", "T2:2", "T3:2", "T4:2", "T5:2"} << QStringList()
            << QStringList() << false << 2 << QStringList{"T1:0", "T2:0", "T3:1", "T4:1", "T5:1"}
            << QStringList{"T3", "T4", "T5"};
        QTest::newRow("a finished task frees its slot")
            << 1 << QStringList{"R:2"} << QStringList{"W:2"} << QStringList{"R"} << false << 1
            << QStringList{"R:3", "W:1"} << QStringList{"W"};
        // A leaves the running list as finished, B is dropped because two tasks remain for one
        // slot, and C stays. Not even W with priority 4 starts during a pause.
        QTest::newRow("paused: cleans and drops, starts nothing")
            << 1 << QStringList{"A:2", "B:2", "C:2"} << QStringList{"W:4"} << QStringList{"A"}
            << true << 0 << QStringList{"A:3", "B:0", "C:1", "W:0"} << QStringList{"C"};
    }

    void schedule()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, running);
        QFETCH(QStringList, waiting);
        QFETCH(QStringList, finished);
        QFETCH(bool, paused);
        LimitQueue queue;
        // Plenty of room for the set-up, so every step there starts exactly the task just added
        // and the running list follows the order of the row.
        queue.limit = 100;
        for (const QString &text : running) {
            queue.AddTask(MakeTask(text));
            QCOMPARE(queue.Schedule(), 1);
        }
        // Added only now, as the set-up steps above would otherwise start them.
        for (const QString &text : waiting)
            queue.AddTask(MakeTask(text));
        for (const QString &id : finished)
            queue.FinishTask(id);
        // The row's limit comes into force after the set-up, so tasks already running can exceed
        // it.
        queue.limit = limit;
        if (paused)
            queue.Pause();

        QTEST(queue.Schedule(), "result");
        QStringList states;
        for (const QString &text : running + waiting) {
            const QString id = text.section(':', 0, 0);
            states.append(id + ":" + QString::number(StateOf(queue, id)));
        }
        QTEST(states, "states");
        QTEST(queue.GetRunningList(), "runningAfter");
    }

    void surplusTaskIsStoppedThenReadied()
    {
        LimitQueue queue;
        queue.AddTask(MakeTask("T1:2"));
        queue.AddTask(MakeTask("T2:2"));
        QCOMPARE(queue.Schedule(), 1);
        QCOMPARE(queue.Schedule(), 1);
        queue.limit = 1;
        // Two tasks run against a limit of 1. T1 was started first and is the one to give way.
        QCOMPARE(queue.Schedule(), 2);
        CTask *task = nullptr;
        QCOMPARE(queue.GetTask("T1", &task), 0);
        // The task does not fall straight from 1 to 0: it is stopped and then made ready, so both
        // changes are in its history.
        QCOMPARE(StatesOf(task), (QList<int>{0, 1, 2, 0}));
    }

    // A stop ends the run: the slot goes to the next task, and the stopped
    // task made ready again waits for a slot like any other.
    void stoppedTaskGivesItsSlotBack()
    {
        LimitQueue queue;
        queue.limit = 1;
        queue.AddTask(MakeTask("A:2"));
        QCOMPARE(queue.Schedule(), 1);
        CTask *task = nullptr;
        queue.GetTask("A", &task);
        task->Stop();
        queue.AddTask(MakeTask("B:2"));
        // With a limit of 1, B can start only if the stop has released the slot of A.
        QCOMPARE(queue.Schedule(), 1);
        QCOMPARE(queue.GetRunningList(), QStringList{"B"});
        task->Ready();
        // A is ready again but B holds the slot, so the step returns 2 and A stays at 0 until B
        // finishes.
        QCOMPARE(queue.Schedule(), 2);
        QCOMPARE(queue.GetRunningList(), QStringList{"B"});
        QCOMPARE(StateOf(queue, "A"), 0);
        queue.FinishTask("B");
        QCOMPARE(queue.Schedule(), 1);
        QCOMPARE(queue.GetRunningList(), QStringList{"A"});
        QCOMPARE(StateOf(queue, "A"), 1);
    }

    // Each start is a run of its own; only the run that is started finishes.
    void finishRunOnlyForItsOwnRun()
    {
        LimitQueue queue;
        queue.AddTask(MakeTask("A:2"));
        QCOMPARE(queue.Schedule(), 1);
        CTask *task = nullptr;
        queue.GetTask("A", &task);
        QCOMPARE(task->GetRun(), 1);
        task->Stop();
        // The number is right but the task is stopped, so there is no run to finish.
        QVERIFY(!queue.FinishRun("A", 1));
        task->Ready();
        QCOMPARE(queue.Schedule(), 1);
        QCOMPARE(task->GetRun(), 2);
        // The restart raised the run number to 2. A late report from run 1 must not finish the new
        // run, so state and running list stay as they are.
        QVERIFY(!queue.FinishRun("A", 1));
        QCOMPARE(StateOf(queue, "A"), 1);
        QCOMPARE(queue.GetRunningList(), QStringList{"A"});
        QVERIFY(!queue.FinishRun("missing", 2));
        QVERIFY(queue.FinishRun("A", 2));
        QCOMPARE(StateOf(queue, "A"), 3);
    }

    void lookups()
    {
        LimitQueue queue;
        // A null task and a task with an empty id are both turned away, which is why B is found at
        // index 1 below.
        queue.AddTask(nullptr);
        queue.AddTask(MakeTask(":2"));
        queue.AddTask(MakeTask("A:2"));
        queue.AddTask(MakeTask("B:2"));
        // A marker that is never dereferenced. A lookup with an empty id leaves the caller's
        // pointer untouched, while an unknown id sets it to null.
        CTask *task = reinterpret_cast<CTask *>(0x1);
        QCOMPARE(queue.GetTask(QString(), &task), -1);
        QCOMPARE(task, reinterpret_cast<CTask *>(0x1));
        QCOMPARE(queue.GetTask("B", &task), 1);
        QCOMPARE(task->GetId(), QStringLiteral("B"));
        QCOMPARE(queue.GetTask("C", &task), -1);
        QCOMPARE(task, nullptr);
        QCOMPARE(queue.GetTaskState("C"), -1);
    }

    void removeTaskLeavesTheRunningList()
    {
        LimitQueue queue;
        queue.AddTask(MakeTask("A:2"));
        QCOMPARE(queue.Schedule(), 1);
        // QPointer turns null when its object is deleted, so it shows that the removal with true
        // has destroyed the task by the time the call returns.
        QPointer<CTask> task;
        CTask *found = nullptr;
        queue.GetTask("A", &found);
        task = found;
        LogCapture log;
        queue.RemoveTask("missing", false);
        queue.RemoveTask("A", true);
        QVERIFY(task.isNull());
        QCOMPARE(queue.GetRunningList(), QStringList());
        // Each message appears exactly once: removing a running task also stops it, and the
        // unknown id before it adds no line for A.
        QCOMPARE(log.Matching("running task contains :A").size(), 1);
        QCOMPARE(log.Matching("***Stop:A").size(), 1);
        QCOMPARE(log.Matching("---Remove:A").size(), 1);
    }
};

VYN_TEST_MAIN(TestTaskQueue)
#include "tst_taskqueue.moc"
