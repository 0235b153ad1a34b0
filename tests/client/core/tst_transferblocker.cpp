#include "client/core/CPowerSaveBlocker.h"
#include "platform/SleepInhibitor.h"
#include "testing/support/PrivateBus.h"
#include "testing/support/TestMain.h"
#include "testing/support/ThreadRunner.h"

#include <memory>

// Transfer threads each apply and remove their own block; the process holds
// one logind lock for "idle" while any of them has one.
class TestTransferBlocker : public QObject
{
    Q_OBJECT

private:
    PrivateBus m_bus;
    FakeLogind &m_logind = m_bus.Logind();
    CPowerSaveBlocker m_blocker;

private slots:
    void initTestCase() { QVERIFY(m_bus.Start()); }

    void threadsShareOneHold()
    {
        ThreadRunner first;
        ThreadRunner second;
        QVERIFY(first.Run([this] { m_blocker.ApplyBlock(); }));
        QVERIFY(first.Run([this] { m_blocker.ApplyBlock(); }));
        QVERIFY(second.Run([this] { m_blocker.ApplyBlock(); }));
        QCOMPARE(m_logind.calls, QStringList{"idle/block"});
        QVERIFY(m_logind.Held());

        // One removal takes back the one block of its thread, however often it was applied.
        QVERIFY(first.Run([this] { m_blocker.RemoveBlock(); }));
        QVERIFY(m_logind.Held());
        QVERIFY(second.Run([this] { m_blocker.RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
        QVERIFY(!CPowerSaveBlocker::SharedHold().IsHeld());
    }

    // A removal on a thread without a block must not take another thread's block away.
    void removeWithoutBlockChangesNothing()
    {
        ThreadRunner worker;
        ThreadRunner idle;
        QVERIFY(worker.Run([this] { m_blocker.ApplyBlock(); }));
        QVERIFY(idle.Run([this] {
            m_blocker.RemoveBlock();
            m_blocker.RemoveBlock();
        }));
        m_blocker.RemoveBlock(); // the test's own thread has none either
        QVERIFY(m_logind.Held());
        QVERIFY(worker.Run([this] { m_blocker.RemoveBlock(); }));
        QVERIFY(!m_logind.Held());
    }

    void threadEndingWithItsBlockReleases()
    {
        auto worker = std::make_unique<ThreadRunner>();
        ThreadRunner other;
        QVERIFY(worker->Run([this] { m_blocker.ApplyBlock(); }));
        QVERIFY(other.Run([this] { m_blocker.ApplyBlock(); }));
        worker.reset();
        QVERIFY(m_logind.Held());
        other.Stop();
        QVERIFY(!m_logind.Held());
        QVERIFY(!CPowerSaveBlocker::SharedHold().IsHeld());
    }
};

VYN_TEST_MAIN(TestTransferBlocker)
#include "tst_transferblocker.moc"
