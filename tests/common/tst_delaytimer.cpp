/*
 * Drives DelayTimer by a test clock moved with AdvanceTestClock, so the order and number of
 * timeouts can be checked without waiting. Each test starts its timers, moves the clock and
 * compares what fired.
 */
#include "common/DelayTimer.h"
#include "testing/support/TestMain.h"

#include <QStringList>

class TestDelayTimer : public QObject
{
    Q_OBJECT

private slots:
    void init() { DelayTimer::UseTestClock(true); }
    void cleanup() { DelayTimer::UseTestClock(false); }

    // Due delays fire in the order they fall due, also those started by one
    // that fired within the same advance; a stopped or restarted one does not.
    void firesInOrder()
    {
        QStringList fired;
        DelayTimer late(nullptr);
        DelayTimer early(nullptr);
        DelayTimer chained(nullptr);
        DelayTimer stopped(nullptr);
        connect(&late, &DelayTimer::timeout, [&] { fired << "late"; });
        connect(&early, &DelayTimer::timeout, [&] {
            fired << "early";
            chained.Start(50);
        });
        connect(&chained, &DelayTimer::timeout, [&] { fired << "chained"; });
        connect(&stopped, &DelayTimer::timeout, [&] { fired << "stopped"; });
        late.Start(300);
        early.Start(100);
        stopped.Start(10);
        stopped.Stop();
        // Early fires at 100 and starts chained, whose 50 ms end at 150 at the earliest, one past
        // this advance.
        DelayTimer::AdvanceTestClock(149);
        QCOMPARE(fired, QStringList{"early"});
        QVERIFY(chained.IsActive());
        late.Start(100); // due at 249 now
        // Reaches 249 exactly, so a delay that falls due at the very end of an advance must fire
        // too.
        DelayTimer::AdvanceTestClock(100);
        QCOMPARE(fired, (QStringList{"early", "chained", "late"}));
        QVERIFY(!late.IsActive() && !chained.IsActive() && !early.IsActive());
        // Passes 300, where late was first due: the restart must have replaced that time, and no
        // timer may repeat.
        DelayTimer::AdvanceTestClock(10000);
        QCOMPARE(fired.size(), 3);
    }

    void deletedTimerIsForgotten()
    {
        int fired = 0;
        auto *timer = new DelayTimer(nullptr);
        connect(timer, &DelayTimer::timeout, [&] { ++fired; });
        timer->Start(10);
        delete timer;
        DelayTimer::AdvanceTestClock(20);
        QCOMPARE(fired, 0);
    }
};

VYN_TEST_MAIN(TestDelayTimer)
#include "tst_delaytimer.moc"
