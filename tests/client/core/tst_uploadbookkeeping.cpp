/*
 * Checks how upload workers share folders and hashes through one UploadBookkeeping: claims on the
 * folders of a path, the targets that replace them, and the rows that each change sends to an
 * UploadRowMirror. A single m_data and a single RowLog serve the whole class, and nothing resets
 * the tables between tests, so each test that fills them works under a task id from Task(). State
 * is read back with Peek(), which claims nothing. The last tests run Steps lambdas and compare the
 * log of rows, at the end with two threads and one write held halfway.
 */
#include "client/core/UploadBookkeeping.h"
#include "client/core/UploadRowMirror.h"
#include "testing/support/TestMain.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

using Entry = QPair<QString, QString>;
// The alias is needed here: the macro takes one argument, and the comma in QPair<QString, QString>
// would split it in two.
Q_DECLARE_METATYPE(Entry)

// Steps run against the bookkeeping with a task id of their own.
using Steps = std::function<void(UploadBookkeeping &, const QString &task)>;
// The data tables keep Steps in columns, and QFETCH can only hand back types that the meta type
// system knows.
Q_DECLARE_METATYPE(Steps)

namespace {
// The upload store's row writer as a log. One write can be held inside the
// writer, as a slow database would hold it, to see what others do meanwhile.
class RowLog : public UploadRowMirror
{
public:
    // The first argument is not logged, so an expected row holds just key, target and lock id, as
    // in "save target T@a/ 1 w".
    void SaveTarget(QString, QString key, QString target, QString lockId) override
    {
        // One arg() call with three strings fills the places in a single pass, so a percent sign
        // inside a key is not taken for a further place.
        Write(QStringLiteral("save target %1 %2 %3").arg(key, target, lockId));
    }
    void RemoveTarget(QString key) override { Write(QStringLiteral("remove target ") + key); }
    void CleanTarget(QString taskId) override { Write(QStringLiteral("clean targets ") + taskId); }
    void SaveMd5(QString, QString key, QString sha1) override
    {
        Write(QStringLiteral("save md5 %1 %2").arg(key, sha1));
    }
    void CleanMd5(QString taskId) override { Write(QStringLiteral("clean md5 ") + taskId); }

    // Gives out a copy made under the mutex, because the test thread reads the log while worker
    // threads may still be adding to it.
    QStringList Rows()
    {
        QMutexLocker lock(&m_mutex);
        return m_rows;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_rows.clear();
    }
    // Works for one write only. Call it after any setup that writes rows and before the thread
    // whose write is to be held.
    void HoldNextWrite()
    {
        QMutexLocker lock(&m_mutex);
        m_holdNext = true;
    }
    // Returns false when no write arrives within ten seconds, so a test fails instead of hanging.
    bool WaitUntilHeld() { return m_held.tryAcquire(1, 10000); }
    // The semaphore keeps the permit, so it does not matter whether the writer is already waiting
    // when this is called.
    void Release() { m_release.release(); }

private:
    // The row goes into the log before the hold, so an observer sees exactly one row while the
    // writer is parked.
    void Write(const QString &row)
    {
        QMutexLocker lock(&m_mutex);
        m_rows.append(row);
        if (!m_holdNext)
            return;
        // Reset under the mutex, so a second writer arriving during the hold passes straight
        // through and leaves its row for the test to see.
        m_holdNext = false;
        // The log's own mutex must be free during the hold. Otherwise a second writer would block
        // here, and the test could not tell that from blocking on the table's mutex.
        lock.unlock();
        m_held.release();
        // The timeout lets the worker thread finish even if the test returned early and never
        // called Release().
        m_release.tryAcquire(1, 10000);
        lock.relock();
        // Marks where the held write returns. A row from another thread that slipped in would
        // stand between the row and its "end of" line.
        m_rows.append(QStringLiteral("end of ") + row);
    }

    QMutex m_mutex;
    QStringList m_rows;
    // Guarded by m_mutex, and true from HoldNextWrite() until the next write takes it.
    bool m_holdNext = false;
    // Signalled by the writer once it is parked; m_release carries the answer the other way, from
    // the test to the writer.
    QSemaphore m_held;
    QSemaphore m_release;
};
} // namespace

class TestUploadBookkeeping : public QObject
{
    Q_OBJECT

    RowLog m_rows;
    // Declared after m_rows, so the log exists before its address is passed in and outlives the
    // object that writes to it.
    UploadBookkeeping m_data{&m_rows};

    // A task id of its own for every test row, so that rows do not meet.
    static QString Task()
    {
        // Gives for example "rowsFollowTheTables-a stopped worker's claims go". A test without
        // data rows has no tag, and its id simply ends in the dash.
        return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
               + QString::fromLatin1(QTest::currentDataTag());
    }

    // What a lock without a lock id reports for path: the deepest recorded entry.
    Entry Peek(const QString &task, const QString &path, QString *remaining = nullptr)
    {
        // A local string takes the rest of the path, so callers may leave out remaining while
        // LockUploadPath still gets a valid pointer.
        QString rest;
        const Entry entry = m_data.LockUploadPath(task, path, &rest, QString());
        if (remaining)
            *remaining = rest;
        return entry;
    }

private slots:
    // Runs before each data row too. Only the log is emptied; the tables in m_data keep what
    // earlier tests put there.
    void init() { m_rows.Clear(); }

    void startValues()
    {
        qint64 maxSize = 0;
        int maxCount = 0;
        m_data.GetUploadLimits(&maxSize, &maxCount);
        QCOMPARE(maxCount, 50000);
        // 1LL << 30 is 1073741824, so the limit has to be a whole multiple of that, whatever the
        // multiple is.
        QVERIFY(maxSize > 0 && maxSize % (1LL << 30) == 0);
    }

    void twoWorkersShareFolderCreation()
    {
        const QString task = Task();
        QString remaining;
        // An empty entry tells w1 that no folder of the path is recorded. It now holds claims on
        // a/ and a/b/, and the rest names both folders as still to be created.
        QCOMPARE(m_data.LockUploadPath(task, "a/b", &remaining, "w1"), Entry());
        QCOMPARE(remaining, QStringLiteral("a/b/"));

        // The second worker meets the claim on the deepest folder, so nothing of the path is left
        // over and the entry names the worker to wait for.
        QCOMPARE(m_data.LockUploadPath(task, "a/b", &remaining, "w2"), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QString());

        // Saving puts "100" on a/ and "101" on a/b/ in place of the claims. The unlock after it
        // finds no claim of w1 left and leaves both targets alone.
        m_data.SaveTaskTarget(task, "a/b", {"100", "101"}, "w1");
        m_data.UnlockUploadPath(task, "a/b", "w1");
        QCOMPARE(m_data.LockUploadPath(task, "a/b", &remaining, "w2"), Entry("101", "w1"));
        QCOMPARE(remaining, QString());
        QCOMPARE(Peek(task, "a"), Entry("100", "w1"));
    }

    void ownClaimStopsTheWalk()
    {
        const QString task = Task();
        QString remaining;
        m_data.SaveTaskTarget(task, "a", {"100"}, "w0");
        // a/ already has a target, so w1 claims a/b/ alone.
        m_data.LockUploadPath(task, "a/b", &remaining, "w1");

        // w2 is told of the claim on a/b/ and in the same call claims the free folder a/b/c/ below
        // it, which the Peek() then shows.
        QCOMPARE(m_data.LockUploadPath(task, "a/b/c", &remaining, "w2"), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/"));
        QCOMPARE(Peek(task, "a/b/c"), Entry("LOCK", "w2"));

        m_data.SaveTaskTarget(task, "a/b", {"100", "101"}, "w1");
        m_data.UnlockUploadPath(task, "a/b", "w1");
        // The deepest entry is now w2's own claim on a/b/c/, yet the answer is the target of a/b/.
        // A worker's own claim is not reported to it; the folder is listed in the rest as its work
        // to do.
        QCOMPARE(m_data.LockUploadPath(task, "a/b/c", &remaining, "w2"), Entry("101", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/"));
    }

    void lockWithoutLockIdClaimsNothing()
    {
        const QString task = Task();
        QString remaining;
        // Leading, doubled and trailing slashes disappear: "/x//y/" is handled as x/y/.
        QCOMPARE(Peek(task, "/x//y/", &remaining), Entry());
        QCOMPARE(remaining, QStringLiteral("x/y/"));
        // Had the Peek() left a claim behind, w1 would get a LOCK entry here instead of an empty
        // one.
        QCOMPARE(m_data.LockUploadPath(task, "x/y", &remaining, "w1"), Entry());
        QCOMPARE(remaining, QStringLiteral("x/y/"));
    }

    void saveTaskTargetPairsFromTheDeepest_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("expected"); // for a/, a/b/, a/b/c/
        QTest::newRow("one per folder") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"};
        // Pairing starts at the end of both lists: "3" goes to a/b/c/, "2" to a/b/, "1" to a/, and
        // "0" finds no folder.
        QTest::newRow("more targets than folders")
            << QStringList{"0", "1", "2", "3"} << QStringList{"1", "2", "3"};
        QTest::newRow("fewer: shallow folders keep theirs")
            << QStringList{"3"} << QStringList{"old", "old", "3"};
        // The empty string still takes up its place, so "1" lands on a/ and not on a/b/.
        QTest::newRow("empty target keeps the folder")
            << QStringList{"1", "", "3"} << QStringList{"1", "old", "3"};
    }

    void saveTaskTargetPairsFromTheDeepest()
    {
        QFETCH(QStringList, targets);
        QFETCH(QStringList, expected);
        const QString task = Task();
        // Fills all three folders first, so a folder that the second save skips shows "old" rather
        // than nothing.
        m_data.SaveTaskTarget(task, "a/b/c", {"old", "old", "old"}, "w0");
        m_data.SaveTaskTarget(task, "a/b/c", targets, "w1");
        const QStringList paths{"a", "a/b", "a/b/c"};
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(Peek(task, paths.at(i)).first, expected.at(i));
    }

    void unlockReleasesOnlyOwnClaims()
    {
        const QString task = Task();
        QString remaining;
        m_data.SaveTaskTarget(task, "a", {"100"}, "w1");
        m_data.LockUploadPath(task, "a/b", &remaining, "w1");
        // w2 gets claims on a/b/c/ and a/b/c/d/ only, since w1 already holds a/b/.
        m_data.LockUploadPath(task, "a/b/c/d", &remaining, "w2");

        m_data.UnlockUploadPath(task, "a/b/c/d", "w2");
        // The rest "c/d/" shows that both claims of w2 are gone while the one of w1 above them
        // stands.
        QCOMPARE(Peek(task, "a/b/c/d", &remaining), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("c/d/"));
        m_data.UnlockUploadPath(task, "a/b", "w1");
        // The target on a/ carries the lock id w1 as well, but unlocking takes away claims, not
        // targets.
        QCOMPARE(Peek(task, "a/b"), Entry("100", "w1"));
    }

    void taskRemovalMatchesExactTaskPrefix_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("kept");
        // "12" is the start of 123 and the end of 112, so a removal that compared task ids loosely
        // at either end would take too much.
        QTest::newRow("12 spares 123 and 112") << "12" << QStringList{"123", "112", "1"};
        QTest::newRow("1 spares 12") << "1" << QStringList{"12", "123", "112"};
        QTest::newRow("unknown spares all") << "9" << QStringList{"12", "123", "112", "1"};
    }

    void taskRemovalMatchesExactTaskPrefix()
    {
        QFETCH(QString, removed);
        QFETCH(QStringList, kept);
        // The number stands last in the id, directly before the "@" of a key, so the ids differ
        // just where a prefix match could go wrong.
        const QString run = Task() + QLatin1Char('-');
        const QStringList tasks{"12", "123", "112", "1"};
        for (const QString &task : tasks) {
            m_data.SaveTaskTarget(run + task, "a", {"target"}, "w");
            m_data.SaveTaskMd5(run + task, "MD5", "sha1");
        }
        m_data.RemoveTaskTargets(run + removed);
        m_data.RemoveTaskMd5(run + removed);
        for (const QString &task : tasks) {
            const bool stays = kept.contains(task);
            QCOMPARE(Peek(run + task, "a").first, stays ? QStringLiteral("target") : QString());
            QCOMPARE(m_data.GetTaskMd5(run + task, "MD5"),
                     stays ? QStringLiteral("sha1") : QString());
        }
    }

    void stoppedWorkerReleasesItsClaims()
    {
        const QString task = Task();
        QString remaining;
        m_data.LockUploadPath(task, "a/b", &remaining, "w1");
        // The same lock id under a second task shows that the release goes by worker, not by task.
        m_data.LockUploadPath(task + "-other", "x", &remaining, "w1");
        m_data.LockUploadPath(task, "c", &remaining, "w2");

        m_data.ReleaseUploadClaims("w1");
        QCOMPARE(m_data.LockUploadPath(task, "a/b", &remaining, "w3"), Entry());
        QCOMPARE(remaining, QStringLiteral("a/b/"));
        QCOMPARE(Peek(task + "-other", "x"), Entry());
        QCOMPARE(Peek(task, "c"), Entry("LOCK", "w2"));
    }

    void waitForAnotherClaimIsBounded()
    {
        const QString task = Task();
        QString remaining;
        m_data.LockUploadPath(task, "a", &remaining, "w1");
        QElapsedTimer timer;
        timer.start();
        // The claim on a/ is never given up, so the wait uses its full 200 ms and returns that
        // claim. The empty function means that there is no stop request to ask about.
        QCOMPARE(m_data.AwaitUploadPath(task, "a/b", &remaining, "w2", 200, {}),
                 Entry("LOCK", "w1"));
        QVERIFY(timer.elapsed() >= 200);
        // Giving up released the deeper claim made meanwhile.
        QCOMPARE(Peek(task, "a/b", &remaining), Entry("LOCK", "w1"));
        QCOMPARE(remaining, QStringLiteral("b/"));
    }

    void waitEndsWhenStopRequested()
    {
        const QString task = Task();
        QString remaining;
        m_data.LockUploadPath(task, "a", &remaining, "w1");
        int asked = 0;
        // With a limit of 60 seconds, only the third question can end the wait early. The count of
        // exactly 3 also shows that nobody asks again after a yes.
        const Entry result = m_data.AwaitUploadPath(
            task, "a", &remaining, "w2", 60000, [&asked] { return ++asked == 3; });
        QCOMPARE(result, Entry("LOCK", "w1"));
        QCOMPARE(asked, 3);
    }

    void waitEndsWhenOtherWorkerFinishes()
    {
        const QString task = Task();
        QString remaining;
        m_data.LockUploadPath(task, "a", &remaining, "w1");
        // The target is saved before the unlock. In the opposite order a/ would be unrecorded for
        // a moment, and the waiting w2 could claim it itself.
        QThread *other = QThread::create([this, task] {
            QThread::msleep(100);
            m_data.SaveTaskTarget(task, "a", {"100"}, "w1");
            m_data.UnlockUploadPath(task, "a", "w1");
        });
        other->start();
        QCOMPARE(m_data.AwaitUploadPath(task, "a/b", &remaining, "w2", 10000, {}),
                 Entry("100", "w1"));
        QCOMPARE(remaining, QStringLiteral("b/"));
        // A QThread must have finished before it is deleted, and the caller owns what
        // QThread::create() returns.
        QVERIFY(other->wait(5000));
        delete other;
    }

    void loadedRowsAreFound()
    {
        const QString task = Task();
        // Loaded keys need the form the tables use: task id, "@", then the path with its closing
        // slash.
        m_data.LoadTaskTargets({{task + "@a/", {"7", "w"}}});
        m_data.LoadTaskMd5s({{task + "@MD5", "sha"}});
        QCOMPARE(Peek(task, "a"), Entry("7", "w"));
        QCOMPARE(m_data.GetTaskMd5(task, "MD5"), QStringLiteral("sha"));
        // An empty hash does not overwrite a known one.
        m_data.SaveTaskMd5(task, "MD5", "");
        QCOMPARE(m_data.GetTaskMd5(task, "MD5"), QStringLiteral("sha"));
    }

    void rowsFollowTheTables_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("rows"); // "T" stands for the task id
        QTest::newRow("targets of a folder chain")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   // The rows come deepest folder first: a/b/ with "2", then a/ with "1".
                   b.SaveTaskTarget(t, "a/b", {"1", "2"}, "w");
               })
            << QStringList{"save target T@a/b/ 2 w", "save target T@a/ 1 w"};
        QTest::newRow("an empty target is not written")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.SaveTaskTarget(t, "a/b", {"", "2"}, "w");
               })
            << QStringList{"save target T@a/b/ 2 w"};
        // Claims exist in memory only, but their release still sends a removal for the key.
        QTest::newRow("a claim is never written, its release removes the row")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   QString remaining;
                   b.LockUploadPath(t, "a", &remaining, "w");
                   b.UnlockUploadPath(t, "a", "w");
               })
            << QStringList{"remove target T@a/"};
        QTest::newRow("a stopped worker's claims go")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   QString remaining;
                   b.LockUploadPath(t, "a/b", &remaining, "w");
                   b.ReleaseUploadClaims("w");
               })
            << QStringList{"remove target T@a/", "remove target T@a/b/"};
        QTest::newRow("a task's rows are cleaned by its id")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.RemoveTaskTargets(t);
                   b.RemoveTaskMd5(t);
               })
            << QStringList{"clean targets T", "clean md5 T"};
        QTest::newRow("a hash is written, an empty one is not")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.SaveTaskMd5(t, "M", "s");
                   b.SaveTaskMd5(t, "N", "");
               })
            << QStringList{"save md5 T@M s"};
        // These entries come from the store, so loading them must not send them there again.
        QTest::newRow("loaded rows are not written back")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.LoadTaskTargets({{t + "@a/", {"7", "w"}}});
                   b.LoadTaskMd5s({{t + "@M", "s"}});
               })
            << QStringList();
    }

    void rowsFollowTheTables()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, rows);
        const QString task = Task();
        steps(m_data, task);
        // Task ids differ from row to row, so each is replaced by "T" before comparing. The change
        // is made on the copy from Rows(), not on the log.
        QCOMPARE(m_rows.Rows().replaceInStrings(task, "T"), rows);
    }

    // The lock order of the header: a table's mutex is held while its row is
    // written, so no other change of that table can come in between.
    void writesHoldTheirTable_data()
    {
        QTest::addColumn<Steps>("setup");
        QTest::addColumn<Steps>("held");
        QTest::addColumn<Steps>("other");
        QTest::addColumn<QStringList>("rows");
        const Steps none = [](UploadBookkeeping &, const QString &) {
        };
        // If the removal could overtake the held save, the row would reach the store after the
        // cleaning and outlive its task.
        QTest::newRow("a target against the task's removal")
            << none << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.SaveTaskTarget(t, "a", {"1"}, "w1");
               })
            << Steps([](UploadBookkeeping &b, const QString &t) { b.RemoveTaskTargets(t); })
            << QStringList{
                   "save target T@a/ 1 w1", "end of save target T@a/ 1 w1", "clean targets T"};
        // If the new target could get in first, the late removal would delete the row that w2 had
        // just saved. The setup's claim writes no row, so the log holds only the two steps under
        // test.
        QTest::newRow("a claim's release against a new target")
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   QString remaining;
                   b.LockUploadPath(t, "a", &remaining, "w1");
               })
            << Steps(
                   [](UploadBookkeeping &b, const QString &t) { b.UnlockUploadPath(t, "a", "w1"); })
            << Steps([](UploadBookkeeping &b, const QString &t) {
                   b.SaveTaskTarget(t, "a", {"2"}, "w2");
               })
            << QStringList{
                   "remove target T@a/", "end of remove target T@a/", "save target T@a/ 2 w2"};
        QTest::newRow("a hash against the task's removal")
            << none
            << Steps([](UploadBookkeeping &b, const QString &t) { b.SaveTaskMd5(t, "M", "s"); })
            << Steps([](UploadBookkeeping &b, const QString &t) { b.RemoveTaskMd5(t); })
            << QStringList{"save md5 T@M s", "end of save md5 T@M s", "clean md5 T"};
    }

    void writesHoldTheirTable()
    {
        QFETCH(Steps, setup);
        QFETCH(Steps, held);
        QFETCH(Steps, other);
        QFETCH(QStringList, rows);
        const QString task = Task();
        setup(m_data, task);
        m_rows.HoldNextWrite();
        QScopedPointer<QThread> first(QThread::create([&] { held(m_data, task); }));
        first->start();
        // The second thread may start only once the first is inside its write; otherwise the two
        // could run in either order.
        QVERIFY(m_rows.WaitUntilHeld());
        QScopedPointer<QThread> second(QThread::create([&] { other(m_data, task); }));
        second->start();
        // While the first write is held, the other change must not get through.
        const bool overtaken = QTest::qWaitFor([this] { return m_rows.Rows().size() > 1; }, 300);
        // The result of the 300 ms watch is checked only after both threads have ended, because a
        // failing QVERIFY returns at once and would destroy a running QThread.
        m_rows.Release();
        QVERIFY(first->wait(10000));
        QVERIFY(second->wait(10000));
        QVERIFY(!overtaken);
        QCOMPARE(m_rows.Rows().replaceInStrings(task, "T"), rows);
    }
};

VYN_TEST_MAIN(TestUploadBookkeeping)
#include "tst_uploadbookkeeping.moc"
