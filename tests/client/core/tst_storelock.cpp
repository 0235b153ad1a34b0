#include "client/core/StoreLock.h"
#include "testing/support/TestMain.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// How long the test waits for a thread before it fails instead of hanging.
constexpr int kWaitMs = 20000;
} // namespace

// The store's lock between the pieces of a long job.
class TestStoreLock : public QObject
{
    Q_OBJECT

private slots:
    // A thread that asked for the lock while a piece of a job held it (a
    // read of the window's) takes it before the job's next piece, however
    // soon that piece asks again.
    void waiterGoesBeforeTheNextPiece()
    {
        QMutex mutex;
        std::atomic<int> order{0};
        int readerTurn = 0;
        int nextPieceTurn = 0;
        auto piece = std::make_unique<StoreLock>(&mutex);
        std::thread reader([&] {
            StoreLock lock(&mutex);
            readerTurn = ++order;
        });
        QTRY_COMPARE_WITH_TIMEOUT(StoreLock::WaitingForTest(&mutex), 1, kWaitMs);
        piece.reset();
        {
            StoreLock next(&mutex, StoreLock::AfterWaiters);
            nextPieceTurn = ++order;
        }
        reader.join();
        QCOMPARE(readerTurn, 1);
        QCOMPARE(nextPieceTurn, 2);
        QCOMPARE(StoreLock::WaitingForTest(&mutex), 0);
    }

    // A thread that gave up waiting (the record's bounded wait) is no
    // waiter any more: the next piece does not wait for it.
    void waiterThatGaveUpIsGone()
    {
        QMutex mutex;
        {
            StoreLock held(&mutex);
            bool took = true;
            std::thread timed([&] { took = StoreLock(&mutex, 1).Held(); });
            timed.join();
            QVERIFY(!took);
        }
        QCOMPARE(StoreLock::WaitingForTest(&mutex), 0);
    }
};

VYN_TEST_MAIN(TestStoreLock)
#include "tst_storelock.moc"
