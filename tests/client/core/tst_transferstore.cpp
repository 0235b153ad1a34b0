/*
 * Tests the store that keeps transfer tasks, their elements, blocks and segments in memory and in
 * an SQLite file for each direction. A test usually opens a store on a fixture, drives it through
 * its calls, then compares two views: the state in memory, printed as one line per task, and the
 * rows read by separate SQL from the file. Several tests close or reopen the store in between,
 * because only a reload shows what reached the disk. The later tests lock, damage, copy or
 * interrupt the file and check what the next load makes of it. Data rows that carry a whole
 * scenario as a function return one string, so a mismatch shows all the observed values together.
 */
#include "client/records/TransferCodes.h"
#include "common/Clock.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

// A scenario run on a loaded download store and its file; returns what it observed.
using Scenario = std::function<QString(CTransferData &store, const QString &path)>;
// Lets a test data column carry a Scenario, since such columns hold their values as QVariant. It
// must stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Scenario)

namespace {
// The status comes last so that it can stay open: arg("t1", "A") fills the first two places and
// leaves %3 for a later arg(1). The file id is written raw, so it may carry the separator and
// extra text.
const QString kInsertTask
    = QStringLiteral("insert into file(taskid, fileid, status) values('%1', '%2', %3)");
// The third value is the list code that decides which list of the task the element is loaded into.
const QString kInsertElement
    = QStringLiteral("insert into element(taskid, pick, elementtype) values('%1', '%2', %3)");
// The block number is 0 for all these rows, so tests that use them can tell blocks apart by id
// only.
const QString kInsertBlock
    = QStringLiteral("insert into block(blockid, taskid, blockno) values('%1', '%2', 0)");
// The task is t1 even when the block id matches no stored block, so such a segment is an orphan
// through its block and not through its task.
const QString kInsertSegment
    = QStringLiteral("insert into segment(blockid, segno, taskid) values('%1', %2, 't1')");

// Comparing two of these maps finds a changed byte as well as a file that appeared or vanished,
// since the names are the keys. The keys are sorted, so keys() can be compared with a fixed list.
QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    QMap<QString, QByteArray> bytes;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::ReadOnly);
        bytes.insert(name, file.readAll());
    }
    return bytes;
}
} // namespace

class TestTransferStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a check has ended the test early. A clock
    // set by one test therefore cannot reach the next one, and setAsideNamesNeverCollide relies on
    // this to undo its fixed time.
    void cleanup() { Clock::SetSourceForTest({}); }

    // A load on a missing file must create exactly the fixture's tables, in the fixture's order. A
    // table that the load adds, drops or moves fails the comparison of the schema.
    void firstLoadCreatesBothFiles()
    {
        StoreFixture fixture;
        for (int direction : {0, 1}) {
            auto store = fixture.Open(direction);
            QVERIFY(store->IsLoaded());
            QCOMPARE(store->GetTaskCount(), 0);
            QStringList expected;
            // SQLite keeps the statement with its opening words in capitals and the rest as
            // written. "create table" is 12 characters, so mid(12) leaves the text from the space
            // before the table name on.
            for (const QString &statement : StoreFixture::TableStatements())
                expected.append(QStringLiteral("CREATE TABLE") + statement.mid(12));
            QStringList schema;
            for (const QStringList &row : StoreFixture::Rows(
                     fixture.DbPath(direction),
                     "select sql from sqlite_master where type='table' order by rowid"))
                schema.append(row.first());
            QCOMPARE(schema, expected);
            // What the user transfers is the user's own business.
            for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
                // The store is still open here, because closing the last connection normally
                // removes the log. Only the database itself has to exist; a log that is absent
                // shows no permission bits and passes the check below.
                const QString file = fixture.DbPath(direction) + suffix;
                if (suffix.isEmpty())
                    QVERIFY(QFile::exists(file));
                const auto permissions = QFile::permissions(file);
                QVERIFY2(!(permissions
                           & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                              | QFile::WriteOther)),
                         qPrintable(file));
            }
        }
    }

    // The rows go into the file as plain SQL, so they can hold states the store's own calls would
    // not write. An expected line reads: task id, status, file id, a bar, the extra text, then the
    // finished (f), failed (x) and pending (p) elements and the blocks (b) with their segment
    // numbers.
    void load_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        // The status is still open here; each use below completes it with arg(1), which loads as
        // 2.
        const QString t1 = kInsertTask.arg("t1", "A");
        // Statuses 0, 1 and 2 all come back as 2, since no transfer can be running right after a
        // load. The end statuses 8 and 16 stay as they are.
        QTest::newRow("stored statuses come back stopped unless finished")
            << QStringList{kInsertTask.arg("s0", "A", "0"),
                           kInsertTask.arg("s1", "A", "1"),
                           kInsertTask.arg("s2", "A", "2"),
                           kInsertTask.arg("s8", "A", "8"),
                           kInsertTask.arg("s16", "A", "16")}
            << QStringList{"s0 2 A| f[] x[] p[] b[]",
                           "s1 2 A| f[] x[] p[] b[]",
                           "s2 2 A| f[] x[] p[] b[]",
                           "s8 8 A| f[] x[] p[] b[]",
                           "s16 16 A| f[] x[] p[] b[]"};
        // Empty parts are skipped before the file id is taken. "A@#$B" gives the id A and the
        // extra text B, while "@#$B" gives the id B and no extra text, and the separator alone
        // gives neither.
        QTest::newRow("file id and extra text split at @#$")
            << QStringList{kInsertTask.arg("a", "A@#$B", "1"),
                           kInsertTask.arg("b", "A", "1"),
                           kInsertTask.arg("c", "@#$B", "1"),
                           kInsertTask.arg("d", "@#$", "1")}
            << QStringList{"a 2 A|B f[] x[] p[] b[]",
                           "b 2 A| f[] x[] p[] b[]",
                           "c 2 B| f[] x[] p[] b[]",
                           "d 2 | f[] x[] p[] b[]"};
        // Code 1 loads into the finished list, 2 into the failed one and 3 into the pending one,
        // in the order of the rows. The codes 0 and 4 match no list, and e5 names a task that is
        // not stored, so these three elements do not appear.
        QTest::newRow("element list codes; others and orphans stay out")
            << QStringList{t1.arg(1),
                           kInsertElement.arg("t1", "e1", "1"),
                           kInsertElement.arg("t1", "e2", "2"),
                           kInsertElement.arg("t1", "e3", "3"),
                           kInsertElement.arg("t1", "e0", "0"),
                           kInsertElement.arg("t1", "e4", "4"),
                           kInsertElement.arg("gone", "e5", "3"),
                           kInsertElement.arg("t1", "e6", "3")}
            << QStringList{"t1 2 A| f[e1] x[e2] p[e3,e6] b[]"};
        // Block b1 has segments 0, 1 and 2 and keeps them all. Block b2 has 0, 2 and 3: the gap at
        // 1 ends its run, so only 0 is loaded. The orphans are placed to be awkward: b0 sorts
        // before the first block, and b25 sorts between b2 and b3 and begins like b2.
        QTest::newRow("segments continue the run from 0; orphans are dropped")
            << QStringList{t1.arg(1),
                           kInsertBlock.arg("b1", "t1"),
                           kInsertBlock.arg("b2", "t1"),
                           kInsertBlock.arg("b3", "t1"),
                           kInsertSegment.arg("b1").arg(0),
                           kInsertSegment.arg("b1").arg(1),
                           kInsertSegment.arg("b1").arg(2),
                           kInsertSegment.arg("b2").arg(0),
                           kInsertSegment.arg("b2").arg(2),
                           kInsertSegment.arg("b2").arg(3),
                           kInsertSegment.arg("b0").arg(0),
                           kInsertSegment.arg("b25").arg(0)}
            << QStringList{"t1 2 A| f[] x[] p[] b[b1:0,1,2 b2:0 b3:]"};
    }
    void load()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        StoreFixture fixture;
        // The file is complete before a store opens it, so the load meets existing tables and
        // creates none of its own.
        QVERIFY(StoreFixture::Exec(fixture.DbPath(0), StoreFixture::TableStatements() + rows));
        auto store = fixture.Open(0);
        QVERIFY(store->IsLoaded());
        QCOMPARE(StoreFixture::Describe(*store), expected);
        // A load never deletes: the rows it leaves out are still there.
        QCOMPARE(StoreFixture::Count(fixture.DbPath(0), "file")
                     + StoreFixture::Count(fixture.DbPath(0), "element")
                     + StoreFixture::Count(fixture.DbPath(0), "block")
                     + StoreFixture::Count(fixture.DbPath(0), "segment"),
                 rows.size());
    }

    // Every stored value of an element comes back as written: repeated values
    // of a column, ones of equal length that differ, non-ASCII and empty text.
    void elementValuesComeBackAsWritten()
    {
        StoreFixture fixture;
        // Joins the fields into one string, so that a difference in any of them fails the
        // comparison and is visible in its output.
        const auto describe = [](const TransferElementInfo &e) {
            return QStringList{e.taskid,
                               QString::number(e.type),
                               e.fileid,
                               e.parentid,
                               e.name,
                               e.localname,
                               QString::number(e.filesize),
                               e.path,
                               e.pick,
                               e.sha1,
                               e.targetid,
                               e.prehash,
                               QString::number(e.modifytime),
                               QString::number(e.status),
                               QString::number(e.error),
                               QString::number(e.errorcode),
                               QString::number(e.hashprogress),
                               e.message,
                               e.bucket,
                               e.objectid,
                               e.uploadid,
                               QString::number(e.elementtype)}
                .join(QLatin1Char('|'));
        };
        // Chosen so that a value wrongly carried over from another row shows: the same name twice
        // in a row, names of equal length that differ in one character, non-ASCII text, an empty
        // name, and the first name again after others.
        const QStringList names{"a1.txt", "a2.txt", "a2.txt", "文件 一.txt", "", "a1.txt"};
        QStringList written;
        {
            // The store lives in this inner block only, so it is closed before the second one
            // opens the file and the values below really come from the disk.
            auto store = fixture.Open(0);
            store->UpdateTask("t1", StoreFixture::Task("t1"));
            for (int i = 0; i < names.size(); ++i) {
                // The pick code differs for each round. With a repeated one the store would update
                // the earlier element instead of adding a sixth, as elementRowsFollowTheirList
                // shows.
                TransferElementInfo element = StoreFixture::Element(QStringLiteral("p%1").arg(i));
                element.type = i % 2;
                element.fileid = QStringLiteral("f%1").arg(i);
                element.parentid = QStringLiteral("0");
                element.name = names.at(i);
                element.localname = names.at(i);
                // Above 2^40, so a size cut to 32 bits anywhere on the way would come back as i
                // alone.
                element.filesize = (qint64(1) << 40) + i;
                // The first four elements share one path and the last two another, which gives the
                // column both repeats and a change.
                element.path = i < 4 ? QStringLiteral("/home/u/下载/") : QStringLiteral("/x/");
                // Only the third element has a hash, so it must not spread to the rows after it.
                // The message below does the same with the fourth.
                element.sha1 = i == 2 ? QStringLiteral("DA39A3EE") : QString();
                element.modifytime = 1700000000 + i;
                element.status = i;
                element.error = 0x80 * i;
                element.errorcode = 700 + i;
                element.hashprogress = 10 * i;
                element.message = i == 3 ? QStringLiteral("磁盘已满") : QString();
                store->AddPendingElement("t1", element);
                // The store files the element under the task named in the call and in its pending
                // list. The expected copy needs both values before it is described, or it would
                // differ from the loaded one.
                element.taskid = QStringLiteral("t1");
                element.elementtype = ELEMENT_LIST_PENDING;
                written << describe(element);
            }
        }
        auto store = fixture.Open(0);
        TransferFileInfo task;
        QVERIFY(store->GetTask("t1", &task));
        QStringList loaded;
        for (const TransferElementInfo &element : qAsConst(task.pending))
            loaded << describe(element);
        QCOMPARE(loaded, written);
    }

    // A table missing from an existing file is created by the load and must not keep the other
    // tables from loading.
    void missingTableIsCreatedAndOthersLoad()
    {
        StoreFixture fixture;
        QStringList tables = StoreFixture::TableStatements();
        tables.removeAt(4); // md5
        QVERIFY(StoreFixture::Exec(fixture.DbPath(1),
                                   tables
                                       + QStringList{kInsertTask.arg("t1", "A", "8"),
                                                     "insert into target values('t1', 't1@a/', "
                                                     "'100', 'b1')"}));
        QMap<QString, QPair<QString, QString>> targets;
        // Starts with an entry that is in no table. It has to be gone afterwards, which proves
        // that the callback ran and handed over an empty map.
        QMap<QString, QString> md5s{{"old", "kept"}};
        // Built by hand and not with the fixture's Open, because this test passes its own callback
        // to Load to receive the stored targets and hashes.
        auto store = std::make_unique<CTransferData>();
        store->Init(1, fixture.DbPath(1));
        QVERIFY(store->Load([&](auto t, auto m) {
            targets = t;
            md5s = m;
        }));
        QCOMPARE(StoreFixture::Describe(*store), QStringList{"t1 8 A| f[] x[] p[] b[]"});
        // Targets are handed over by their path, each with the two values stored beside it, here
        // 100 and b1.
        QCOMPARE(targets.value("t1@a/"), qMakePair(QStringLiteral("100"), QStringLiteral("b1")));
        QVERIFY(md5s.isEmpty());
        // Zero means that the table exists and is empty; Count gives -1 for a table that is not
        // there.
        QCOMPARE(StoreFixture::Count(fixture.DbPath(1), "md5"), 0);
    }

    // An element has one row, found by its task and pick code. Adding it again updates that row,
    // and moving it to another list changes the row's list code.
    void elementRowsFollowTheirList()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            TransferElementInfo element = StoreFixture::Element("p1");
            store->AddPendingElement("t1", element);
            element.name = "renamed";
            // The same pick code as before, so the name changes in place and no second row
            // appears.
            store->AddPendingElement("t1", element);
            QCOMPARE(StoreFixture::Rows(path, "select name, elementtype from element"),
                     (QList<QStringList>{{"renamed", "3"}}));
            // The row goes from code 3 to code 2 in the same step, without waiting for a later
            // save.
            store->FailElement("t1", element);
            QCOMPARE(StoreFixture::Rows(path, "select name, elementtype from element"),
                     (QList<QStringList>{{"renamed", "2"}}));
        }
        auto reloaded = fixture.Open(0);
        QCOMPARE(StoreFixture::Describe(*reloaded), QStringList{"t1 2 file-t1| f[] x[p1] p[] b[]"});
    }

    // Writes that name an unknown task, a deleted row or another task's target must leave no row
    // behind.
    void rowsAreWrittenOnlyWhereTheyBelong()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(1);
        auto store = fixture.Open(1);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1", 1)));
        const TransferElementInfo element = StoreFixture::Element("/a/f", 1);
        // The task "gone" was never added. Its block row would have no task to belong to, so none
        // is written.
        store->ReplaceElementBlocks(
            "gone", element, {StoreFixture::Block("b0", "gone", "/a/f", 0, 1)});
        QCOMPARE(StoreFixture::Count(path, "block"), 0);

        // Rows deleted behind the store's back are not brought back by updates.
        QVERIFY(StoreFixture::Exec(path, {"delete from file"}));
        // Both calls change an existing row and do not insert one, so the count stays at 0
        // although the store still knows the task in memory.
        store->SetTaskStatus("t1", 8);
        store->SetTaskSize("t1", 1, 0, 10);
        QCOMPARE(StoreFixture::Count(path, "file"), 0);

        // A target path starts with its task's id and an "@". "other@a/" does not fit t1 and is
        // refused, "t1@a/" is written.
        store->SaveTarget("t1", "other@a/", "100", "b1");
        store->SaveTarget("t1", "t1@a/", "100", "b1");
        QCOMPARE(StoreFixture::Rows(path, "select path from target"),
                 (QList<QStringList>{{"t1@a/"}}));
    }

    // Progress of a running transfer stays in memory until the periodic save, which writes only
    // the tasks that are transferring. Both tasks get the same progress, so their status alone
    // decides the result.
    void periodicSaveWritesRunningProgress()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        auto store = fixture.Open(0);
        for (const QString id : {"run", "stop"}) {
            QVERIFY(store->UpdateTask(id, StoreFixture::Task(id)));
            TransferBlockInfo block = StoreFixture::Block(id + "-b", id, "p1", 0);
            TransferSegmentInfo segment;
            // The segment must carry its block's id, which is what ties its row to the block.
            segment.blockid = block.blockid;
            block.segments = {segment};
            store->ReplaceElementBlocks(id, StoreFixture::Element("p1"), {block});
            // A block in the running state is updated in memory only, so the 400 bytes set below
            // are not in the file before the save. A different state here would write the row at
            // once and spoil the comparison.
            block.status = BLOCK_STATUS_RUNNING;
            block.loaded = 400;
            block.segments[0].loaded = 400;
            store->UpdateBlock(block.blockid, block);
            TransferFileInfo task = StoreFixture::Task(id);
            task.loaded = 400;
            task.status = id == "run" ? TASK_STATUS_TRANSFERRING : TASK_STATUS_STOPPED;
            // The task is known by now, so this call changes memory and leaves its row at 0.
            store->UpdateTask(id, task);
        }
        QVERIFY(store->SaveRunningTasks());
        QCOMPARE(StoreFixture::Rows(path, "select taskid, loaded from file order by taskid"),
                 (QList<QStringList>{{"run", "400"}, {"stop", "0"}}));
        QCOMPARE(StoreFixture::Rows(path, "select blockid, loaded from block order by blockid"),
                 (QList<QStringList>{{"run-b", "400"}, {"stop-b", "0"}}));
        // The stopped task has no segment row at all: ReplaceElementBlocks wrote the block but not
        // its segment, and the save passed the task over.
        QCOMPARE(StoreFixture::Rows(path, "select blockid, loaded from segment"),
                 (QList<QStringList>{{"run-b", "400"}}));
    }

    // A commit that fails must not lose the change: the store keeps it in memory and the next save
    // writes it.
    void failedCommitIsWrittenAgainByTheNextSave()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        auto store = fixture.Open(0);
        // Two failures, one for the task and one for the element. UpdateTask still returns true,
        // since the task was taken into memory, so its result does not tell whether the row was
        // written.
        TransferDatabase::FailCommitsForTest(2);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        store->AddPendingElement("t1", StoreFixture::Element("p1"));
        QCOMPARE(StoreFixture::Count(path, "file") + StoreFixture::Count(path, "element"), 0);
        QVERIFY(store->SaveRunningTasks());
        // Opened while the first store is still open, so the rows are read from what was committed
        // and not from what closing might add.
        auto reloaded = fixture.Open(0);
        QCOMPARE(StoreFixture::Describe(*reloaded), QStringList{"t1 2 file-t1| f[] x[] p[p1] b[]"});
    }

    // Until Load has succeeded, reads find nothing and writes are refused, so an unloaded store
    // cannot overwrite rows it has not seen.
    void nothingIsTouchedBeforeTheLoad()
    {
        StoreFixture fixture;
        {
            auto writer = fixture.Open(0);
            QVERIFY(writer->UpdateTask("t1", StoreFixture::Task("t1")));
            writer->AddPendingElement("t1", StoreFixture::Element("p1"));
        }
        const QString folder = QFileInfo(fixture.DbPath(0)).path();
        const QMap<QString, QByteArray> before = FolderBytes(folder);
        // The writer is closed, so its log has been folded in and removed. A leftover log here
        // would make the final comparison unreliable.
        QCOMPARE(before.keys(), QStringList{"download.db"});
        for (int direction : {0, 1}) {
            // The false leaves the store without its load, which is the state under test.
            auto store = fixture.Open(direction, false);
            TransferFileInfo task;
            QVERIFY(!store->GetTask("t1", &task));
            QVERIFY(!store->UpdateTask("t2", StoreFixture::Task("t2")));
            store->SetTaskStatus("t1", 8);
            store->AddPendingElement("t1", StoreFixture::Element("p2"));
            store->FinishElement("t1", StoreFixture::Element("p1"));
            store->ResumeTask("t1");
            store->RemoveBlocks("t1");
            QVERIFY(!store->SaveRunningTasks());
            QVERIFY(!store->RemoveTask({"t1"}, false));
            store->SaveMd5("t1", "t1@x", "sha");
            store->SaveTarget("t1", "t1@a/", "1", "b");
            QCOMPARE(store->GetTaskCount(), 0);
            // Without a load there are no blocks to count parts in, and the base is 0.
            QCOMPARE(store->GetPartNumberBase("t1", StoreFixture::Element("p1"), 1, 16), 0);
        }
        // Catches a changed byte, and also a new database or log in the folder, as an extra key.
        QCOMPARE(FolderBytes(folder), before);
    }

    // The expected lines give the state without t1's elements. For a kept task, memory differs
    // from that, and the test adjusts the first line.
    void removeTask_data()
    {
        QTest::addColumn<bool>("keepTask");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("fileRows");
        QTest::newRow("keeping the task drops its elements")
            << true
            << QStringList{"t1 1 file-t1| f[] x[] p[] b[]", "t2 1 file-t2| f[] x[] p[p2] b[]"} << 2;
        QTest::newRow("without keeping it the task goes")
            << false << QStringList{"t2 1 file-t2| f[] x[] p[p2] b[]"} << 1;
    }
    void removeTask()
    {
        QFETCH(bool, keepTask);
        QFETCH(QStringList, expected);
        QFETCH(int, fileRows);
        StoreFixture fixture;
        auto store = fixture.Open(0);
        for (const QString id : {"t1", "t2"}) {
            store->UpdateTask(id, StoreFixture::Task(id));
            // The last character of the task id names the element, so t1 gets p1 and t2 gets p2.
            store->AddPendingElement(id, StoreFixture::Element(QStringLiteral("p") + id.back()));
        }
        QVERIFY(store->RemoveTask({"t1"}, keepTask));
        // Elements stay in memory with a kept task; only their rows go.
        if (keepTask)
            expected[0].replace("p[]", "p[p1]");
        // Describes memory, while the two checks after it look at the file. With the task kept, p1
        // is still listed here although its row is gone.
        QCOMPARE(StoreFixture::Describe(*store), expected);
        QCOMPARE(StoreFixture::Count(fixture.DbPath(0), "file"), fileRows);
        QCOMPARE(StoreFixture::Rows(fixture.DbPath(0), "select taskid from element"),
                 (QList<QStringList>{{"t2"}}));
    }

    // Two tasks may fetch the same cloud file, so a row is found by task and pick code together.
    // With the pick code alone, the second task would take over the first one's row.
    void twoTasksOfOneCloudFileKeepTheirRows()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0);
        for (const QString id : {"A", "B"}) {
            QVERIFY(store->UpdateTask(id, StoreFixture::Task(id)));
            TransferElementInfo element = StoreFixture::Element("p1");
            element.path = QStringLiteral("/into/") + id + QLatin1Char('/');
            store->AddPendingElement(id, element);
        }
        // Has the pick code of A's element but not its path. It still updates that row, so the
        // path is not part of what identifies an element.
        TransferElementInfo changed = StoreFixture::Element("p1");
        changed.status = ELEMENT_STATUS_FINISHED;
        changed.localname = "changed";
        store->AddPendingElement("A", changed);
        QCOMPARE(
            StoreFixture::Rows(fixture.DbPath(0),
                               "select taskid, localname, status from element order by taskid"),
            (QList<QStringList>{{"A", "changed", "8"}, {"B", "p1", "0"}}));
    }

    // Each scenario starts on a store of its own, freshly loaded and empty, for the direction
    // given first. It returns what it saw as text, mixing values from memory with rows read
    // through the path.
    void operations_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("expected");

        // The first UpdateTask inserts the row, the second finds the task known and changes memory
        // only. The name is therefore "new" in memory and still "name-t1" in the file.
        QTest::newRow("updating a known task changes memory and writes no row")
            << 0 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferFileInfo task = StoreFixture::Task("t1");
                   task.name = "new";
                   store.UpdateTask("t1", task);
                   store.GetTask("t1", &task);
                   return task.name + " "
                          + StoreFixture::Rows(path, "select name from file").first().first();
               })
            << "new name-t1";
        // All four tasks share file id and type, so only the name picks the one that is compared.
        // Statuses 2 and 8 do not count as duplicates; status 16 does for a file, and the id of
        // that task is returned.
        QTest::newRow("the duplicate test skips stopped and finished tasks")
            << 1 << Scenario([](CTransferData &store, const QString &) {
                   QString found;
                   for (int status : {2, 8, 16, 0}) {
                       TransferFileInfo task = StoreFixture::Task(QString::number(status), 1);
                       task.fileid = "/same";
                       task.type = 1;
                       task.status = status;
                       store.UpdateTask(task.taskid, task);
                   }
                   TransferFileInfo probe = StoreFixture::Task("probe", 1);
                   probe.fileid = "/same";
                   probe.type = 1;
                   probe.name = "name-2";
                   const bool stopped = store.FindSameTask(probe, &found);
                   probe.name = "name-8";
                   const bool finished = store.FindSameTask(probe, &found);
                   probe.name = "name-16"; // a folder's end status, not a file's
                   const bool other = store.FindSameTask(probe, &found);
                   return QStringLiteral("%1 %2 %3 %4")
                       .arg(stopped)
                       .arg(finished)
                       .arg(other)
                       .arg(found);
               })
            << "0 0 1 16";
        // The folder does not exist, so the name cannot be taken on disk and the clash can only
        // come from the first element in the list.
        QTest::newRow("a name taken in the list gets the pick code in front")
            << 0 << Scenario([](CTransferData &store, const QString &) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferElementInfo first = StoreFixture::Element("p1");
                   first.path = "/nowhere/";
                   first.localname = "a.txt";
                   store.AddPendingElement("t1", first);
                   TransferElementInfo second = first;
                   second.pick = "p2";
                   store.MakeUniqueLocalName("t1", &second);
                   return second.localname;
               })
            << "p2_a.txt";
        // The folder is the store's own, where download.db exists. The element is never added to
        // the task, so the clash can only come from the disk.
        QTest::newRow("a name taken on disk gets the pick code in front")
            << 0 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferElementInfo element = StoreFixture::Element("p1");
                   element.path = QFileInfo(path).path() + "/";
                   element.localname = "download.db";
                   store.MakeUniqueLocalName("t1", &element);
                   return element.localname;
               })
            << "p1_download.db";
        // The sizes are powers of two, so the sum tells which elements were counted: 1 + 2 + 4 +
        // 16 = 23, without the 8 of element 3, which has not ended. The failed elements 1 and 2
        // leave the pending list and their rows get code 2. The finished ones, 0 and 4, are
        // returned but stay pending with code 3.
        QTest::newRow("the sweep returns each ended element once")
            << 0 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   const QList<int> states{ELEMENT_STATUS_FINISHED,
                                           ELEMENT_STATUS_FAILED,
                                           ELEMENT_STATUS_FAILED,
                                           1,
                                           ELEMENT_STATUS_FINISHED};
                   for (int i = 0; i < states.size(); ++i) {
                       TransferElementInfo element = StoreFixture::Element(QString::number(i));
                       element.status = states.at(i);
                       element.filesize = 1 << i;
                       store.AddPendingElement("t1", element);
                   }
                   QList<TransferElementInfo> finished, failed;
                   // Starts at -1, so a total that the call left untouched would show.
                   qint64 total = -1;
                   const qint64 result
                       = store.CollectEndedElements("t1", &finished, &failed, &total);
                   QStringList keys;
                   for (const auto &e : finished + failed)
                       keys << e.pick;
                   const auto codes
                       = StoreFixture::Rows(path, "select group_concat(elementtype) from element");
                   return QStringLiteral("%1 %2 %3 | %4 | %5")
                       .arg(result)
                       .arg(total)
                       .arg(keys.join(","),
                            StoreFixture::Describe(store).first(),
                            codes.first().first());
               })
            << "23 23 0,4,1,2 | t1 1 file-t1| f[] x[] p[0,3,4] b[] | 3,2,2,3,3";
        // An element counts as finished when all its blocks have state 4. One whose blocks all
        // failed is returned as failed with their errors combined: 0x8 and 0x10 give 24. The
        // elements with mixed blocks or with none must not appear as finished, so the count is 1.
        QTest::newRow("the sweep reads an element's state from its blocks")
            << 0 << Scenario([](CTransferData &store, const QString &) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   QStringList out;
                   for (QString key : {"done", "failed", "mixed", "none"})
                       store.AddPendingElement("t1", StoreFixture::Element(key));
                   // Gives the element one block for each entry of the two lists, which must be
                   // equally long. The block ids are made from the key and the index, so they are
                   // unique across elements.
                   const auto put = [&](const QString &key, QList<int> states, QList<int> errors) {
                       QList<TransferBlockInfo> blocks;
                       for (int i = 0; i < states.size(); ++i) {
                           TransferBlockInfo block
                               = StoreFixture::Block(key + QString::number(i), "t1", key, i);
                           block.status = states.at(i);
                           block.error = errors.at(i);
                           blocks << block;
                       }
                       store.ReplaceElementBlocks("t1", StoreFixture::Element(key), blocks);
                   };
                   put("done", {4, 4}, {0, 0});
                   put("failed", {2, 2}, {0x8, 0x10});
                   put("mixed", {4, 2}, {0, 0x8});
                   QList<TransferElementInfo> finished, failed;
                   qint64 total = 0;
                   store.CollectEndedElements("t1", &finished, &failed, &total);
                   return QStringLiteral("%1 %2 %3 %4")
                       .arg(finished.size())
                       .arg(finished.first().pick, failed.first().pick)
                       .arg(failed.first().error);
               })
            << "1 done failed 24";
        // The blocks go in unsorted, with numbers 12, 1 and 0, and come back as 0 and 1. Block x0
        // is passed in the same call but belongs to p2, so it is not returned for p1.
        QTest::newRow("element blocks come by number and stop below ten")
            << 0 << Scenario([](CTransferData &store, const QString &) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   store.ReplaceElementBlocks("t1",
                                              StoreFixture::Element("p1"),
                                              {StoreFixture::Block("b12", "t1", "p1", 12),
                                               StoreFixture::Block("b1", "t1", "p1", 1),
                                               StoreFixture::Block("x0", "t1", "p2", 0),
                                               StoreFixture::Block("b0", "t1", "p1", 0)});
                   // Holds one empty entry beforehand. It would show as a leading comma if the
                   // call appended to the list instead of replacing its content.
                   QList<TransferBlockInfo> blocks{TransferBlockInfo()};
                   store.GetElementBlocks("t1", StoreFixture::Element("p1"), &blocks);
                   QStringList ids;
                   for (const auto &b : blocks)
                       ids << b.blockid;
                   return ids.join(",");
               })
            << "b0,b1";
        // The base is the number of parts taken up by the blocks before the given one. Block 0 has
        // 40 MiB and a part 16 MiB, which makes 2.5: direction 1 rounds down to 2, direction 0
        // rounds up to 3. A part size of 0 gives 0 and must not lead to a division.
        for (int direction : {1, 0}) {
            QTest::addRow("part number base of block 1, direction %d", direction)
                << direction << Scenario([direction](CTransferData &store, const QString &) {
                       store.UpdateTask("t1", StoreFixture::Task("t1", direction));
                       const TransferElementInfo element = StoreFixture::Element("k", direction);
                       TransferBlockInfo first = StoreFixture::Block("b0", "t1", "k", 0, direction);
                       first.blocksize = 40LL << 20;
                       store.ReplaceElementBlocks(
                           "t1",
                           element,
                           {first, StoreFixture::Block("b1", "t1", "k", 1, direction)});
                       return QStringLiteral("%1 %2")
                           .arg(store.GetPartNumberBase("t1", element, 1, 16LL << 20))
                           .arg(store.GetPartNumberBase("t1", element, 1, 0));
                   })
                << (direction == 1 ? "2 0" : "3 0");
        }
        // While a block runs, its progress would cause a write on every update, so the row keeps
        // its 0. Once the state changes to failed, the block's 10 bytes and its state 2 are
        // written together with its segment.
        QTest::newRow("a running block is kept in memory only")
            << 0 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferBlockInfo block = StoreFixture::Block("b0", "t1", "p1", 0);
                   block.segments = {TransferSegmentInfo()};
                   block.segments[0].blockid = "b0";
                   store.ReplaceElementBlocks("t1", StoreFixture::Element("p1"), {block});
                   block.status = BLOCK_STATUS_RUNNING;
                   block.loaded = 10;
                   store.UpdateBlock("b0", block);
                   const QString running
                       = StoreFixture::Rows(path, "select loaded from block").first().first();
                   block.status = BLOCK_STATUS_FAILED;
                   store.UpdateBlock("b0", block);
                   return running + " "
                          + StoreFixture::Rows(path, "select loaded, status from block")
                                .first()
                                .join(",")
                          + " " + QString::number(StoreFixture::Count(path, "segment"));
               })
            << "0 10,2 1";
        // The caller keeps the time and the byte count of the last sample. The first call has none
        // to compare with and gives speed 0. One second later the count has gone from 1 to 3 MiB,
        // which gives 2.
        QTest::newRow("speed samples: the first gives 0, later ones MiB per second")
            << 0 << Scenario([](CTransferData &store, const QString &) {
                   qint64 now = 1000000;
                   Clock::SetSourceForTest([&now] { return now; });
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferBlockInfo block = StoreFixture::Block("b0", "t1", "p1", 0);
                   store.ReplaceElementBlocks("t1", StoreFixture::Element("p1"), {block});
                   qint64 lastTime = 0, lastLoaded = 0;
                   block.loaded = 1 << 20;
                   store.UpdateBlock("b0", block);
                   store.UpdateTaskSpeed("t1", &lastTime, &lastLoaded);
                   TransferFileInfo task;
                   store.GetTask("t1", &task);
                   const float first = task.speed;
                   block.loaded = 3 << 20;
                   store.UpdateBlock("b0", block);
                   now += 500; // too soon: loaded follows, speed does not
                   // This early call returns the new byte count but must leave the last sample
                   // alone. If it moved it, the next call would see 500 ms with no bytes added,
                   // and the speed would be 0.
                   const qint64 soon = store.UpdateTaskSpeed("t1", &lastTime, &lastLoaded);
                   now += 500;
                   store.UpdateTaskSpeed("t1", &lastTime, &lastLoaded);
                   store.GetTask("t1", &task);
                   // The clock reads a local variable by reference, so it has to be reset before
                   // the scenario returns and the variable is gone.
                   Clock::SetSourceForTest({});
                   return QStringLiteral("%1 %2 %3 %4")
                       .arg(first)
                       .arg(soon)
                       .arg(task.speed)
                       .arg(task.loaded);
               })
            << "0 3145728 2 3145728";
        // Resuming puts the failed element at the end of the pending list with its error and retry
        // count cleared, so it starts as if new. In the file both elements end with list code 3
        // and the task has status 1. The loaded count of 7 comes from the block, so progress made
        // before the stop is kept.
        QTest::newRow("resume moves failed elements back and drops their rows")
            << 1 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1", 1));
                   TransferElementInfo bad = StoreFixture::Element("/bad", 1);
                   bad.error = 0x8;
                   bad.retrycount = 3;
                   store.AddPendingElement("t1", StoreFixture::Element("/run", 1));
                   store.FailElement("t1", bad);
                   TransferBlockInfo block = StoreFixture::Block("b0", "t1", "/run", 0, 1);
                   block.loaded = 7;
                   store.ReplaceElementBlocks("t1", StoreFixture::Element("/run", 1), {block});
                   store.SetTaskStatus("t1", 2);
                   store.ResumeTask("t1");
                   TransferFileInfo task;
                   store.GetTask("t1", &task);
                   return QStringLiteral("%1 %2 %3 %4 | %5")
                       .arg(task.status)
                       .arg(task.loaded)
                       .arg(task.pending.last().error)
                       .arg(task.pending.last().retrycount)
                       .arg(StoreFixture::Rows(path,
                                               "select group_concat(elementtype), (select status "
                                               "from file) from element")
                                .first()
                                .join(" "));
               })
            << "1 7 0 0 | 3,3 1";
        // A stop or an exit came between a file's failure and its hand-over:
        // it gets its new attempt as a failed one does; a finished one stays.
        QTest::newRow("resume gives a pending element left failed a new attempt")
            << 1 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1", 1));
                   // This element failed but is still in the pending list, so a resume that looked
                   // only at the failed list would pass it over.
                   TransferElementInfo cut = StoreFixture::Element("/cut", 1);
                   cut.status = ELEMENT_STATUS_FAILED;
                   cut.error = 0x8;
                   cut.retrycount = 2;
                   TransferElementInfo done = StoreFixture::Element("/done", 1);
                   done.status = ELEMENT_STATUS_FINISHED;
                   store.AddPendingElement("t1", cut);
                   store.AddPendingElement("t1", done);
                   store.ResumeTask("t1");
                   TransferFileInfo task;
                   store.GetTask("t1", &task);
                   QStringList shown;
                   for (const TransferElementInfo &element : task.pending)
                       shown << QStringLiteral("%1 %2 %3 %4")
                                    .arg(element.fileid)
                                    .arg(element.status)
                                    .arg(element.error)
                                    .arg(element.retrycount);
                   // The rows must follow memory: the failed element is back to state 1 with no
                   // error, the finished one keeps state 8. Otherwise the next load would bring
                   // the old failure back.
                   const QStringList rows
                       = StoreFixture::Rows(path,
                                            "select group_concat(fileid || ' ' || status || ' ' || "
                                            "error || ' ' || "
                                            "elementtype) from element")
                             .first();
                   return shown.join(", ") + " | " + rows.join(" ");
               })
            << "/cut 1 0 0, /done 8 0 0 | /cut 1 0 3,/done 8 0 3";
        // The stop read the task before its manager finished it.
        QTest::newRow("a stop's late write leaves a finished task finished")
            << 1 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1", 1));
                   store.AddPendingElement("t1", StoreFixture::Element("/up", 1));
                   store.FinishElement("t1", StoreFixture::Element("/up", 1));
                   store.SetTaskStatus("t1", TASK_STATUS_FILE_FINISHED);
                   // The order matters: the stop arrives after the end status. It must be ignored
                   // in memory and in the file, or a completed task would be shown as stopped.
                   store.SetTaskStatus("t1", TASK_STATUS_STOPPED);
                   QList<TransferFileInfo> tasks;
                   store.GetTaskList(&tasks);
                   return QStringLiteral("%1 %2 | %3")
                       .arg(tasks.first().status)
                       .arg(tasks.first().finished.size())
                       .arg(StoreFixture::Rows(path, "select status from file").first().first());
               })
            << "8 1 | 8";
        // The ids found are added behind those already in the list, newest first, and task b is
        // passed over. The result 1 is not a count, as two ids were added.
        QTest::newRow("preview tasks from the last to the first")
            << 0 << Scenario([](CTransferData &store, const QString &) {
                   for (QString id : {"a-pdf", "b", "c-pdf"})
                       store.UpdateTask(id, StoreFixture::Task(id));
                   QStringList ids{"kept"};
                   const int result = store.GetPreviewTaskIds(&ids);
                   return QString::number(result) + " " + ids.join(",");
               })
            << "1 kept,c-pdf,a-pdf";
        // The replacement drops the rows of the element's earlier blocks and the segments that
        // hang on them. Block "keep" belongs to p2 and survives, although it came in through a
        // call for p1.
        QTest::newRow("replacing an element's blocks drops its old rows and segments")
            << 0 << Scenario([](CTransferData &store, const QString &path) {
                   store.UpdateTask("t1", StoreFixture::Task("t1"));
                   TransferBlockInfo old = StoreFixture::Block("old", "t1", "p1", 0);
                   old.segments = {TransferSegmentInfo()};
                   old.segments[0].blockid = "old";
                   store.ReplaceElementBlocks("t1",
                                              StoreFixture::Element("p1"),
                                              {old, StoreFixture::Block("keep", "t1", "p2", 0)});
                   // Writes the segment row, which ReplaceElementBlocks does not do. Without this
                   // step the count of 0 at the end would prove nothing.
                   store.UpdateBlock("old", old);
                   store.ReplaceElementBlocks("t1",
                                              StoreFixture::Element("p1"),
                                              {StoreFixture::Block("new", "t1", "p1", 0)});
                   return StoreFixture::Rows(path, "select group_concat(blockid) from block")
                              .first()
                              .first()
                          + " " + QString::number(StoreFixture::Count(path, "segment"));
               })
            << "keep,new 0";
    }
    void operations()
    {
        QFETCH(int, direction);
        QFETCH(Scenario, scenario);
        QFETCH(QString, expected);
        StoreFixture fixture;
        auto store = fixture.Open(direction);
        QCOMPARE(scenario(*store, fixture.DbPath(direction)), expected);
    }

    // A store that cannot be read for the moment is not a damaged one. The load fails and says so,
    // the file stays where it is with its rows, and the same object can load it later.
    void loadThatCannotReadKeepsEveryRow()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto writer = fixture.Open(0);
            QVERIFY(writer->UpdateTask("t1", StoreFixture::Task("t1")));
            writer->AddPendingElement("t1", StoreFixture::Element("p1"));
        }
        auto store = fixture.Open(0, false);
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            // With a write-ahead log, BEGIN EXCLUSIVE alone still lets other connections read. The
            // exclusive locking mode is what shuts them out, and it has to be set before this
            // connection first reads the file.
            QVERIFY(lock.exec("PRAGMA locking_mode = EXCLUSIVE"));
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            QVERIFY(!store->Load());
            QVERIFY(!store->IsLoaded());
            QVERIFY(store->IsUnreadable());
            QCOMPARE(store->GetTaskCount(), 0);
            QVERIFY(lock.exec("COMMIT"));
            // In the exclusive locking mode the commit does not give up the lock; closing the
            // connection does. The load below would fail again without it.
            holder.close();
        }
        // Comes after the inner block, because the connection and its query must be destroyed
        // before Qt removes the connection by name.
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(StoreFixture::Count(path, "element"), 1);
        QVERIFY(store->Load());
        QVERIFY(!store->IsUnreadable());
        // Nothing was set aside, neither by the failed load nor by the second one.
        QVERIFY(store->TakeSetAside().isEmpty());
        QCOMPARE(StoreFixture::Describe(*store), QStringList{"t1 2 file-t1| f[] x[] p[p1] b[]"});
    }

    // A store that SQLite finds damaged is kept under another name (told
    // once) and a new one made; a sound one that could not be read at once
    // loads; the start goes on either way.
    void damagedStoreIsKeptAside_data()
    {
        // The damage number selects the branch that prepares the file. The other columns say
        // whether that file must be kept under a new name and how many tasks the store has after
        // its load.
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("keptAside");
        QTest::addColumn<int>("tasks");
        QTest::newRow("a folder in its place") << 0 << true << 0;
        QTest::newRow("a file that is not a database") << 1 << true << 0;
        // The owner's own store: its permissions are put right, it loads.
        QTest::newRow("no read permission") << 2 << false << 1;
        QTest::newRow("a body cut in half") << 3 << true << 0;
        QTest::newRow("garbled after the header") << 4 << true << 0;
    }

    void damagedStoreIsKeptAside()
    {
        QFETCH(int, damage);
        QFETCH(bool, keptAside);
        QFETCH(int, tasks);
        // As root every file reads: the refused permission is the ordinary user's.
        if (damage == 2 && !OrdinaryUser::IsChild()) {
            if (!OrdinaryUser::Available())
                QSKIP("Only root can run the row as an ordinary user.");
            // Runs this same data row again as an ordinary user. There IsChild() is true, so the
            // rest of the test is carried out in that run and this one ends with its result.
            QVERIFY(OrdinaryUser::RunRow());
            return;
        }
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        QByteArray garbage(5000, 'x');
        if (damage == 0) {
            // The folder gets something inside, so that the test can tell a folder moved with its
            // content from one deleted and made anew.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        } else if (damage == 1) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
        } else {
            auto writer = fixture.Open(0);
            QVERIFY(writer->UpdateTask("t1", StoreFixture::Task("t1")));
            // Forty pick codes of 300 characters come to more than 12000 bytes, which spreads the
            // rows over several pages. Cutting the file in half or overwriting its body then hits
            // real data.
            for (int i = 0; i < 40; ++i)
                writer->AddPendingElement(
                    "t1", StoreFixture::Element(QString(300, 'k') + QString::number(i)));
            // Closes the store first, so that all rows are in the main file. A log left beside it
            // could otherwise bring them back and hide the damage.
            writer.reset();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == 2) {
                QVERIFY(file.setPermissions(QFileDevice::Permissions()));
            } else if (damage == 3) {
                QVERIFY(file.resize(file.size() / 2));
            } else {
                // The SQLite header takes the first 100 bytes. It stays whole, so the file still
                // looks like a database when it is opened and the damage only shows when the
                // content is read.
                QVERIFY(file.seek(100));
                QVERIFY(file.write(QByteArray(int(file.size()) - 100, '\x5a')) > 0);
            }
            file.close();
            // Takes the damaged bytes as the expected content of the file set aside. The row
            // without read permission is left out, as nothing is set aside there.
            if (keptAside) {
                QVERIFY(file.open(QIODevice::ReadOnly));
                garbage = file.readAll();
            }
        }
        auto store = fixture.Open(0);
        QVERIFY(store->IsLoaded());
        QVERIFY(!store->IsUnreadable());
        QCOMPARE(store->GetTaskCount(), tasks);
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        // The store that took the place of the damaged one has to be writable: t2 is added to the
        // one task that was readable, or to none.
        QCOMPARE(StoreFixture::Count(path, "file"), tasks + 1);
        // The name is handed out once, so the user is told once; the second call gives an empty
        // string.
        const QString aside = store->TakeSetAside();
        QCOMPARE(!aside.isEmpty(), keptAside);
        QVERIFY(store->TakeSetAside().isEmpty());
        if (!keptAside) {
            // The mask keeps the bits for owner, group and others and leaves out 0x0700, which Qt
            // uses for the current user and which repeats the owner's here. What remains must be
            // read and write for the owner alone.
            QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        QVERIFY2(QFileInfo(aside).fileName().startsWith(QStringLiteral("download.db.damaged-")),
                 qPrintable(aside));
        if (damage == 0) {
            QVERIFY(QFileInfo(aside + QStringLiteral("/inside")).isDir());
        } else {
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The file was renamed and not rewritten, so a user can still try to recover something
            // from it.
            QVERIFY(kept.readAll() == garbage);
        }
    }

    // Two stores set aside within one second keep a name each.
    void setAsideNamesNeverCollide()
    {
        // The clock stands still, so the time cannot tell the two names apart. The cleanup after
        // the test sets it back.
        Clock::SetSourceForTest([] { return qint64(1700000000000); });
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        QStringList asides;
        for (const QByteArray &garbage : {QByteArray(5000, 'x'), QByteArray(5000, 'y')}) {
            QFile file(path);
            // In the second round this truncates the sound store that the first round's load had
            // made, which gives the same path a second damaged file.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
            file.close();
            auto store = fixture.Open(0);
            QVERIFY(store->IsLoaded());
            asides.append(store->TakeSetAside());
            QFile kept(asides.last());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The two contents differ, so a second load that returned the first file's name
            // without replacing it would be noticed.
            QVERIFY(kept.readAll() == garbage);
        }
        QVERIFY(asides.first() != asides.last());
    }

    // The load and the exit's save fold the log into the file: losing the
    // log afterwards loses no task.
    void lostLogLosesNothingSaved_data()
    {
        QTest::addColumn<bool>("atExit");
        QTest::newRow("after the load") << false;
        QTest::newRow("after the exit's save") << true;
    }

    void lostLogLosesNothingSaved()
    {
        QFETCH(bool, atExit);
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        auto first = fixture.Open(0);
        QVERIFY(first->UpdateTask("t1", StoreFixture::Task("t1")));
        // Declared outside the branch, so that the second store is still open when the file is
        // copied. Closing it would fold the log in by itself and the check would pass without the
        // load having done so.
        std::unique_ptr<CTransferData> second;
        if (atExit) {
            // The argument marks the save at exit, which also folds the log into the file. The
            // first store stays open afterwards, so the closing cannot do that work.
            QVERIFY(first->SaveRunningTasks(true));
        } else {
            first.reset();
            second = fixture.Open(0);
            QCOMPARE(second->GetTaskCount(), 1);
        }
        // While the store is open, as a process that is killed leaves it:
        // the file alone, without its log, holds the task.
        const QString alone = QFileInfo(path).path() + QStringLiteral("/alone.db");
        // Copies the main file only. SQLite looks for a log under the database's own name, so the
        // copy is read without one.
        QVERIFY(QFile::copy(path, alone));
        QCOMPARE(StoreFixture::Count(alone, "file"), 1);
    }

    // Another process writes round after round and is killed in the middle. The file must be
    // sound, hold every round that was reported complete, and be short of writes in the last round
    // only.
    void killedWriterLeavesAConsistentPrefix()
    {
        StoreFixture fixture;
        QProcess writer;
        QByteArray output;
        // The last round the writer reported complete, -1 before the first.
        const auto lastRound = [&] {
            output += writer.readAllStandardOutput();
            // Drops a line that has not fully arrived. With "0\n1\n2" received, the result is 1,
            // since the 2 could be the start of 25.
            const QByteArray done = output.left(output.lastIndexOf('\n')).trimmed();
            return done.isEmpty() ? -1 : done.mid(done.lastIndexOf('\n') + 1).toInt();
        };
        writer.start(VYN_STORE_WRITER, {QFileInfo(fixture.DbPath(0)).path()});
        QVERIFY(writer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lastRound() >= 40, 60000);
        writer.kill(); // SIGKILL: no clean-up of any kind
        QVERIFY(writer.waitForFinished());
        // Read again after the end of the process, because more rounds may have been reported
        // between the last poll and the kill.
        const int reported = lastRound();

        QCOMPARE(StoreFixture::Rows(fixture.DbPath(0), "PRAGMA integrity_check"),
                 (QList<QStringList>{{"ok"}}));
        auto store = fixture.Open(0);
        const QStringList lines = StoreFixture::Describe(*store);
        // Rounds count from 0, so a report of 40 means that at least 41 tasks must be there.
        QVERIFY(lines.size() > reported);
        for (int round = 0; round < lines.size(); ++round) {
            // The ids are padded to six digits, as in t000007. Comparing by position also shows
            // that no round is missing in between.
            const QString id = QStringLiteral("t%1").arg(round, 6, 10, QLatin1Char('0'));
            const QString start = id + " 2 file-" + id + "| f[] x[] ";
            // A complete round has its task, one pending element and one block with three
            // segments. For the last round the list below adds the earlier stages in the order of
            // the writes: the task alone, then with the element, then with a block that has no
            // segments. Anything else would mean that a later write survived an earlier one.
            QStringList allowed{start + "p[p] b[" + id + "-b:0,1,2]"};
            // Only the round the kill interrupted may lack its later writes.
            if (round == lines.size() - 1)
                allowed << start + "p[] b[]" << start + "p[p] b[]"
                        << start + "p[p] b[" + id + "-b:]";
            QVERIFY2(allowed.contains(lines.at(round)), qPrintable(lines.at(round)));
        }
    }
};

// The include that follows is needed because a class with Q_OBJECT is defined in a source file:
// its generated code has to be compiled here, or the program does not link.
VYN_TEST_MAIN(TestTransferStore)
#include "tst_transferstore.moc"
