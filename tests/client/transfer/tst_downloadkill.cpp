#include "DownloadSource.h"
#include "client/records/TransferCodes.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/SystemFilesFixture.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/UserAttributes.h"
#include "testing/transferrunner/RunnerArgs.h"
#include "testing/transferrunner/RunnerProcess.h"
#include "testing/transferrunner/RunnerSuite.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

namespace {
using namespace RunnerSuite;
// A hold a few MiB into a request is inside its block's first segment.
constexpr qint64 kHoldAfter = 3 * kMiB;
constexpr int kBusyDisk = 90;

// Where a run is stopped; NoPoint: the runner holds nowhere.
// Walking: the folder walk's first listing hangs. Overlap: the merge and the
// hash that reads behind it both under way; Checking: the check once the
// merged file has its name.
enum Point { NoPoint, HoldBlock0, HoldBoth, Renamed, Merging, Overlap, Merged, Checking, Walking };

// Kernel disk counters whose I/O time grows as fast as the clock while busy
// is set: a disk that is 100 % busy for the child's probes.
class BusyDisk
{
public:
    explicit BusyDisk(SystemFilesFixture *system)
        : m_system(system)
    {
        m_clock.start();
        // A quarter of the memory in use, little of it modified: no pressure but the disk's.
        m_system->Write("/proc/meminfo",
                        "MemTotal: 16000000 kB\nMemAvailable: 12000000 kB\nDirty: 1000 kB\n"
                        "Writeback: 0 kB\n");
        Write(0);
        m_thread = std::thread([this] {
            qint64 ticks = 0;
            qint64 last = m_clock.elapsed();
            while (!m_stop) {
                const qint64 now = m_clock.elapsed();
                if (busy)
                    ticks += now - last;
                last = now;
                Write(ticks);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~BusyDisk()
    {
        m_stop = true;
        m_thread.join();
    }

    std::atomic_bool busy{false};

private:
    // Replaced whole, never seen half written: a probe that cannot read the
    // counters stops probing for good.
    void Write(qint64 ticks)
    {
        QSaveFile file(m_system->Root() + QStringLiteral("/proc/diskstats"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("   8       0 sda 0 0 0 0 0 0 0 0 0 " + QByteArray::number(ticks) + " 0\n");
            file.commit();
        }
    }

    SystemFilesFixture *m_system;
    QElapsedTimer m_clock;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};
} // namespace

// The headless runner, a child process, is killed with SIGKILL at chosen
// points of a two-block download; the next start must end with the file's
// bytes, and the store must never call the file finished before it is.
class TestDownloadKill : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_served;
    DownloadSource m_source;
    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_dest;
    std::unique_ptr<SystemFilesFixture> m_system;
    std::unique_ptr<BusyDisk> m_disk;
    RunnerProcess m_runner;
    QString m_store;
    qint64 m_fileId = 0;
    // A file of the download's name appears before the blocks are joined.
    bool m_plantSameName = false;
    // The SHA-1 the drive lists for the file; empty: the file's own.
    QString m_listedSha1;
    // Said once both block files have their names, before the merge is let go.
    std::function<void()> m_beforeMerge;
    // Given to every start of the runner after the row's own.
    QStringList m_extraArgs;
    // The runner and the other programs run as the ordinary user.
    bool m_ordinary = false;
    const QByteArray m_userBytes = QByteArrayLiteral("the user's own file");

    QString Target() const { return m_dest->path() + QLatin1Char('/') + kFile; }

    // What every run of the runner gets: the fake service, the user, where
    // downloads go, and the download shrunk to kSegment.
    RunnerArgs BaseArgs(const QString &dest) const
    {
        RunnerArgs args(*m_api, dest);
        args.CycleMs(200).Segment(kSegment);
        return args;
    }

    // The runner holds where the row stops it: after the block files got
    // their names, then after the merge's rename or inside the merge or the check.
    void StartRunner(bool addTask, Point stopAt = NoPoint, const QString &name = kFile)
    {
        RunnerArgs args = BaseArgs(m_dest->path());
        args << QStringLiteral("--system-root") << m_system->Root();
        if (addTask)
            args.File(m_fileId,
                      m_source.size,
                      m_listedSha1.isEmpty() ? m_source.sha1 : m_listedSha1,
                      name);
        if (stopAt == Renamed || stopAt == Merging || stopAt == Overlap || stopAt == Merged
            || stopAt == Checking)
            args << QStringLiteral("--hold-renamed");
        if (stopAt == Merged)
            args << QStringLiteral("--hold-merged");
        if (stopAt == Merging)
            args << QStringLiteral("--hold-progress") << QStringLiteral("merge");
        if (stopAt == Checking)
            args << QStringLiteral("--hold-progress") << QStringLiteral("hash");
        if (stopAt == Overlap)
            args << QStringLiteral("--hold-progress") << QStringLiteral("merge,hash");
        args << m_extraArgs;
        const QString store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!store.isEmpty());
        m_store = store;
    }

    // The first line of the runner's (from now on) that matches; empty when
    // none came in time or the runner ended.
    QString WaitForLine(const std::function<bool(const QString &)> &matches,
                        int timeoutMs = kStepWaitMs)
    {
        return m_runner.WaitForLine(matches, timeoutMs);
    }

    static int Value(const QString &line, const QString &key)
    {
        const int at = line.indexOf(key + QLatin1Char('='));
        return at < 0 ? -1 : line.mid(at + key.size() + 1).section(QLatin1Char(' '), 0, 0).toInt();
    }

    void Kill() { QVERIFY(m_runner.Kill()); }

    // Ends the held run by the exit's own path, or by SIGKILL.
    void StopRunner(bool quit)
    {
        if (!quit) {
            Kill();
            return;
        }
        m_runner.Write("quit\n");
        QVERIFY(m_runner.Finish(kStepWaitMs));
        QVERIFY2(m_runner.Lines().contains(QStringLiteral("quit")),
                 qPrintable(m_runner.Lines().join('\n')));
    }

    void PlantUserFile() { QVERIFY(TestFiles::Write(Target(), m_userBytes)); }

    // The runner's lines of a run that ended the task stopped, with an error
    // for the row to show: that one when given.
    static void CheckStoppedWithError(const QStringList &lines, int error = -1)
    {
        QVERIFY2(lines.contains(QStringLiteral("done 0")), qPrintable(lines.join('\n')));
        const QString task = lines.filter(QRegularExpression(QStringLiteral("^task "))).value(0);
        const QStringList fields = task.split(QLatin1Char(' '));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(2).toInt(), TASK_STATUS_STOPPED);
        QVERIFY2(fields.at(3).toInt() != TRANSFER_ERROR_NONE, qPrintable(task));
        if (error >= 0)
            QCOMPARE(fields.at(3).toInt(), error);
    }

    // A first run of the task killed a few MiB into block 0, the service's
    // faults cleared for the next run.
    void KillInsideBlock0()
    {
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                  "/file/*",
                                  FakeFault::HoldAfter(kHoldAfter).Times(1));
        StartRunner(true, HoldBlock0);
        ReachPoint(HoldBlock0);
        Kill();
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
    }

    // The rows of a select on the store, read-only as a viewer of the file
    // would read them; opened says whether the store opened.
    QList<QStringList> ReadStore(const QString &select, bool *opened = nullptr) const
    {
        return StoreFixture::ReadOnlyRows(m_store, select, opened);
    }

    // Read-only, as a viewer of the store file would: a finished task or
    // element is only ever beside the right bytes.
    void CheckStore()
    {
        bool finished = false;
        QString name = kFile;
        bool opened = false;
        for (const QStringList &task :
             ReadStore(QStringLiteral("select status, localname from file"), &opened)) {
            const int status = task.at(0).toInt();
            finished = finished || status == TASK_STATUS_FILE_FINISHED
                       || status == TASK_STATUS_FOLDER_FINISHED;
            name = task.at(1);
        }
        QVERIFY(opened);
        for (const QStringList &element : ReadStore(QStringLiteral("select status from element")))
            finished = finished || element.at(0).toInt() == ELEMENT_STATUS_FINISHED;
        if (finished)
            QCOMPARE(FakeDriveHelpers::FileSha1(m_dest->filePath(name)), m_source.sha1);
    }

    // Ranged requests for the file's bytes, over every run so far.
    int BlockRequests()
    {
        int count = 0;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            count += request.method == QLatin1String("GET")
                     && request.label == QLatin1String(DriveRoutes::kDownloadLabel);
        }
        return count;
    }

    // Read-only: every byte a block row counts is on disk, in its block
    // file or in the merged file under the element's stored name.
    void CheckLoadedOnDisk()
    {
        bool opened = false;
        QStringList targets;
        for (const QStringList &name :
             ReadStore(QStringLiteral("select localname from element"), &opened))
            targets << m_dest->path() + QLatin1Char('/') + name.at(0);
        QVERIFY(opened);
        for (const QStringList &block :
             ReadStore(QStringLiteral("select blockid, loaded from block"))) {
            const QString base = m_dest->path() + QLatin1Char('/') + block.at(0);
            const qint64 loaded = block.at(1).toLongLong();
            bool there = loaded == 0 || QFileInfo(base + ".tmp").size() >= loaded
                         || QFileInfo(base + ".dat").size() >= loaded;
            for (const QString &target : qAsConst(targets))
                there = there || QFileInfo(target).size() == m_source.size;
            QVERIFY2(there, qPrintable(base));
        }
    }

    // The next run ends the task from the bytes on disk: nothing is fetched again.
    void FinishWithoutFetching()
    {
        const int fetched = BlockRequests();
        StartRunner(false);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        CheckStore();
        QCOMPARE(BlockRequests(), fetched);
    }

    void ReachPoint(Point point)
    {
        if (point == HoldBlock0 || point == HoldBoth) {
            const int held = point == HoldBlock0 ? 1 : 2;
            QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().HeldCount() >= held, kStepWaitMs);
            return;
        }
        const auto renamed = [](const QString &line) {
            return line.startsWith(QLatin1String("renamed "));
        };
        QVERIFY(!WaitForLine(renamed).isEmpty());
        if (point == Renamed)
            return;
        QVERIFY(!WaitForLine(renamed).isEmpty());
        if (m_plantSameName)
            PlantUserFile();
        if (m_beforeMerge)
            m_beforeMerge();
        if (point == Merged) {
            m_runner.Write("\n\n");
            QVERIFY(!WaitForLine([](const QString &line) {
                         return line.startsWith(QLatin1String("merged "));
                     }).isEmpty());
            return;
        }
        // Both blocks wait before telling the store: make the disk busy, so
        // that the merge and the check run with the product's own pauses.
        m_disk->busy = true;
        const QString busy = WaitForLine([](const QString &line) {
            return line.startsWith(QLatin1String("disk ")) && line.mid(5).toInt() > kBusyDisk;
        });
        QVERIFY2(!busy.isEmpty(), qPrintable(m_runner.Lines().join(QLatin1Char('\n'))));
        m_runner.Write("\n\n");
        // The check proper comes once the merged file has its name.
        if (point == Checking) {
            QVERIFY(!WaitForLine([](const QString &line) {
                         return line.startsWith(QLatin1String("merged "));
                     }).isEmpty());
        }
        // The runner holds that step at this chunk until the row goes on.
        QStringList keys{QStringLiteral("merge"), QStringLiteral("hash")};
        if (point == Merging)
            keys.removeLast();
        if (point == Checking)
            keys.removeFirst();
        const QString held = WaitForLine([&](const QString &line) {
            bool under = line.startsWith(QLatin1String("progress "));
            for (const QString &key : qAsConst(keys))
                under = under && Value(line, key) > 0 && Value(line, key) < 100;
            return under;
        });
        QVERIFY2(!held.isEmpty(), qPrintable(m_runner.Lines().join(QLatin1Char('\n'))));
    }

    // Another program, as the runner's user: its exit code (3: its open was
    // refused at once, as a held lease refuses an open that may not wait).
    int Poke(const QStringList &args)
    {
        QProcess poke;
        OrdinaryUser::StartIf(m_ordinary, poke, QStringLiteral(VYN_FILE_POKE), args);
        if (!poke.waitForFinished(kStepWaitMs) || poke.exitStatus() != QProcess::NormalExit)
            return -1;
        return poke.exitCode();
    }

    // Block 0's file while the blocks wait to be joined: the one with the odd byte.
    QString FirstBlockFile() const
    {
        static const QRegularExpression generated(QStringLiteral("^\\{[0-9a-fA-F-]{36}\\}\\.dat$"));
        const QFileInfoList files = QDir(m_dest->path()).entryInfoList(QDir::Files);
        for (const QFileInfo &info : files) {
            if (generated.match(info.fileName()).hasMatch() && info.size() == kSegment + 1)
                return info.filePath();
        }
        return QString();
    }

    static QString ReadLog(const QString &folder)
    {
        QString log;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo &info : files)
            log += QString::fromUtf8(TestFiles::Read(info.filePath()));
        return log;
    }

    // The runner, its home and its download folder are the ordinary user's,
    // who has no CAP_LEASE: she may lease her own files only.
    void UseOrdinaryUser()
    {
        if (!OrdinaryUser::Available())
            QSKIP("Only root can run the runner as an ordinary user.");
        if (OrdinaryUser::TempPath() != QDir::tempPath())
            QSKIP("The temporary folder is out of the ordinary user's reach.");
        m_ordinary = true;
        m_home = std::make_unique<QTemporaryDir>();
        m_dest = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_dest->isValid());
        QVERIFY(OrdinaryUser::Give(m_home->path()));
        QVERIFY(OrdinaryUser::Give(m_dest->path()));
        QVERIFY(OrdinaryUser::Give(m_system->Root()));
        m_runner.SetStarter(OrdinaryUser::Start);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_served.isValid());
        const qint64 size = 2 * kSegment + 1;
        m_source = DownloadSource::Make(
            m_served.path(), kFile, size, {0, kSegment - 16, size / 2 - 16, size - 4096}, 7);
        QVERIFY(!m_source.sha1.isEmpty());
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        DriveRoutes::Register(&m_api->Service());
        m_fileId = m_api->AddDiskFile(kFile,
                                      m_served.path() + QLatin1Char('/') + kFile,
                                      0,
                                      {{QStringLiteral("sha1"), m_source.sha1}});
        m_home = std::make_unique<QTemporaryDir>();
        m_dest = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_dest->isValid());
        m_system = std::make_unique<SystemFilesFixture>();
        m_disk = std::make_unique<BusyDisk>(m_system.get());
    }

    void cleanup()
    {
        m_plantSameName = false;
        m_listedSha1.clear();
        m_beforeMerge = nullptr;
        m_extraArgs.clear();
        m_ordinary = false;
        m_runner.SetStarter(nullptr);
        m_runner.Stop();
        m_disk.reset();
        m_system.reset();
        m_api.reset();
        m_dest.reset();
        m_home.reset();
    }

    void resumesAfterKill_data()
    {
        QTest::addColumn<int>("point");
        QTest::newRow("mid-segment of block 0") << int(HoldBlock0);
        QTest::newRow("mid-segment of both blocks") << int(HoldBoth);
        QTest::newRow("block file named, store not told") << int(Renamed);
        QTest::newRow("during the merge") << int(Merging);
        QTest::newRow("during the merge and the hash behind it") << int(Overlap);
        QTest::newRow("during the final check") << int(Checking);
    }

    void resumesAfterKill()
    {
        QFETCH(int, point);
        if (point == HoldBlock0 || point == HoldBoth) {
            FakeFault fault = FakeFault::HoldAfter(kHoldAfter);
            m_api->Service().SetFault(QStringLiteral("GET"),
                                      QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                      "/file/*",
                                      point == HoldBlock0 ? fault.Times(1) : fault);
        }
        StartRunner(true, Point(point));
        ReachPoint(Point(point));
        Kill();
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        m_disk->busy = false;
        CheckStore();

        StartRunner(false);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        CheckStore();
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
    }

    // The check of a file of two blocks reads the merged file while the
    // merge still writes it, never ahead of it, and the file ends verified.
    void hashRunsBehindTheMerge()
    {
        StartRunner(true);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        const QStringList lines = m_runner.Lines();
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
        bool overlapped = false;
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("progress ")))
                continue;
            const int merge = Value(line, QStringLiteral("merge"));
            const int hash = Value(line, QStringLiteral("hash"));
            if (merge > 0 && merge < 100) {
                QVERIFY2(hash <= merge, qPrintable(line));
                overlapped = overlapped || hash > 0;
            }
        }
        QVERIFY2(overlapped, qPrintable(lines.join('\n')));
    }

    // Another program changes the file the merge writes, in bytes the hash
    // behind the merge has already read: in block 0's file during the
    // merge, by a write or through a descriptor it opened before the merge,
    // or through a shared mapping of the file once it has its name. The
    // download never ends verified with bytes other than the listed ones:
    // the check reads the file and fails. Unchanged, or changed only after
    // its check, it ends done, with nothing left to hold the other program.
    void changeByAnotherProgramIsSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("point");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("ordinary");
        const qint64 middle = kSegment / 2;
        QTest::newRow("unchanged") << QString() << int(Overlap) << qint64(0) << false;
        QTest::newRow("unchanged, as the ordinary user")
            << QString() << int(Overlap) << qint64(0) << true;
        QTest::newRow("offset 0 written during the merge")
            << "write" << int(Overlap) << qint64(0) << false;
        QTest::newRow("middle of block 0 written during the merge")
            << "write" << int(Overlap) << middle << false;
        QTest::newRow("middle of block 0 written during the merge, as the ordinary user")
            << "write" << int(Overlap) << middle << true;
        QTest::newRow("offset 0 written through a descriptor opened before the merge")
            << "held" << int(Merging) << qint64(0) << false;
        QTest::newRow("offset 0 changed through a mapping after the rename")
            << "map" << int(Merged) << qint64(0) << false;
        QTest::newRow("middle of block 0 changed through a mapping after the rename")
            << "map" << int(Merged) << middle << false;
        QTest::newRow("middle of block 0 changed through a mapping after the rename, as the "
                      "ordinary user")
            << "map" << int(Merged) << middle << true;
        QTest::newRow("written after the check") << "after" << int(NoPoint) << qint64(0) << false;
    }

    void changeByAnotherProgramIsSeen()
    {
        QFETCH(QString, change);
        QFETCH(int, point);
        QFETCH(qint64, offset);
        QFETCH(bool, ordinary);
        if (ordinary)
            UseOrdinaryUser();
        if (QTest::currentTestFailed())
            return;
        const QString logs = m_home->filePath(QStringLiteral("logs"));
        m_extraArgs << QStringLiteral("--log-folder") << logs;
        if (change == "after")
            m_extraArgs << QStringLiteral("--stay");
        QProcess holder;
        const auto endHolder = qScopeGuard([&] {
            holder.closeWriteChannel();
            holder.waitForFinished(kStepWaitMs);
        });
        // Known by its size until the merge appends to it.
        QString firstBlock;
        m_beforeMerge = [&] {
            firstBlock = FirstBlockFile();
            QVERIFY(!firstBlock.isEmpty());
            if (change != "held")
                return;
            OrdinaryUser::StartIf(m_ordinary,
                                  holder,
                                  QStringLiteral(VYN_FILE_POKE),
                                  {QStringLiteral("hold"), firstBlock});
            QVERIFY(holder.waitForReadyRead(kStepWaitMs));
            QCOMPARE(holder.readLine(), QByteArray("held\n"));
        };
        StartRunner(true, Point(point));
        if (point != NoPoint)
            ReachPoint(Point(point));
        if (QTest::currentTestFailed())
            return;
        const QString at = QString::number(offset);
        if (change == "write")
            QCOMPARE(Poke({change, firstBlock, at}), 0);
        if (change == "map")
            QCOMPARE(Poke({change, Target(), at}), 0);
        if (change == "held") {
            holder.write("flip " + at.toLatin1() + "\n");
            QVERIFY(holder.waitForReadyRead(kStepWaitMs));
            QCOMPARE(holder.readLine(), QByteArray("flipped\n"));
        }
        if (change == "after") {
            QVERIFY(!WaitForLine([](const QString &line) {
                         return line.startsWith(QLatin1String("finished "));
                     }).isEmpty());
            QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
            // No lease is left to hold up the other program.
            QCOMPARE(Poke({QStringLiteral("--nonblock"), QStringLiteral("write"), Target(), at}),
                     0);
            m_runner.Write("quit\n");
        } else {
            m_runner.Write("\n");
        }
        QVERIFY(m_runner.Finish(kRunWaitMs));
        m_disk->busy = false;
        const QStringList lines = m_runner.Lines();
        if (change == "after") {
            QVERIFY2(lines.contains(QStringLiteral("quit")), qPrintable(lines.join('\n')));
            QCOMPARE(StoreFixture::Rows(m_store, QStringLiteral("select status from file")),
                     QList<QStringList>{{QString::number(TASK_STATUS_FILE_FINISHED)}});
            return;
        }
        if (!change.isEmpty())
            CheckStoppedWithError(lines, TRANSFER_ERROR_INTEGRITY);
        if (QTest::currentTestFailed())
            return;
        CheckStore();
        if (!change.isEmpty())
            return;
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
        // Unchanged, the check took the digest read behind the merge.
        QVERIFY2(ReadLog(logs).contains(QStringLiteral("hash read behind the merge")),
                 qPrintable(ReadLog(logs)));
    }

    // Killed inside block 0: the next run asks for each block's rest only,
    // and every block file ends at its block's size.
    void resumedBlockAsksOnlyItsRest()
    {
        KillInsideBlock0();

        QMap<QString, qint64> blockSizes;
        qint64 rest = 0;
        bool opened = false;
        for (const QStringList &block :
             ReadStore(QStringLiteral("select blockid, loaded, blocksize from block"), &opened)) {
            const QString id = block.at(0);
            const qint64 size = block.at(2).toLongLong();
            blockSizes.insert(id, size);
            const QString dat = m_dest->path() + QLatin1Char('/') + id + ".dat";
            // A block file named before the store learnt of it is whole.
            if (QFileInfo(dat).size() != size)
                rest += size - block.at(1).toLongLong();
        }
        QVERIFY(opened);
        QCOMPARE(blockSizes.size(), 2);
        QVERIFY(rest > 0);
        m_api->Service().ClearRequests();

        StartRunner(false, Renamed);
        const QString renamed = WaitForLine(
            [](const QString &line) { return line.startsWith(QLatin1String("renamed ")); });
        QVERIFY(!renamed.isEmpty());
        const QString id = renamed.mid(8);
        QVERIFY2(blockSizes.contains(id), qPrintable(id));
        QCOMPARE(QFileInfo(m_dest->path() + QLatin1Char('/') + id + ".dat").size(),
                 blockSizes.value(id));
        m_runner.Write("\n\n");
        QVERIFY(m_runner.Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);

        qint64 asked = 0;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.method != QLatin1String("GET")
                || request.label != QLatin1String(DriveRoutes::kDownloadLabel))
                continue;
            const QByteArray range = request.Header("Range");
            QVERIFY2(range.startsWith("bytes="), range.constData());
            const QList<QByteArray> ends = range.mid(6).split('-');
            QCOMPARE(ends.size(), 2);
            asked += ends.at(1).toLongLong() - ends.at(0).toLongLong() + 1;
        }
        QCOMPARE(asked, rest);
    }

    // A cloud name the disk cannot take as it is: the file is downloaded
    // under the name cut to 255 bytes before its extension, or with "_" for
    // each control character.
    void hostileNameEndsWithTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("localName");
        QTest::newRow("Chinese over 255 bytes")
            << QString(100, QChar(0x6587)) + ".bin" << QString(83, QChar(0x6587)) + ".bin";
        QTest::newRow("control characters")
            << QStringLiteral("a\x1b[31mb\x07.bin") << QStringLiteral("a_[31mb_.bin");
    }

    void hostileNameEndsWithTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, localName);
        StartRunner(true, NoPoint, name);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(QDir(m_dest->path()).entryList(QDir::Files), QStringList{localName});
        QCOMPARE(FakeDriveHelpers::FileSha1(m_dest->path() + QLatin1Char('/') + localName),
                 m_source.sha1);
    }

    // The cloud file went away between two runs: the next run ends the task
    // stopped with an error to show, instead of waiting for good.
    void goneCloudFileEndsWithAnError()
    {
        KillInsideBlock0();
        m_api->Service().Edit([this](FakeState &state) { state.RemoveEntry(m_fileId); });

        StartRunner(false);
        QVERIFY(m_runner.Finish(kStepWaitMs));
        const QStringList lines = m_runner.Lines();
        CheckStoppedWithError(lines);
    }

    // A folder download whose big file the last run left unfinished (the run
    // killed in its blocks, or the file failed its check) is started again
    // after that file was deleted from the cloud: each start ends the task
    // stopped, the file failed as the service refused it ("文件不存在"),
    // the folder's other file downloaded and nothing left waiting.
    void goneFolderFileEndsFailed_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed in its blocks") << true;
        QTest::newRow("failed its check") << false;
    }

    void goneFolderFileEndsFailed()
    {
        QFETCH(bool, killed);
        const QString folder = QStringLiteral("R");
        const qint64 top = m_api->AddFolder(folder);
        const QString sha1 = killed ? m_source.sha1 : QString(40, QLatin1Char('F'));
        const qint64 big = m_api->AddDiskFile(kFile,
                                              m_served.path() + QLatin1Char('/') + kFile,
                                              top,
                                              {{QStringLiteral("sha1"), sha1}});
        m_api->AddFile(QStringLiteral("kept.txt"), "kept", top);
        const QStringList args = BaseArgs(m_dest->path()).Folder(top, folder);
        if (killed) {
            m_api->Service().SetFault(QStringLiteral("GET"),
                                      QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                      "/file/" + m_api->PickCode(big).toLatin1(),
                                      FakeFault::HoldAfter(kHoldAfter).Times(1));
        }
        m_store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!m_store.isEmpty());
        if (killed) {
            QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().HeldCount() >= 1, kStepWaitMs);
            Kill();
            m_api->Service().ClearFaults();
            m_api->Service().ReleaseHolds();
        } else {
            QVERIFY(m_runner.Finish(kRunWaitMs));
            CheckStoppedWithError(m_runner.Lines(), TRANSFER_ERROR_INTEGRITY);
        }
        m_api->Service().Edit([big](FakeState &state) { state.RemoveEntry(big); });
        const QString refused = QStringLiteral("%1 2 %2 50028 文件不存在")
                                    .arg(kFile)
                                    .arg(TRANSFER_ERROR_NO_PARAMETERS);
        for (int start = 0; start < 2; ++start) {
            m_store = m_runner.Start(BaseArgs(m_dest->path()), m_home->path(), kStepWaitMs);
            QVERIFY(!m_store.isEmpty());
            QVERIFY(m_runner.Finish(kRunWaitMs));
            CheckStoppedWithError(m_runner.Lines(), TRANSFER_ERROR_NO_PARAMETERS);
            QStringList elements;
            for (const QStringList &row :
                 StoreFixture::Rows(m_store,
                                    QStringLiteral("select name, elementtype, error, errorcode, "
                                                   "message from element order by name")))
                elements << row.join(QLatin1Char(' '));
            QCOMPARE(elements, QStringList({refused, QStringLiteral("kept.txt 1 0 0 ")}));
            QFile kept(m_dest->path() + QStringLiteral("/R/kept.txt"));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("kept"));
        }
    }

    // A folder below the destination whose path takes bytes bytes.
    QString DeepFolder(int bytes)
    {
        QString path = m_dest->path();
        while (path.size() < bytes) {
            const int part = qMin(200, bytes - int(path.size()) - 1);
            path += QLatin1Char('/') + QString(qMax(1, part), QLatin1Char('d'));
        }
        return QDir().mkpath(path) ? path : QString();
    }

    // Read-only: the element rows' error codes and messages.
    QStringList ElementFailures()
    {
        QStringList failures;
        for (const QStringList &element :
             ReadStore(QStringLiteral("select error, message from element where type = 1")))
            failures << element.join(QLatin1Char(' '));
        return failures;
    }

    // Local paths past the system's limit (whole paths of at most 4096
    // bytes here, each name at most 255): refused before anything is
    // written, with the cause in the file's row and the task stopped with
    // 0x200 in its own; nothing but the folders is left on disk.
    void longPathsRefused_data()
    {
        QTest::addColumn<int>("destBytes");
        QTest::addColumn<QStringList>(
            "folders"); // the cloud tree down to the file; none: a file task
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("fileRefused"); // the file's own row says why
        const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".bin");
        const QStringList deepTree{QStringLiteral("tree"),
                                   QString(250, QLatin1Char('a')),
                                   QString(250, QLatin1Char('b')),
                                   QString(250, QLatin1Char('c'))};
        // Every folder of the tree fits, with room for block files; the file's name does not.
        QTest::newRow("deep tree, long last name") << 3100 << deepTree << longName << true;
        QTest::newRow("deep download folder")
            << 4030 << QStringList{QStringLiteral("tree")} << kFile << false;
        QTest::newRow("single file, folder and name too long")
            << 3900 << QStringList() << longName << true;
    }

    void longPathsRefused()
    {
        QFETCH(int, destBytes);
        QFETCH(QStringList, folders);
        QFETCH(QString, fileName);
        QFETCH(bool, fileRefused);
        const QString dest = DeepFolder(destBytes);
        QVERIFY(!dest.isEmpty());
        qint64 parent = 0;
        qint64 top = 0;
        for (const QString &folder : qAsConst(folders)) {
            parent = m_api->AddFolder(folder, parent);
            top = top == 0 ? parent : top;
        }
        const qint64 file = m_api->AddDiskFile(fileName,
                                               m_served.path() + QLatin1Char('/') + kFile,
                                               parent,
                                               {{QStringLiteral("sha1"), m_source.sha1}});
        RunnerArgs args = BaseArgs(dest);
        if (folders.isEmpty())
            args.File(file, m_source.size, m_source.sha1, fileName);
        else
            args.Folder(top, folders.first());
        const QString store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!store.isEmpty());
        m_store = store;
        QVERIFY(m_runner.Finish(kRunWaitMs));
        CheckStoppedWithError(m_runner.Lines(), TRANSFER_ERROR_CREATE_FOLDER);
        const QStringList refused{QStringLiteral("%1 路径过长").arg(TRANSFER_ERROR_CREATE_FOLDER)};
        QCOMPARE(ElementFailures(), fileRefused ? refused : QStringList());
        QDirIterator files(
            m_dest->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        QCOMPARE(BlockRequests(), 0);
    }

    // A first run of the task that holds block 1's request a few MiB in,
    // until block 0 is whole on disk and in the store.
    void StartWithFirstBlockWhole()
    {
        // Block 1's request, whichever block asks first: it begins one byte
        // after the segment (block 0 takes the odd byte).
        const QByteArray block1 = "bytes=" + QByteArray::number(kSegment + 1) + '-';
        m_api->Service().SetFault(
            QStringLiteral("GET"),
            QString::fromLatin1(DriveRoutes::kDownloadLabel),
            "/file/*",
            FakeFault::HoldAfter(kHoldAfter).WhereHeader("Range", block1).Times(1));
        StartRunner(true);
        ReachPoint(HoldBlock0);
        QTRY_VERIFY_WITH_TIMEOUT(FirstBlockOnlyWhole(), kStepWaitMs);
    }

    // The file of that block, as the store names it; empty when none.
    QString BlockFile(int blockNo)
    {
        QString path;
        for (const QStringList &block :
             ReadStore(QStringLiteral("select blockid, blockno from block"))) {
            if (block.at(1).toInt() == blockNo)
                path = m_dest->filePath(block.at(0) + ".dat");
        }
        return path;
    }

    // Block 0 whole on disk and in the store while block 1 is held: what the
    // next start finds after a quit at that moment.
    bool FirstBlockOnlyWhole()
    {
        bool first = false;
        bool second = false;
        for (const QStringList &block :
             ReadStore(QStringLiteral("select blockid, blockno, loaded, blocksize from block"))) {
            const qint64 size = block.at(3).toLongLong();
            const QString dat = m_dest->path() + QLatin1Char('/') + block.at(0) + ".dat";
            // What the next start takes as whole; a stop may change the status.
            const bool whole = block.at(2).toLongLong() == size && QFileInfo(dat).size() == size;
            if (block.at(1).toInt() == 0)
                first = whole;
            else
                second = second || !whole;
        }
        return first && second;
    }

    // The address requests the service answered, over every run so far.
    int AddressRequests()
    {
        int count = 0;
        for (const FakeRequest &request : m_api->Service().Requests())
            count += request.path.contains("/pc/ufile/downurl");
        return count;
    }

    // Quit while block 1 runs and block 0 is whole: the next start skips
    // block 0, so another block asks for the address. The download goes on
    // when the cloud file is still there and stops with an error when not.
    void firstBlockWholeAtQuit_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("cloud file still there") << false;
        QTest::newRow("cloud file gone") << true;
    }

    void firstBlockWholeAtQuit()
    {
        QFETCH(bool, gone);
        StartWithFirstBlockWhole();
        m_runner.Write("quit\n");
        QVERIFY(m_runner.Finish(kStepWaitMs));
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        QVERIFY(FirstBlockOnlyWhole());
        if (gone)
            m_api->Service().Edit([this](FakeState &state) { state.RemoveEntry(m_fileId); });
        const int asked = AddressRequests();

        StartRunner(false);
        QTRY_VERIFY_WITH_TIMEOUT(AddressRequests() > asked, kStepWaitMs);
        QVERIFY2(m_runner.Finish(kRunWaitMs), qPrintable(m_runner.Lines().join('\n')));
        const QStringList lines = m_runner.Lines();
        if (!gone) {
            VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
            QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
            return;
        }
        CheckStoppedWithError(lines);
    }

    // A file of the download's name that the user puts there while the
    // blocks run stays untouched; the task record names the file the
    // download went to, which open, show and remove-with-the-file act on.
    void sameNameFileAppearingMidDownload()
    {
        StartRunner(true, Renamed);
        QVERIFY(!WaitForLine([](const QString &line) {
                     return line.startsWith(QLatin1String("renamed "));
                 }).isEmpty());
        PlantUserFile();
        m_runner.Write("\n\n");
        QVERIFY(m_runner.Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QFile mine(Target());
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), m_userBytes);

        bool opened = false;
        const QList<QStringList> tasks
            = ReadStore(QStringLiteral("select localname from file"), &opened);
        QVERIFY(opened);
        QVERIFY(!tasks.isEmpty());
        const QString taskName = tasks.first().first();
        const QString elementName
            = ReadStore(QStringLiteral("select localname from element")).value(0).value(0);
        QVERIFY2(taskName != kFile, qPrintable(taskName));
        if (!elementName.isEmpty())
            QCOMPARE(taskName, elementName);
        QCOMPARE(FakeDriveHelpers::FileSha1(m_dest->path() + QLatin1Char('/') + taskName),
                 m_source.sha1);
    }

    // Stopped while its blocks are being joined, once the joined file has
    // its name, or while the file is checked: the next run ends with the file
    // from the bytes already on disk. When a file of the same name appeared
    // before the join, the join went to another name: the next run checks
    // that one, and the user's file keeps its bytes.
    void endsMergeWithoutFetchingAgain_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("sameName");
        QTest::newRow("kill during the merge") << int(Merging) << false << false;
        QTest::newRow("kill after the merge's rename") << int(Merged) << false << false;
        QTest::newRow("kill during the check") << int(Checking) << false << false;
        QTest::newRow("kill during the merge and the hash") << int(Overlap) << false << false;
        QTest::newRow("quit during the merge and the hash") << int(Overlap) << true << false;
        QTest::newRow("quit during the merge") << int(Merging) << true << false;
        QTest::newRow("quit after the merge's rename") << int(Merged) << true << false;
        QTest::newRow("quit during the check") << int(Checking) << true << false;
        QTest::newRow("same name taken, kill during the check") << int(Checking) << false << true;
        QTest::newRow("same name taken, quit during the check") << int(Checking) << true << true;
        QTest::newRow("same name taken, quit during the merge and the hash")
            << int(Overlap) << true << true;
    }

    void endsMergeWithoutFetchingAgain()
    {
        QFETCH(int, point);
        QFETCH(bool, quit);
        QFETCH(bool, sameName);
        m_plantSameName = sameName;
        StartRunner(true, Point(point));
        ReachPoint(Point(point));
        if (QTest::currentTestFailed())
            return;
        StopRunner(quit);
        m_disk->busy = false;
        CheckStore();
        CheckLoadedOnDisk();
        FinishWithoutFetching();
        if (QTest::currentTestFailed())
            return;
        // Nothing of the blocks is left beside the file, and one copy of it.
        if (!sameName) {
            QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
            QCOMPARE(QDir(m_dest->path()).entryList(QDir::Files), QStringList{kFile});
            return;
        }
        const QString renamed = QStringLiteral("big_%1.bin").arg(m_api->PickCode(m_fileId));
        QCOMPARE(QDir(m_dest->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{kFile, renamed}));
        QCOMPARE(FakeDriveHelpers::FileSha1(m_dest->filePath(renamed)), m_source.sha1);
        QFile mine(Target());
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), m_userBytes);
    }

    // The store as a full disk left it around a merge: block 1 was told
    // whole before the disk filled; block 0's last row and the merge's own
    // records never went in. The merge still gave block 0's file the
    // download's name and took block 1's file away. The next start checks
    // the file under the name and ends finished: nothing fetched again,
    // nothing beside it.
    void mergeWithLostRecordsEndsFinished()
    {
        if (UserAttributes::Unsupported(m_dest->path()))
            QSKIP("the file system of the download folder keeps no user extended attributes");
        StartRunner(true, Merged);
        ReachPoint(Merged);
        if (QTest::currentTestFailed())
            return;
        Kill();
        m_disk->busy = false;
        const QString first = BlockFile(0);
        const QString second = BlockFile(1);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFile::remove(second));
        QVERIFY(
            StoreFixture::Exec(m_store,
                               {QStringLiteral("update block set loaded = 0, status = 1 "
                                               "where blockno = 0"),
                                QStringLiteral("update segment set loaded = 0 where blockno = 0"),
                                QStringLiteral("delete from written")}));
        FinishWithoutFetching();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QDir(m_dest->path()).entryList(QDir::Files | QDir::Hidden), QStringList{kFile});
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
    }

    // The drive lists a SHA-1 the bytes do not have. Stopped while the
    // blocks are joined or the file is checked, the next run ends the task
    // with the check's error and takes the file away, as a check in one go
    // does: nothing of the download's name is left, nor a copy beside it.
    // A file the download did not write stays: block 0's file went, and
    // the user's own file of the download's name and size is there.
    // tagged: once renamed, the file is known as the download's own by its
    // tag alone, which a file system without user attributes cannot keep.
    // sameName: the user's file took the download's name before the merge,
    // which then went beside it; only the merge's own file goes.
    void failedCheckLeavesNoFile_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<bool>("sameName");
        QTest::newRow("kill during the merge") << int(Merging) << false << false << false;
        QTest::newRow("quit during the merge") << int(Merging) << true << false << false;
        QTest::newRow("kill during the merge and the hash")
            << int(Overlap) << false << false << false;
        QTest::newRow("quit during the merge and the hash")
            << int(Overlap) << true << false << false;
        QTest::newRow("same name taken, kill during the merge and the hash")
            << int(Overlap) << false << false << true;
        QTest::newRow("same name taken, quit during the merge and the hash")
            << int(Overlap) << true << false << true;
        QTest::newRow("kill after the merge's rename") << int(Merged) << false << true << false;
        QTest::newRow("quit after the merge's rename") << int(Merged) << true << true << false;
        QTest::newRow("kill during the check") << int(Checking) << false << true << false;
        QTest::newRow("quit during the check") << int(Checking) << true << true << false;
        QTest::newRow("block 0's file gone, the user's file in its place")
            << int(HoldBlock0) << false << false << false;
    }

    void failedCheckLeavesNoFile()
    {
        QFETCH(int, point);
        QFETCH(bool, quit);
        QFETCH(bool, tagged);
        QFETCH(bool, sameName);
        if (tagged && UserAttributes::Unsupported(m_dest->path()))
            QSKIP("the file system of the download folder keeps no user extended attributes");
        m_plantSameName = sameName;
        m_listedSha1 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
        const bool userFile = point == HoldBlock0;
        if (userFile) {
            StartWithFirstBlockWhole();
        } else {
            StartRunner(true, Point(point));
            ReachPoint(Point(point));
        }
        if (QTest::currentTestFailed())
            return;
        StopRunner(quit);
        m_disk->busy = false;
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        const QByteArray mine(int(m_source.size), 'u');
        if (userFile) {
            const QString first = BlockFile(0);
            QVERIFY(!first.isEmpty());
            QVERIFY(QFile::remove(first));
            QFile file(Target());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(mine), qint64(mine.size()));
        }

        StartRunner(false);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        CheckStoppedWithError(m_runner.Lines(), TRANSFER_ERROR_INTEGRITY);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QDir(m_dest->path()).entryList(QDir::Files | QDir::Hidden),
                 userFile || sameName ? QStringList{kFile} : QStringList());
        if (userFile) {
            QFile file(Target());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == mine);
        }
        if (sameName) {
            QFile file(Target());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), m_userBytes);
        }
    }

    // A folder download whose walk hangs at its first listing, until the
    // service's faults are cleared.
    void StartHangingWalk(const QString &folder)
    {
        const qint64 top = m_api->AddFolder(folder);
        m_api->AddDiskFile(kFile,
                           m_served.path() + QLatin1Char('/') + kFile,
                           top,
                           {{QStringLiteral("sha1"), m_source.sha1}});
        m_api->Service().SetFault(QStringLiteral("GET"),
                                  QString::fromLatin1(ServiceHosts::kApi),
                                  "/pc/ufile/downfolders",
                                  FakeFault::Hanging());
        const QStringList args = BaseArgs(m_dest->path()).Folder(top, folder);
        m_store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!m_store.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(WalkAsked(), kStepWaitMs);
    }

    bool WalkAsked() const
    {
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.path.contains("/pc/ufile/downfolders"))
                return true;
        }
        return false;
    }

    // Task and block rows left in the store.
    int StoredRows() const
    {
        int rows = 0;
        for (const char *table : {"file", "element", "block", "segment"})
            rows += StoreFixture::Count(m_store, QString::fromLatin1(table));
        return rows;
    }

    // Corners that once left a download's block files in the folder for
    // good: afterwards it holds the user's files and at most the finished one.
    void blockFilesNeverStay_data()
    {
        QTest::addColumn<bool>("removed");
        // The name just fits the folder; the one beside a same-name file
        // would not without being cut.
        QTest::newRow("same name appears where the path just fits") << false;
        QTest::newRow("deleted while running, local files kept") << true;
    }

    void blockFilesNeverStay()
    {
        QFETCH(bool, removed);
        const QString longName = QString(190, QLatin1Char('n')) + QStringLiteral(".bin");
        const QString dest = removed ? m_dest->path() : DeepFolder(4096 - 1 - longName.size() - 1);
        QVERIFY(!dest.isEmpty());
        const QString name = removed ? kFile : longName;
        const qint64 file = m_api->AddDiskFile(name,
                                               m_served.path() + QLatin1Char('/') + kFile,
                                               0,
                                               {{QStringLiteral("sha1"), m_source.sha1}});
        RunnerArgs args = BaseArgs(dest);
        args.File(file, m_source.size, m_source.sha1, name);
        if (removed) {
            m_api->Service().SetFault(QStringLiteral("GET"),
                                      QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                      "/file/*",
                                      FakeFault::HoldAfter(kHoldAfter).Times(1));
        } else {
            args << QStringLiteral("--hold-renamed");
        }
        m_store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!m_store.isEmpty());
        const QString user = dest + QLatin1Char('/') + name;
        if (removed) {
            QTRY_VERIFY_WITH_TIMEOUT(m_api->Service().HeldCount() >= 1, kStepWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!BlockFiles(dest).isEmpty(), kStepWaitMs);
            m_runner.Write("remove\n");
        } else {
            QVERIFY(!WaitForLine([](const QString &line) {
                         return line.startsWith(QLatin1String("renamed "));
                     }).isEmpty());
            QFile mine(user);
            QVERIFY(mine.open(QIODevice::WriteOnly));
            QCOMPARE(mine.write(m_userBytes), qint64(m_userBytes.size()));
            m_runner.Write("\n\n");
        }
        QVERIFY(m_runner.Finish(kRunWaitMs));
        m_api->Service().ReleaseHolds();
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(BlockFiles(dest), QStringList());
        const QStringList left = QDir(dest).entryList(QDir::Files, QDir::Name);
        if (removed) {
            QCOMPARE(left, QStringList());
            return;
        }
        // The user's file as it was, and the download beside it.
        QCOMPARE(left.size(), 2);
        QVERIFY(left.contains(longName));
        QFile mine(user);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), m_userBytes);
        const QString other = left.at(left.indexOf(longName) == 0 ? 1 : 0);
        QCOMPARE(FakeDriveHelpers::FileSha1(dest + QLatin1Char('/') + other), m_source.sha1);
    }

    // A removal the user confirmed while the task's manager was still in a
    // step, then the exit (which does not wait for that step) or a kill:
    // the next start completes it. Each step is held until the process ends.
    void removalOutlivesExit_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("deleteLocal");
        // Whether the download's own file is there when the removal comes.
        QTest::addColumn<bool>("local");
        QTest::newRow("walk, quit") << int(Walking) << false << false << false;
        QTest::newRow("blocks, quit") << int(Renamed) << false << false << false;
        QTest::newRow("blocks, quit, local files too") << int(Renamed) << false << true << false;
        QTest::newRow("merge, quit") << int(Merging) << false << false << false;
        QTest::newRow("merged, quit") << int(Merged) << false << false << true;
        QTest::newRow("merged, quit, local files too") << int(Merged) << false << true << true;
        QTest::newRow("check, quit") << int(Checking) << false << false << true;
        QTest::newRow("check, quit, local files too") << int(Checking) << false << true << true;
        QTest::newRow("walk, kill -9") << int(Walking) << true << false << false;
        QTest::newRow("blocks, kill -9") << int(Renamed) << true << false << false;
        QTest::newRow("check, kill -9") << int(Checking) << true << false << true;
        QTest::newRow("check, kill -9, local files too") << int(Checking) << true << true << true;
    }

    void removalOutlivesExit()
    {
        QFETCH(int, point);
        QFETCH(bool, kill);
        QFETCH(bool, deleteLocal);
        QFETCH(bool, local);
        const QString folder = QStringLiteral("相册");
        if (point == Walking) {
            StartHangingWalk(folder);
        } else {
            StartRunner(true, Point(point));
            ReachPoint(Point(point));
        }
        if (QTest::currentTestFailed())
            return;
        const QString item = point == Walking ? m_dest->filePath(folder) : Target();
        QCOMPARE(QFileInfo::exists(item), local);
        m_runner.Write(deleteLocal ? "remove local\n" : "remove\n");
        // Said once the page's removal call returned; a miss tells a call
        // that blocked (the runner still running) from a runner that ended.
        const QString removing
            = WaitForLine([](const QString &line) { return line == QLatin1String("removing"); });
        QVERIFY2(!removing.isEmpty(), qPrintable(m_runner.Describe()));
        if (kill) {
            Kill();
        } else {
            m_runner.Write("exit\n");
            QVERIFY(m_runner.Finish(kStepWaitMs));
            QVERIFY2(m_runner.Lines().contains(QStringLiteral("quit")),
                     qPrintable(m_runner.Lines().join('\n')));
        }
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        m_disk->busy = false;

        StartRunner(false);
        QVERIFY(m_runner.Finish(kRunWaitMs));
        const QStringList lines = m_runner.Lines();
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^task "))), QStringList());
        QCOMPARE(StoredRows(), 0);
        QCOMPARE(BlockFiles(m_dest->path()), QStringList());
        QCOMPARE(QFileInfo::exists(item), local && !deleteLocal);
    }
};

VYN_TEST_MAIN(TestDownloadKill)
#include "tst_downloadkill.moc"
