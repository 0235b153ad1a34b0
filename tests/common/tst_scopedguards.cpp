/*
 * Checks that each guard acts for exactly one block: the mutex is held and the flag is true inside
 * it, and both are given back at its closing brace.
 */
#include "common/ScopedFlag.h"
#include "common/ScopedMutexLock.h"
#include "testing/support/TestMain.h"

#include <QMutex>

class TestScopedGuards : public QObject
{
    Q_OBJECT

private slots:
    void mutexHeldForScope()
    {
        QMutex mutex;
        {
            ScopedMutexLock lock(&mutex);
            QVERIFY(!mutex.tryLock());
        }
        // A successful tryLock() takes the mutex, hence the unlock() before it is destroyed.
        QVERIFY(mutex.tryLock());
        mutex.unlock();
    }

    void flagRaisedForScope()
    {
        bool busy = false;
        {
            ScopedFlag flag(&busy);
            QVERIFY(busy);
        }
        QVERIFY(!busy);
    }
};

VYN_TEST_MAIN(TestScopedGuards)
#include "tst_scopedguards.moc"
