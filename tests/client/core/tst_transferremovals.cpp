#include "StoreFixture.h"
#include "testing/support/TestMain.h"

#include <QtTest>

namespace {
const QString kInsertTask
    = QStringLiteral("insert into file(taskid, fileid, status) values('%1', 'f%1', 2)");
} // namespace

// The removals the user confirmed, as the store keeps them between runs.
class TestTransferRemovals : public QObject
{
    Q_OBJECT

private slots:
    // A store an older client wrote, without the removal table, loads as
    // before and holds no removal; recording one adds the table.
    void olderStoreLoadsAndTakesARemoval()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        QVERIFY(StoreFixture::Exec(path,
                                   StoreFixture::TableStatements()
                                       << kInsertTask.arg("t1") << kInsertTask.arg("t2")));
        {
            auto store = fixture.Open(0);
            QCOMPARE(store->GetTaskCount(), 2);
            QVERIFY(store->RecordedRemovals().isEmpty());
            QCOMPARE(StoreFixture::Count(path, "removal"), -1);
            QVERIFY(store->RecordRemoval({"t1", "gone"}, true));
        }
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->GetTaskCount(), 2);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}}));
    }

    // The row goes with the task's rows, in the same transaction; a task
    // kept as finished keeps it.
    void removalGoesWithTheTask_data()
    {
        QTest::addColumn<bool>("keepTask");
        QTest::addColumn<int>("left");
        QTest::newRow("task removed") << false << 1;
        QTest::newRow("finished task cleared, row kept") << true << 2;
    }

    void removalGoesWithTheTask()
    {
        QFETCH(bool, keepTask);
        QFETCH(int, left);
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        QVERIFY(store->RecordRemoval({"t1"}, false));
        QVERIFY(store->RecordRemoval({"t2"}, true));
        QVERIFY(store->RemoveTask({"t1"}, keepTask));
        QCOMPARE(StoreFixture::Count(fixture.DbPath(0), "removal"), left);
        store.reset();
        auto reloaded = fixture.Open(0);
        QMap<QString, bool> expected{{"t2", true}};
        if (keepTask)
            expected.insert("t1", false);
        QCOMPARE(reloaded->RecordedRemovals(), expected);
    }

    // A row whose task is not stored (written by hand, or left by a client
    // that removed the task without knowing the table) asks for nothing and goes.
    void strayRowIsDropped()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(1);
        QVERIFY(StoreFixture::Exec(path,
                                   StoreFixture::TableStatements()
                                       << kInsertTask.arg("t1")
                                       << "create table removal(taskid text primary key, "
                                          "deletelocal int)"
                                       << "insert into removal values('t1', 0)"
                                       << "insert into removal values('stray', 1)"));
        auto store = fixture.Open(1);
        QCOMPARE(store->RecordedRemovals(), (QMap<QString, bool>{{"t1", false}}));
        QCOMPARE(StoreFixture::Rows(path, "select taskid from removal"),
                 QList<QStringList>{QStringList{"t1"}});
    }

    // A record that did not reach the file (a full disk, say) says so and
    // leaves nothing behind; the next one goes in.
    void failedCommitIsTold()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        TransferDatabase::FailCommitsForTest(1);
        QVERIFY(!store->RecordRemoval({"t1"}, false));
        QVERIFY(store->RecordedRemovals().isEmpty());
        QVERIFY(store->RecordRemoval({"t1"}, false));
        QCOMPARE(store->RecordedRemovals(), (QMap<QString, bool>{{"t1", false}}));
    }

    void nothingBeforeTheLoad()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0, false);
        QVERIFY(!store->RecordRemoval({"t1"}, false));
        QVERIFY(store->RecordedRemovals().isEmpty());
        QVERIFY(!QFileInfo::exists(fixture.DbPath(0)));
    }
};

VYN_TEST_MAIN(TestTransferRemovals)
#include "tst_transferremovals.moc"
