#include "client/core/TransferRemovals.h"
#include "client/core/TransferWritten.h"
#include "testing/support/LogCapture.h"
#include "testing/support/RowChild.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/StoreHolder.h"
#include "testing/support/TestMain.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace {
// How long a held seam waits for the test before it goes on by itself.
constexpr int kHoldMs = 20000;
const QString kInsertTask
    = QStringLiteral("insert into file(taskid, fileid, status) values('%1', 'f%1', 2)");
// The removal table as the program before the items made it.
const QString kOlderRemovalTable
    = QStringLiteral("create table removal(taskid text primary key, deletelocal int)");

LocalItem Item(const QString &path, int type = LocalItem::File, qint64 size = 5)
{
    LocalItem item;
    item.path = path;
    item.type = type;
    item.size = size;
    // Past what a double keeps whole.
    item.time = Q_INT64_C(1797501521720709156);
    item.inode = Q_UINT64_C(18446744073709551557);
    item.birth = Q_INT64_C(1797501500000000001);
    return item;
}

// How another program or a fixture puts a written row in.
QString InsertWritten(const QString &taskId, const LocalItem &item)
{
    return QStringLiteral("insert into written(taskid, path, type, size, time, inode, birth) "
                          "values('%1', '%2', %3, %4, %5, '%6', %7)")
        .arg(taskId, item.path)
        .arg(item.type)
        .arg(item.size)
        .arg(item.time)
        .arg(QString::number(item.inode))
        .arg(item.birth);
}

// The items as written rows of both t1 and t2, with an element row each
// when asked, in one transaction.
QStringList RowsOfBoth(const QList<LocalItem> &items, bool elements)
{
    QStringList statements{QString::fromLatin1(TransferWritten::CreateStatement()),
                           QStringLiteral("begin")};
    for (int i = 0; i < items.size(); ++i) {
        for (const char *id : {"t1", "t2"}) {
            statements.append(InsertWritten(id, items.at(i)));
            if (elements) {
                statements.append(
                    QStringLiteral(
                        "insert into element(taskid, pick, elementtype) values('%1', 'p%2', 1)")
                        .arg(QLatin1String(id))
                        .arg(i));
            }
        }
    }
    statements.append(QStringLiteral("commit"));
    return statements;
}

bool Same(const QList<LocalItem> &a, const QList<LocalItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const LocalItem &x = a.at(i);
        const LocalItem &y = b.at(i);
        if (x.path != y.path || x.type != y.type || x.size != y.size || x.time != y.time
            || x.inode != y.inode || x.birth != y.birth)
            return false;
    }
    return true;
}

// Records the removal as the page does, then what a look found for each
// task it hands to one; false when the record failed.
bool RecordLooked(CTransferData &store,
                  const QStringList &taskIds,
                  bool deleteLocal,
                  const QList<LocalItem> &items)
{
    QList<RemovalToLook> toLook;
    if (!store.RecordRemoval(taskIds, deleteLocal, &toLook))
        return false;
    for (const RemovalToLook &look : qAsConst(toLook)) {
        if (!store.StoreRemovalLook(look.task.taskid, items))
            return false;
    }
    return true;
}

// A folder's worth of items: more than two pieces of the look's rows.
QList<LocalItem> ManyItems()
{
    QList<LocalItem> items;
    for (int i = 0; i < 2 * CTransferData::kLookPiece + 1; ++i)
        items.append(Item(QStringLiteral("/d/f%1").arg(i, 6, 10, QLatin1Char('0')),
                          i % 7 == 0 ? LocalItem::Folder : LocalItem::File,
                          i)); // each of its own, so that an order mixed up shows
    return items;
}

int RowsOf(const QString &path, const char *table, const QString &taskId)
{
    return StoreFixture::Rows(path,
                              QStringLiteral("select count(*) from %1 where taskid='%2'")
                                  .arg(QLatin1String(table), taskId))
        .value(0)
        .value(0)
        .toInt();
}

// Whether the removal of that task counts as looked in the file, as an
// earlier program and the page's suites read it.
bool MarkedLooked(const QString &path, const QString &taskId)
{
    return !StoreFixture::Rows(path,
                               QStringLiteral("select taskid from removal where taskid='%1' and "
                                              "items is not null")
                                   .arg(taskId))
                .isEmpty();
}

// A seam that holds the look where it is put, the first time it is reached,
// until the test releases it.
struct Hold
{
    QSemaphore reached;
    QSemaphore release;
    std::atomic<bool> once{false};
    std::atomic<bool> held{false};

    void Wait()
    {
        if (once.exchange(true))
            return;
        held = true;
        reached.release();
        release.tryAcquire(1, kHoldMs);
        held = false;
    }
};

struct ReadDuringHold
{
    bool reached = false;
    bool readReturned = false;
    bool read = false;
    bool readWhileHeld = false;
    bool stored = false;
    TransferFileInfo task;
};

// Stores t1's look on a thread of its own; once it is held, reads t2 as the
// transfer list's tick does on the window's thread, then releases it.
ReadDuringHold LookWhileReading(CTransferData &store, const QList<LocalItem> &items, Hold &hold)
{
    ReadDuringHold outcome;
    std::thread looker([&] { outcome.stored = store.StoreRemovalLook("t1", items); });
    outcome.reached = hold.reached.tryAcquire(1, kHoldMs);
    QSemaphore readDone;
    std::thread reader([&] {
        outcome.read = store.GetTask("t2", &outcome.task);
        outcome.readWhileHeld = hold.held;
        readDone.release();
    });
    outcome.readReturned = readDone.tryAcquire(1, kHoldMs);
    hold.release.release();
    reader.join();
    looker.join();
    return outcome;
}

// The row's child: the store of this path, loaded as at a start.
const char kChildStore[] = "VYN_TEST_CHILD_STORE";
} // namespace

// The removals the user confirmed, as the store keeps them between runs.
class TestStoredRemovals : public QObject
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

    // What the download's own items were when the user confirmed is kept
    // with the row, to the nanosecond and the last bit of an inode; a
    // removal without the local files, or a row an older program wrote,
    // never looked; a row whose items cannot be read counts as that too.
    void itemsOutliveTheSession()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        const QList<LocalItem> items{Item("/d/a.bin"), Item("/d/f", LocalItem::Folder, 4096)};
        {
            auto store = fixture.Open(0);
            for (const char *id : {"t1", "t2", "t3", "t4", "t5"})
                QVERIFY(store->UpdateTask(id, StoreFixture::Task(id)));
            QVERIFY(RecordLooked(*store, {"t1"}, true, items));
            QVERIFY(RecordLooked(*store, {"t2"}, true, {}));
            QVERIFY(RecordLooked(*store, {"t3"}, false, items));
            QList<LocalItem> looked;
            QVERIFY(store->RemovalItems("t1", &looked));
            QVERIFY(Same(looked, items));
            QVERIFY(!store->RemovalItems("t3", &looked));
        }
        QVERIFY(StoreFixture::Exec(
            path,
            {"insert into removal(taskid, deletelocal) values('t4', 1)",
             "insert into removal(taskid, deletelocal, items) values('t5', 1, '[{\"path\":1}]')"}));
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(),
                 (QMap<QString, bool>{
                     {"t1", true}, {"t2", true}, {"t3", false}, {"t4", true}, {"t5", true}}));
        QList<LocalItem> looked;
        QVERIFY(reloaded->RemovalItems("t1", &looked));
        QVERIFY(Same(looked, items));
        QVERIFY(reloaded->RemovalItems("t2", &looked));
        QVERIFY(looked.isEmpty());
        for (const char *id : {"t3", "t4", "t5"})
            QVERIFY2(!reloaded->RemovalItems(id, &looked), id);
    }

    // A removal table an older program made takes the items column; its
    // rows read as never looked; and the older program's own statements
    // still run on the table as it is now.
    void olderRemovalTableTakesItems()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        QVERIFY(StoreFixture::Exec(path,
                                   StoreFixture::TableStatements()
                                       << kInsertTask.arg("t1") << kInsertTask.arg("t2")
                                       << kOlderRemovalTable
                                       << "insert into removal values('t1', 1)"));
        {
            auto store = fixture.Open(0);
            QVERIFY(RecordLooked(*store, {"t2"}, true, {Item("/d/b.bin")}));
        }
        QVERIFY(StoreFixture::Exec(
            path, {"INSERT OR REPLACE INTO removal(taskid, deletelocal)VALUES('t1', 0)"}));
        QCOMPARE(
            StoreFixture::Rows(path, "select taskid, deletelocal from removal order by taskid"),
            (QList<QStringList>{{"t1", "0"}, {"t2", "1"}}));
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", false}, {"t2", true}}));
        QList<LocalItem> looked;
        QVERIFY(!reloaded->RemovalItems("t1", &looked));
        QVERIFY(reloaded->RemovalItems("t2", &looked));
        QCOMPARE(looked.size(), 1);
    }

    // The items a download wrote stay while its row does, a finished task
    // cleared of its other rows included; they go with the task, and those
    // of a task an older program removed go at the next look.
    void writtenItemsLastAsLongAsTheTask_data()
    {
        QTest::addColumn<bool>("keepTask");
        QTest::newRow("task removed") << false;
        QTest::newRow("finished task cleared") << true;
    }

    void writtenItemsLastAsLongAsTheTask()
    {
        QFETCH(bool, keepTask);
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
            QVERIFY(store->RecordWritten("t1", Item("/d/a.bin")));
            QVERIFY(store->RecordWritten("t1", Item("/d/a.bin", LocalItem::File, 9)));
            QVERIFY(store->RecordWritten("t1", Item("/d/f", LocalItem::Folder)));
            QVERIFY(store->RecordWritten("t2", Item("/d/c.bin", LocalItem::Adopted)));
            QVERIFY(!store->RecordWritten("gone", Item("/d/x")));
            QList<LocalItem> written;
            QVERIFY(store->WrittenItems("t1", &written));
            QCOMPARE(written.size(), 2);
            QVERIFY(store->RemoveTask({"t1"}, keepTask));
            written.clear();
            QVERIFY(store->WrittenItems("t1", &written));
            QCOMPARE(written.size(), keepTask ? 2 : 0);
        }
        QCOMPARE(StoreFixture::Count(path, "written"), keepTask ? 3 : 1);
        // As an older program removes a task: its rows of items stay behind.
        QVERIFY(StoreFixture::Exec(path, {"delete from file where taskid='t2'"}));
        auto reloaded = fixture.Open(0);
        reloaded->RecordedRemovals();
        QCOMPARE(StoreFixture::Count(path, "written"), keepTask ? 2 : 0);
        QList<LocalItem> written;
        QVERIFY(reloaded->WrittenItems("t1", &written));
        if (keepTask) {
            QVERIFY(Same(written,
                         {Item("/d/a.bin", LocalItem::File, 9), Item("/d/f", LocalItem::Folder)}));
        }
    }

    // A folder's element and written rows by the thousand go a piece at a
    // time before the task's own row; a piece whose commit fails leaves its
    // rows to the task's own transaction. None is left either way.
    void manyRowsGoInPieces_data()
    {
        QTest::addColumn<int>("failedCommits");
        QTest::newRow("every piece goes in") << 0;
        QTest::newRow("the first piece's commit fails") << 1;
    }

    void manyRowsGoInPieces()
    {
        QFETCH(int, failedCommits);
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        QVERIFY(store->RecordRemoval({"t1"}, true));
        const int count = 2 * CTransferData::kDropPiece + 1;
        QList<LocalItem> items;
        for (int i = 0; i < count; ++i)
            items.append(Item(QStringLiteral("/d/f%1").arg(i)));
        QVERIFY(StoreFixture::Exec(path, RowsOfBoth(items, true)));
        TransferDatabase::FailCommitsForTest(failedCommits);
        QVERIFY(store->RemoveTask({"t1"}, false));
        const auto left = [&path](const char *table) {
            return StoreFixture::Rows(path,
                                      QStringLiteral("select count(*) from %1 where taskid='t1'")
                                          .arg(QLatin1String(table)))
                .value(0)
                .value(0)
                .toInt();
        };
        for (const char *table : {"element", "written", "file", "removal"})
            QVERIFY2(left(table) == 0, table);
        QCOMPARE(StoreFixture::Count(path, "written"), count);
        QCOMPARE(StoreFixture::Count(path, "element"), count);
    }

    // The drop of the items of tasks an older program removed, when it did
    // not reach the file, is tried again by a save only once a later write
    // went in: not at every save while nothing can be written.
    void failedStrayDropWaitsForAWrite()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->RecordWritten("t1", Item("/d/a.bin")));
        }
        QVERIFY(StoreFixture::Exec(path, {"delete from file where taskid='t1'"}));
        auto store = fixture.Open(0);
        TransferDatabase::FailCommitsForTest(1);
        QVERIFY(store->RecordedRemovals().isEmpty());
        QCOMPARE(StoreFixture::Count(path, "written"), 1);
        QVERIFY(store->SaveRunningTasks());
        QCOMPARE(StoreFixture::Count(path, "written"), 1);
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        QVERIFY(store->SaveRunningTasks());
        QCOMPARE(StoreFixture::Count(path, "written"), 0);
    }

    // A store held by another connection, or by a writer of its own that
    // waits for it, refuses the record (its own waits for the store's lock
    // and for the file are short) and the log says the store stayed busy;
    // no look is asked for. Once free, the record goes in.
    void heldStoreRefusesTheRecordAsBusy_data()
    {
        QTest::addColumn<bool>("writerWaits");
        QTest::newRow("another connection holds the file") << false;
        QTest::newRow("a writer of the store waits for the file") << true;
    }

    void heldStoreRefusesTheRecordAsBusy()
    {
        QFETCH(bool, writerWaits);
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        {
            StoreHolder holder(fixture.DbPath(0));
            QVERIFY(holder.Held());
            QSemaphore writing;
            std::thread writer;
            if (writerWaits) {
                // Told by the writer's run, which holds the store's mutex and
                // then waits for the file for the busy time-out.
                TransferDatabase::SetRunHookForTest([&writing] {
                    if (QThread::currentThread() != qApp->thread())
                        writing.release();
                });
                writer = std::thread([&] { store->SetTaskStatus("t1", 1); });
                QVERIFY(writing.tryAcquire(1, 30000));
            }
            LogCapture log;
            QList<RemovalToLook> toLook;
            const bool recorded = store->RecordRemoval({"t1"}, true, &toLook);
            const QStringList busy = log.Matching("removal not recorded: the store stayed busy");
            if (writer.joinable())
                writer.join();
            TransferDatabase::SetRunHookForTest({});
            QVERIFY(!recorded);
            QVERIFY(toLook.isEmpty());
            QCOMPARE(busy.size(), 1);
        }
        QVERIFY(store->RecordedRemovals().isEmpty());
        QVERIFY(RecordLooked(*store, {"t1"}, true, {Item("/d/a.bin")}));
        QCOMPARE(store->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}}));
    }

    // While the look's items are made into the row's text (held by a seam),
    // a read of the store, as the transfer list's tick makes it on the
    // window's thread, does not wait; the items are stored once it ends.
    void readsGoOnWhileTheLooksTextIsMade()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        QVERIFY(store->RecordRemoval({"t1"}, true));
        Hold hold;
        TransferRemovals::SetItemsTextHookForTest([&hold] { hold.Wait(); });
        const QList<LocalItem> items{Item("/d/a.bin"), Item("/d/f", LocalItem::Folder, 4096)};
        const ReadDuringHold outcome = LookWhileReading(*store, items, hold);
        TransferRemovals::SetItemsTextHookForTest({});
        QVERIFY(outcome.reached);
        QVERIFY(outcome.readReturned);
        QVERIFY(outcome.read);
        QVERIFY(outcome.readWhileHeld);
        QCOMPARE(outcome.task.taskid, QStringLiteral("t2"));
        QVERIFY(outcome.stored);
        store.reset();
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}}));
        QList<LocalItem> looked;
        QVERIFY(reloaded->RemovalItems("t1", &looked));
        QVERIFY(Same(looked, items));
    }

    // A download's written items are read a piece at a time, each piece under
    // the store's lock alone: all of them, in path order, none twice.
    void writtenItemsReadInPieces()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        const int count = 2 * CTransferData::kWrittenPiece + 1;
        QList<LocalItem> expected;
        for (int i = 0; i < count; ++i)
            expected.append(Item(QStringLiteral("/d/f%1").arg(i, 6, 10, QLatin1Char('0'))));
        // Inserted last first: the read's order is its own.
        QList<LocalItem> reversed(expected);
        std::reverse(reversed.begin(), reversed.end());
        QVERIFY(StoreFixture::Exec(fixture.DbPath(0), RowsOfBoth(reversed, false)));
        QList<LocalItem> written;
        QVERIFY(store->WrittenItems("t1", &written));
        QVERIFY(Same(written, expected));
    }

    // Each way storing a look's items ends. They go a piece at a time and
    // the removal is marked looked last: a piece or the mark that does not
    // reach the file (a failed commit, another program holding the file)
    // leaves a removal that never looked, and the next start looks again as
    // it deletes; the session keeps what its look found either way. The
    // task's rows all go with it.
    void lookEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("looked");
        QTest::newRow("every piece in, then marked") << "" << true;
        QTest::newRow("the first piece's commit fails") << "fail 0" << false;
        QTest::newRow("a later piece's commit fails") << "fail 1" << false;
        QTest::newRow("the mark's commit fails") << "fail 3" << false;
        QTest::newRow("another program holds the file") << "hold 1" << false;
    }

    void lookEnds()
    {
        QFETCH(QString, end);
        QFETCH(bool, looked);
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        const QList<LocalItem> items = ManyItems();
        const int at = end.section(QLatin1Char(' '), 1).toInt();
        const bool hold = end.startsWith(QLatin1String("hold"));
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
            QVERIFY(RecordLooked(*store, {"t2"}, true, {Item("/d/t2.bin")}));
            QVERIFY(store->RecordRemoval({"t1"}, true));
            std::optional<StoreHolder> holder;
            // Pieces of 1,000, 1,000 and 1: the mark is the fourth transaction.
            if (!end.isEmpty() && !hold && at == 0)
                TransferDatabase::FailCommitsForTest(1);
            int pieces = 0;
            CTransferData::SetLookPieceHookForTest([&](const QString &, int) {
                ++pieces;
                if (end.isEmpty() || pieces != at)
                    return;
                if (hold)
                    holder.emplace(path);
                else
                    TransferDatabase::FailCommitsForTest(1);
            });
            const bool stored = store->StoreRemovalLook("t1", items);
            CTransferData::SetLookPieceHookForTest({});
            TransferDatabase::FailCommitsForTest(0);
            QVERIFY(!hold || (holder && holder->Held()));
            holder.reset();
            QCOMPARE(stored, looked);
            QCOMPARE(MarkedLooked(path, "t1"), looked);
            QList<LocalItem> kept;
            QVERIFY(store->RemovalItems("t1", &kept));
            QVERIFY(Same(kept, items));
        }
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}, {"t2", true}}));
        QList<LocalItem> read;
        QCOMPARE(reloaded->RemovalItems("t1", &read), looked);
        if (looked)
            QVERIFY(Same(read, items));
        QVERIFY(reloaded->RemoveTask({"t1"}, false));
        QCOMPARE(RowsOf(path, "removalitem", "t1"), 0);
        QCOMPARE(RowsOf(path, "removal", "t1"), 0);
        QVERIFY(reloaded->RemovalItems("t2", &read));
        QVERIFY(Same(read, {Item("/d/t2.bin")}));
    }

    // The program ends while a look's items go in (an exit does not wait for
    // the look): the next start finds the removal never looked, with the
    // pieces that went in, and carries it out with every row of the task.
    void exitMidLookLooksAgainAtTheNextStart()
    {
        if (RowChild::IsChild()) {
            CTransferData store;
            store.Init(0, qEnvironmentVariable(kChildStore));
            QVERIFY(store.Load());
            CTransferData::SetLookPieceHookForTest([](const QString &, int) { std::_Exit(0); });
            store.StoreRemovalLook("t1", ManyItems());
            QFAIL("the look was not cut short");
        }
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
            QVERIFY(store->RecordRemoval({"t1"}, true));
        }
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kChildStore), path);
        QVERIFY(RowChild::Run(extra, kHoldMs));
        QCOMPARE(RowsOf(path, "removalitem", "t1"), CTransferData::kLookPiece);
        QVERIFY(!MarkedLooked(path, "t1"));
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}}));
        QList<LocalItem> read;
        QVERIFY(!reloaded->RemovalItems("t1", &read));
        QVERIFY(reloaded->RemoveTask({"t1"}, false));
        QCOMPARE(StoreFixture::Count(path, "removalitem"), 0);
        QCOMPARE(StoreFixture::Count(path, "removal"), 0);
        QCOMPARE(reloaded->GetTaskCount(), 1);
    }

    // While the look's items go in, held by a seam after their first piece,
    // a read of the store, as the transfer list's tick makes it on the
    // window's thread, does not wait; the rest go in once it ends.
    void readsGoOnBetweenTheLooksPieces()
    {
        StoreFixture fixture;
        auto store = fixture.Open(0);
        QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
        QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
        QVERIFY(store->RecordRemoval({"t1"}, true));
        Hold hold;
        CTransferData::SetLookPieceHookForTest([&hold](const QString &, int) { hold.Wait(); });
        const QList<LocalItem> items = ManyItems();
        const ReadDuringHold outcome = LookWhileReading(*store, items, hold);
        CTransferData::SetLookPieceHookForTest({});
        QVERIFY(outcome.reached);
        QVERIFY(outcome.readReturned);
        QVERIFY(outcome.read);
        QVERIFY(outcome.readWhileHeld);
        QCOMPARE(outcome.task.taskid, QStringLiteral("t2"));
        QVERIFY(outcome.stored);
        store.reset();
        auto reloaded = fixture.Open(0);
        QList<LocalItem> looked;
        QVERIFY(reloaded->RemovalItems("t1", &looked));
        QVERIFY(Same(looked, items));
    }

    // A removal an earlier program recorded keeps its items in the row's
    // items column as one JSON array: read as it stands, a text that is no
    // such list as never looked, as before. A count whose rows are not all
    // there (a removal cut short as they went) or not all items is never
    // looked either. The task's removal takes every row with it.
    void earlierAndPartialLooksAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("itemRows");
        QTest::addColumn<int>("looked");
        const QString item
            = QStringLiteral("{\"path\":\"/d/%1\",\"type\":%2,\"size\":\"5\",\"time\":"
                             "\"1797501521720709156\",\"inode\":\"18446744073709551557\",\"birth\":"
                             "\"1797501500000000001\"}");
        const QString row = QStringLiteral("insert into removalitem values('t1', %1, '/d/%2', "
                                           "%3, 5, 1797501521720709156, "
                                           "'18446744073709551557', 1797501500000000001)");
        QTest::newRow("an earlier program's items")
            << "[" + item.arg("a.bin").arg(1) + "," + item.arg("f").arg(0) + "]" << QStringList()
            << 2;
        QTest::newRow("an earlier program's look that found none") << "[]" << QStringList() << 0;
        QTest::newRow("an earlier program's items garbled")
            << "[{\"path\":1}]" << QStringList() << -1;
        QTest::newRow("no JSON") << "items" << QStringList() << -1;
        QTest::newRow("counted rows all there")
            << "{\"rows\":2}"
            << QStringList{row.arg(0).arg("a.bin").arg(1), row.arg(1).arg("f").arg(0)} << 2;
        QTest::newRow("counted rows, one gone")
            << "{\"rows\":2}" << QStringList{row.arg(1).arg("f").arg(0)} << -1;
        QTest::newRow("counted rows, one no item")
            << "{\"rows\":2}"
            << QStringList{row.arg(0).arg("a.bin").arg(1), row.arg(1).arg("f").arg(7)} << -1;
        QTest::newRow("a count of no number") << "{\"rows\":\"2\"}" << QStringList() << -1;
    }

    void earlierAndPartialLooksAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, itemRows);
        QFETCH(int, looked);
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
            QVERIFY(store->RecordRemoval({"t1"}, true));
        }
        QStringList statements{QString::fromLatin1(TransferRemovals::CreateItemsStatement()),
                               QStringLiteral("update removal set items='%1'").arg(text)};
        QVERIFY(StoreFixture::Exec(path, statements + itemRows));
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t1", true}}));
        QList<LocalItem> read;
        QCOMPARE(reloaded->RemovalItems("t1", &read), looked >= 0);
        if (looked > 0)
            QVERIFY(Same(read, {Item("/d/a.bin"), Item("/d/f", LocalItem::Folder)}));
        QCOMPARE(read.size(), std::max(looked, 0));
        QVERIFY(reloaded->RemoveTask({"t1"}, false));
        QCOMPARE(StoreFixture::Count(path, "removalitem"), 0);
        QCOMPARE(StoreFixture::Count(path, "removal"), 0);
    }

    // A program that does not know the item rows removes the task and its
    // removal row and leaves them: the next start drops them.
    void itemRowsOfAGoneRemovalAreDropped()
    {
        StoreFixture fixture;
        const QString path = fixture.DbPath(0);
        {
            auto store = fixture.Open(0);
            QVERIFY(store->UpdateTask("t1", StoreFixture::Task("t1")));
            QVERIFY(store->UpdateTask("t2", StoreFixture::Task("t2")));
            QVERIFY(RecordLooked(*store, {"t1", "t2"}, true, {Item("/d/a.bin"), Item("/d/b")}));
        }
        QVERIFY(StoreFixture::Exec(
            path, {"delete from file where taskid='t1'", "delete from removal where taskid='t1'"}));
        auto reloaded = fixture.Open(0);
        QCOMPARE(reloaded->RecordedRemovals(), (QMap<QString, bool>{{"t2", true}}));
        QCOMPARE(RowsOf(path, "removalitem", "t1"), 0);
        QCOMPARE(RowsOf(path, "removalitem", "t2"), 2);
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

VYN_TEST_MAIN(TestStoredRemovals)
#include "tst_storedremovals.moc"
