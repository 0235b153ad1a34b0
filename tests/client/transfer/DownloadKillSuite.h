#pragma once

#include "BusyDisk.h"
#include "DownloadSource.h"
#include "client/records/TransferCodes.h"
#include "common/ServiceHosts.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/RunnerRig.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/SystemFilesFixture.h"
#include "testing/support/TestFiles.h"
#include "testing/support/UserAttributes.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace DownloadKill {
using namespace RunnerSuite;
// A hold a few MiB into a request is inside its block's first segment.
constexpr qint64 kHoldAfter = 3 * kMiB;
constexpr int kBusyDisk = 90;

// Where a run is stopped; NoPoint: the runner holds nowhere.
// Walking: the folder walk's first listing hangs. Overlap: the merge and the
// hash that reads behind it both under way; Checking: the check once the
// merged file has its name.
enum Point { NoPoint, HoldBlock0, HoldBoth, Renamed, Merging, Overlap, Merged, Checking, Walking };

// What the download kill suites share: the headless runner, a child process,
// stopped at chosen points of a two-block download of a file served from
// disk (by SIGKILL, or by its exit's own path), on a disk the runner's
// probes can be told is busy; the store read back as a viewer of its file would.
class Suite : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir m_served;
    DownloadSource m_source;
    RunnerRig m_rig;
    std::unique_ptr<SystemFilesFixture> m_system;
    std::unique_ptr<BusyDisk> m_disk;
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

    QString Target() const { return m_rig.Dest(kFile); }

    // The runner holds where the row stops it: after the block files got
    // their names, then after the merge's rename or inside the merge or the check.
    void StartRunner(bool addTask, Point stopAt = NoPoint, const QString &name = kFile)
    {
        RunnerArgs args = m_rig.Args(m_rig.Dest());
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
        QVERIFY(m_rig.Start(args));
    }

    static int Value(const QString &line, const QString &key)
    {
        const int at = line.indexOf(key + QLatin1Char('='));
        return at < 0 ? -1 : line.mid(at + key.size() + 1).section(QLatin1Char(' '), 0, 0).toInt();
    }

    void Kill() { QVERIFY(m_rig.Runner().Kill()); }

    // Ends the held run by the exit's own path, or by SIGKILL.
    void StopRunner(bool quit)
    {
        if (!quit) {
            Kill();
            return;
        }
        m_rig.Runner().Write("quit\n");
        QVERIFY(m_rig.Runner().Finish(kStepWaitMs));
        QVERIFY2(m_rig.Runner().Lines().contains(QStringLiteral("quit")),
                 qPrintable(m_rig.Runner().Lines().join('\n')));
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
        m_rig.Service().SetFault(QStringLiteral("GET"),
                                 QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                 "/file/*",
                                 FakeFault::HoldAfter(kHoldAfter).Times(1));
        StartRunner(true, HoldBlock0);
        ReachPoint(HoldBlock0);
        // The held reply's first bytes may still be on their way: killed
        // once block 0's partial file holds some and the store names it.
        QTRY_VERIFY_WITH_TIMEOUT(!Partial(BlockFile(0)).isEmpty(), kStepWaitMs);
        Kill();
        m_rig.ClearFaults();
    }

    // The partial file of the block whose whole file is dat, when it holds bytes.
    static QString Partial(const QString &dat)
    {
        const QString partial = dat.chopped(4) + QStringLiteral(".tmp");
        return !dat.isEmpty() && QFileInfo(partial).size() > 0 ? partial : QString();
    }

    // Read-only, as a viewer of the store file would: a finished task or
    // element is only ever beside the right bytes.
    void CheckStore()
    {
        bool finished = false;
        QString name = kFile;
        bool opened = false;
        for (const QStringList &task :
             m_rig.ReadStore(QStringLiteral("select status, localname from file"), &opened)) {
            const int status = task.at(0).toInt();
            finished = finished || status == TASK_STATUS_FILE_FINISHED
                       || status == TASK_STATUS_FOLDER_FINISHED;
            name = task.at(1);
        }
        QVERIFY(opened);
        for (const QStringList &element :
             m_rig.ReadStore(QStringLiteral("select status from element")))
            finished = finished || element.at(0).toInt() == ELEMENT_STATUS_FINISHED;
        if (finished)
            QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(name)), m_source.sha1);
    }

    // Ranged requests for the file's bytes, over every run so far.
    int BlockRequests()
    {
        return m_rig.CountRequests([](const FakeRequest &request) {
            return request.method == QLatin1String("GET")
                   && request.label == QLatin1String(DriveRoutes::kDownloadLabel);
        });
    }

    // Read-only: every byte a block row counts is on disk, in its block
    // file or in the merged file under the element's stored name.
    void CheckLoadedOnDisk()
    {
        bool opened = false;
        QStringList targets;
        for (const QStringList &name :
             m_rig.ReadStore(QStringLiteral("select localname from element"), &opened))
            targets << m_rig.Dest(name.at(0));
        QVERIFY(opened);
        for (const QStringList &block :
             m_rig.ReadStore(QStringLiteral("select blockid, loaded from block"))) {
            const QString base = m_rig.Dest(block.at(0));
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
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        CheckStore();
        QCOMPARE(BlockRequests(), fetched);
    }

    void ReachPoint(Point point)
    {
        if (point == HoldBlock0 || point == HoldBoth) {
            const int held = point == HoldBlock0 ? 1 : 2;
            QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= held, kStepWaitMs);
            return;
        }
        const auto renamed = [](const QString &line) {
            return line.startsWith(QLatin1String("renamed "));
        };
        QVERIFY(!m_rig.WaitForLine(renamed).isEmpty());
        if (point == Renamed)
            return;
        QVERIFY(!m_rig.WaitForLine(renamed).isEmpty());
        if (m_plantSameName)
            PlantUserFile();
        if (m_beforeMerge)
            m_beforeMerge();
        if (point == Merged) {
            m_rig.Runner().Write("\n\n");
            QVERIFY(!m_rig.WaitFor(QStringLiteral("merged ")).isEmpty());
            return;
        }
        // Both blocks wait before telling the store: make the disk busy, so
        // that the merge and the check run with the product's own pauses.
        m_disk->busy = true;
        const QString busy = m_rig.WaitForLine([](const QString &line) {
            return line.startsWith(QLatin1String("disk ")) && line.mid(5).toInt() > kBusyDisk;
        });
        QVERIFY2(!busy.isEmpty(), qPrintable(m_rig.Runner().Lines().join(QLatin1Char('\n'))));
        m_rig.Runner().Write("\n\n");
        // The check proper comes once the merged file has its name.
        if (point == Checking) {
            QVERIFY(!m_rig.WaitFor(QStringLiteral("merged ")).isEmpty());
        }
        // The runner holds that step at this chunk until the row goes on.
        QStringList keys{QStringLiteral("merge"), QStringLiteral("hash")};
        if (point == Merging)
            keys.removeLast();
        if (point == Checking)
            keys.removeFirst();
        const QString held = m_rig.WaitForLine([&](const QString &line) {
            bool under = line.startsWith(QLatin1String("progress "));
            for (const QString &key : qAsConst(keys))
                under = under && Value(line, key) > 0 && Value(line, key) < 100;
            return under;
        });
        QVERIFY2(!held.isEmpty(), qPrintable(m_rig.Runner().Lines().join(QLatin1Char('\n'))));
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
        const QFileInfoList files = QDir(m_rig.Dest()).entryInfoList(QDir::Files);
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
        if (const char *why = RunnerRig::WhyNoOrdinaryUser())
            QSKIP(why);
        m_ordinary = true;
        QVERIFY(m_rig.RunAsOrdinaryUser({m_system->Root()}));
    }

    // A folder below the destination whose path takes bytes bytes.
    QString DeepFolder(int bytes)
    {
        QString path = m_rig.Dest();
        while (path.size() < bytes) {
            const int part = qMin(200, bytes - int(path.size()) - 1);
            path += QLatin1Char('/') + QString(qMax(1, part), QLatin1Char('d'));
        }
        return QDir().mkpath(path) ? path : QString();
    }

    // A first run of the task that holds block 1's request a few MiB in,
    // until block 0 is whole on disk and in the store.
    void StartWithFirstBlockWhole()
    {
        // Block 1's request, whichever block asks first: it begins one byte
        // after the segment (block 0 takes the odd byte).
        const QByteArray block1 = "bytes=" + QByteArray::number(kSegment + 1) + '-';
        m_rig.Service().SetFault(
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
             m_rig.ReadStore(QStringLiteral("select blockid, blockno from block"))) {
            if (block.at(1).toInt() == blockNo)
                path = m_rig.Dest(block.at(0) + ".dat");
        }
        return path;
    }

    // Block 0 whole on disk and in the store while block 1 is held: what the
    // next start finds after a quit at that moment.
    bool FirstBlockOnlyWhole()
    {
        bool first = false;
        bool second = false;
        for (const QStringList &block : m_rig.ReadStore(
                 QStringLiteral("select blockid, blockno, loaded, blocksize from block"))) {
            const qint64 size = block.at(3).toLongLong();
            const QString dat = m_rig.Dest(block.at(0) + ".dat");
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
        return m_rig.CountRequests(
            [](const FakeRequest &request) { return request.path.contains("/pc/ufile/downurl"); });
    }

    // A folder download whose walk hangs at its first listing, until the
    // service's faults are cleared.
    void StartHangingWalk(const QString &folder)
    {
        const qint64 top = m_rig.Api().AddFolder(folder);
        m_rig.Api().AddDiskFile(kFile,
                                m_served.path() + QLatin1Char('/') + kFile,
                                top,
                                {{QStringLiteral("sha1"), m_source.sha1}});
        m_rig.Service().SetFault(QStringLiteral("GET"),
                                 QString::fromLatin1(ServiceHosts::kApi),
                                 "/pc/ufile/downfolders",
                                 FakeFault::Hanging());
        QVERIFY(m_rig.Start(m_rig.Args(m_rig.Dest()).Folder(top, folder)));
        QTRY_VERIFY_WITH_TIMEOUT(WalkAsked(), kStepWaitMs);
    }

    bool WalkAsked() const
    {
        return m_rig.CountRequests([](const FakeRequest &request) {
            return request.path.contains("/pc/ufile/downfolders");
        }) > 0;
    }

    // Task and block rows left in the store.
    int StoredRows() const
    {
        int rows = 0;
        for (const char *table : {"file", "element", "block", "segment"})
            rows += StoreFixture::Count(m_rig.Store(), QString::fromLatin1(table));
        return rows;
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
        QVERIFY(m_rig.Open(RunnerRig::Download));
        m_fileId = m_rig.Api().AddDiskFile(kFile,
                                           m_served.path() + QLatin1Char('/') + kFile,
                                           0,
                                           {{QStringLiteral("sha1"), m_source.sha1}});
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
        m_rig.Close();
        m_disk.reset();
        m_system.reset();
    }
};
} // namespace DownloadKill
