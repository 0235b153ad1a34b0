// The holds of a download store's lock by each step of a removal, and the
// longest wait meanwhile of a read as the transfer list's tick makes it
// (GetTask, polled every millisecond on a thread of its own): the record
// of 1,000 and of 5,000 tasks, and the look of a folder of 20,000 written
// files (its reads, its write, its read at the next start, its delete).
// Against the bound a click's step may hold the lock: 50 ms.
#include "client/core/CTransferData.h"
#include "client/core/StoreLock.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
// Exactly the tasks that the two record steps use up: 1,000 and then 5,000.
constexpr int kTasks = 6000;
constexpr int kItems = 20000;
constexpr double kBoundMs = 50;
const QString kFolderTask = QStringLiteral("folder");

// The figures of one measured step. Only phases with click set count towards the bound in Print;
// the others are just listed.
struct Phase
{
    const char *name;
    bool click;
    int holds = 0;
    double longestMs = 0;
    double totalMs = 0;
    double readWaitMs = 0;
};

// Guards s_phases, which the reader's thread and the stepping thread both update through Probe.
QMutex s_mutex;
std::vector<Phase> s_phases;
// Index of the running phase in s_phases, or -1 between steps.
std::atomic<int> s_current{-1};
// Set only on the polling thread, so that Probe can tell a read from a step's own use of the lock.
thread_local bool t_reader = false;

// Books one use of the store's lock under the running phase. From the reader only the longest wait
// counts, from other threads only the holds, so the reader's short holds do not blur the step's.
// Times come in nanoseconds: a hold of 2,500,000 adds 2.5 ms.
void Probe(qint64 waitNs, qint64 holdNs)
{
    const int current = s_current.load();
    // Uses of the lock outside a step, such as the polling between two steps, are dropped.
    if (current < 0)
        return;
    QMutexLocker lock(&s_mutex);
    Phase &phase = s_phases[current];
    if (t_reader) {
        phase.readWaitMs = std::max(phase.readWaitMs, waitNs / 1e6);
        return;
    }
    ++phase.holds;
    phase.longestMs = std::max(phase.longestMs, holdNs / 1e6);
    phase.totalMs += holdNs / 1e6;
}

// Opens a phase, runs the step on the calling thread and closes the phase. Whatever takes the
// store's lock in between is booked to it by Probe.
template<typename Step>
void Measure(const char *name, bool click, Step step)
{
    {
        // Released before the step runs: Probe takes the same mutex, which is not recursive, so
        // holding it during the step would block for good.
        QMutexLocker lock(&s_mutex);
        s_phases.push_back(Phase{name, click});
        s_current = int(s_phases.size()) - 1;
    }
    step();
    s_current = -1;
}

// Padded to five digits: 42 gives r00042.
QString TaskId(int i)
{
    return QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The tasks and the folder's written files, put in as one transaction.
void Fill(const QString &path)
{
    {
        // The store goes first, because the plain inserts below need its tables to exist. The
        // block ends it before a second connection opens the same database.
        CTransferData store;
        store.Init(0, path);
        store.Load();
        TransferFileInfo task;
        task.taskid = kFolderTask;
        task.type = 2;
        store.UpdateTask(kFolderTask, task);
        LocalItem item;
        item.path = QStringLiteral("/home/user/Downloads/folder/first.bin");
        store.RecordWritten(kFolderTask, item);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    db.open();
    {
        QSqlQuery query(db);
        // Without this SQLite would commit each of the 26,000 inserts on its own, which is far
        // slower.
        db.transaction();
        query.prepare(QStringLiteral("insert into file(taskid, type, fileid, name, path, status, "
                                     "filesize, loaded) values(?, 1, ?, ?, ?, 8, 100, 100)"));
        for (int i = 0; i < kTasks; ++i) {
            // Values bind in the order of the question marks, and after each exec the next round
            // starts again at the first.
            query.addBindValue(TaskId(i));
            query.addBindValue(QStringLiteral("f%1").arg(i));
            query.addBindValue(QStringLiteral("file %1.bin").arg(i));
            query.addBindValue(QStringLiteral("/home/user/Downloads/"));
            query.exec();
        }
        query.prepare(QStringLiteral("insert or replace into written(taskid, path, type, size, "
                                     "time, inode, birth) values(?, ?, 1, ?, ?, ?, ?)"));
        for (int i = 0; i < kItems; ++i) {
            query.addBindValue(kFolderTask);
            // Spreads the files over 200 folders of 100 each: number 12345 becomes sub123/file
            // 12345.bin.
            query.addBindValue(QStringLiteral("/home/user/Downloads/folder/sub%1/file %2.bin")
                                   .arg(i / 100, 3, 10, QLatin1Char('0'))
                                   .arg(i, 5, 10, QLatin1Char('0')));
            query.addBindValue(qint64(1000 + i));
            query.addBindValue(Q_INT64_C(1797501521720709156) + i);
            // These numbers are beyond the signed 64-bit range of an SQLite integer, so they are
            // bound as text.
            query.addBindValue(QString::number(Q_UINT64_C(18446744073709551557) - quint64(i)));
            query.addBindValue(Q_INT64_C(1797501500000000001) + i);
            query.exec();
        }
        db.commit();
    }
    db.close();
    // Qt wants no query or handle left on a connection when it is removed. The query ended with
    // its block, and this drops the last handle.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

QStringList Ids(int from, int count)
{
    QStringList ids;
    for (int i = from; i < from + count; ++i)
        ids.append(TaskId(i));
    return ids;
}

// Reads s_phases without the mutex, so it may run only once the reader has been joined.
void Print()
{
    std::printf(
        "%-34s %6s %11s %10s %15s\n", "step", "holds", "longest ms", "total ms", "read waited ms");
    double longestClick = 0;
    double longestRead = 0;
    for (const Phase &phase : s_phases) {
        std::printf("%-34s %6d %11.1f %10.1f %15.1f\n",
                    phase.name,
                    phase.holds,
                    phase.longestMs,
                    phase.totalMs,
                    phase.readWaitMs);
        if (phase.click) {
            longestClick = std::max(longestClick, phase.longestMs);
            longestRead = std::max(longestRead, phase.readWaitMs);
        }
    }
    // The last figure is the room left under the bound: a longest time of 25 ms gives 2.00, and
    // below 1 the bound is broken.
    std::printf("longest hold of a click's steps %.1f ms, longest read wait %.1f ms: "
                "bound %.0f ms / longest %.2f\n",
                longestClick,
                longestRead,
                kBoundMs,
                kBoundMs / std::max(longestClick, longestRead));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The log of a store operation is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.db"));
    Fill(path);
    // Room for more phases than are measured here, so the vector does not move while the steps
    // run.
    s_phases.reserve(16);
    auto store = std::make_unique<CTransferData>();
    store->Init(0, path);
    store->Load();
    // Set after the first load, which is not one of the measured steps.
    StoreLock::SetHoldProbeForTest(&Probe);
    std::atomic<bool> reading{true};
    CTransferData *shared = store.get();
    // Atomic because the reader goes on polling while the main thread switches it to the second
    // store.
    std::atomic<CTransferData *> polled{shared};
    std::thread reader([&] {
        t_reader = true;
        TransferFileInfo task;
        while (reading) {
            // Asks for r05999, the last task of the second lot.
            polled.load()->GetTask(TaskId(kTasks - 1), &task);
            QThread::usleep(1000);
        }
    });
    Measure("record 1,000 tasks", true, [&] { store->RecordRemoval(Ids(0, 1000), true); });
    // Starts at 1000, so no task is recorded twice.
    Measure("record 5,000 tasks", true, [&] { store->RecordRemoval(Ids(1000, 5000), true); });
    QList<RemovalToLook> toLook;
    // Also fills toLook, from which the two look steps take their entry.
    Measure("record the folder", true, [&] { store->RecordRemoval({kFolderTask}, true, &toLook); });
    if (toLook.size() != 1) {
        std::fprintf(stderr, "the folder's removal was not recorded\n");
        return 1;
    }
    Measure("look: its reads (worker)", true, [&] { store->ReadForLook(&toLook[0]); });
    // Kept for the write below and for the count compared after the restart.
    const QList<LocalItem> items = toLook.at(0).written;
    Measure("look: its items' write (worker)", true, [&] {
        store->StoreRemovalLook(kFolderTask, items);
    });
    std::printf("items looked at: %d\n", int(items.size()));
    // The next start: the store loaded afresh, the removal carried out.
    auto next = std::make_unique<CTransferData>();
    next->Init(0, path);
    // The reader still polls the first store during this load and moves to the new one only
    // afterwards.
    Measure("next start: load (all tables)", false, [&] { next->Load(); });
    polled = next.get();
    Measure("next start: recorded removals", false, [&] { next->RecordedRemovals(); });
    QList<LocalItem> stored;
    Measure("next start: the look's items read", false, [&] {
        next->RemovalItems(kFolderTask, &stored);
    });
    // A different count is reported, but the run goes on and still prints its table.
    if (stored.size() != items.size())
        std::fprintf(stderr, "read back %d items of %d\n", int(stored.size()), int(items.size()));
    Measure("next start: the folder's rows deleted", false, [&] {
        next->RemoveTask({kFolderTask}, false);
    });
    // The reader holds a bare pointer to a store, so it is stopped and joined before the probe is
    // taken out and before main's end destroys both stores.
    reading = false;
    reader.join();
    StoreLock::SetHoldProbeForTest(nullptr);
    Print();
    return 0;
}
