#include "client/core/CPowerSaveBlocker.h"
#include "platform/SleepInhibitor.h"
#include "testing/support/TestMain.h"
#include "testing/support/ThreadRunner.h"

// Without a system bus the transfers still run: nothing is held, and a later
// removal is as harmless as ever.
class TestTransferBlockerNoBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vyn-test-bus");
    }

    void nothingIsHeld()
    {
        CPowerSaveBlocker blocker;
        ThreadRunner worker;
        QVERIFY(worker.Run([&blocker] { blocker.ApplyBlock(); }));
        QVERIFY(!CPowerSaveBlocker::SharedHold().IsHeld());
        QVERIFY(worker.Run([&blocker] {
            blocker.RemoveBlock();
            blocker.RemoveBlock();
        }));
        QVERIFY(!CPowerSaveBlocker::SharedHold().IsHeld());
    }
};

VYN_TEST_MAIN(TestTransferBlockerNoBus)
#include "tst_transferblockernobus.moc"
