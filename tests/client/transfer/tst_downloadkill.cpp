#include "DownloadKillSuite.h"
#include "testing/support/TestMain.h"

using namespace DownloadKill;

// The headless runner is killed with SIGKILL, or quits, at chosen points of a
// two-block download; the next start must end with the file's bytes, asking
// only for what is missing, and the store must never call the file finished
// before it is. A cloud file gone meanwhile, or a removal confirmed before
// the stop, ends the task as the user would expect.
class TestDownloadKill : public Suite
{
    Q_OBJECT

private slots:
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
            m_rig.Service().SetFault(QStringLiteral("GET"),
                                     QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                     "/file/*",
                                     point == HoldBlock0 ? fault.Times(1) : fault);
        }
        StartRunner(true, Point(point));
        ReachPoint(Point(point));
        Kill();
        m_rig.ClearFaults();
        m_disk->busy = false;
        CheckStore();

        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        CheckStore();
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
    }

    // Killed inside block 0: the next run asks for each block's rest only,
    // and every block file ends at its block's size.
    void resumedBlockAsksOnlyItsRest()
    {
        KillInsideBlock0();

        QMap<QString, qint64> blockSizes;
        qint64 rest = 0;
        bool opened = false;
        for (const QStringList &block : m_rig.ReadStore(
                 QStringLiteral("select blockid, loaded, blocksize from block"), &opened)) {
            const QString id = block.at(0);
            const qint64 size = block.at(2).toLongLong();
            blockSizes.insert(id, size);
            const QString dat = m_rig.Dest(id + ".dat");
            // A block file named before the store learnt of it is whole.
            if (QFileInfo(dat).size() != size)
                rest += size - block.at(1).toLongLong();
        }
        QVERIFY(opened);
        QCOMPARE(blockSizes.size(), 2);
        QVERIFY(rest > 0);
        m_rig.Service().ClearRequests();

        StartRunner(false, Renamed);
        const QString renamed = m_rig.WaitForLine(
            [](const QString &line) { return line.startsWith(QLatin1String("renamed ")); });
        QVERIFY(!renamed.isEmpty());
        const QString id = renamed.mid(8);
        QVERIFY2(blockSizes.contains(id), qPrintable(id));
        QCOMPARE(QFileInfo(m_rig.Dest(id + ".dat")).size(), blockSizes.value(id));
        m_rig.Runner().Write("\n\n");
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);

        qint64 asked = 0;
        for (const FakeRequest &request : m_rig.Service().Requests()) {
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

    // The cloud file went away between two runs: the next run ends the task
    // stopped with an error to show, instead of waiting for good.
    void goneCloudFileEndsWithAnError()
    {
        KillInsideBlock0();
        m_rig.Service().Edit([this](FakeState &state) { state.RemoveEntry(m_fileId); });

        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kStepWaitMs));
        const QStringList lines = m_rig.Runner().Lines();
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
        const qint64 top = m_rig.Api().AddFolder(folder);
        const QString sha1 = killed ? m_source.sha1 : QString(40, QLatin1Char('F'));
        const qint64 big = m_rig.Api().AddDiskFile(kFile,
                                                   m_served.path() + QLatin1Char('/') + kFile,
                                                   top,
                                                   {{QStringLiteral("sha1"), sha1}});
        m_rig.Api().AddFile(QStringLiteral("kept.txt"), "kept", top);
        const QStringList args = m_rig.Args(m_rig.Dest()).Folder(top, folder);
        if (killed) {
            m_rig.Service().SetFault(QStringLiteral("GET"),
                                     QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                     "/file/" + m_rig.Api().PickCode(big).toLatin1(),
                                     FakeFault::HoldAfter(kHoldAfter).Times(1));
        }
        QVERIFY(m_rig.Start(args));
        if (killed) {
            QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
            Kill();
            m_rig.ClearFaults();
        } else {
            QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
            CheckStoppedWithError(m_rig.Runner().Lines(), TRANSFER_ERROR_INTEGRITY);
        }
        m_rig.Service().Edit([big](FakeState &state) { state.RemoveEntry(big); });
        const QString refused = QStringLiteral("%1 2 %2 50028 文件不存在")
                                    .arg(kFile)
                                    .arg(TRANSFER_ERROR_NO_PARAMETERS);
        for (int start = 0; start < 2; ++start) {
            QVERIFY(m_rig.Start(m_rig.Args(m_rig.Dest())));
            QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
            CheckStoppedWithError(m_rig.Runner().Lines(), TRANSFER_ERROR_NO_PARAMETERS);
            QStringList elements;
            for (const QStringList &row :
                 StoreFixture::Rows(m_rig.Store(),
                                    QStringLiteral("select name, elementtype, error, errorcode, "
                                                   "message from element order by name")))
                elements << row.join(QLatin1Char(' '));
            QCOMPARE(elements, QStringList({refused, QStringLiteral("kept.txt 1 0 0 ")}));
            QFile kept(m_rig.Dest() + QStringLiteral("/R/kept.txt"));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("kept"));
        }
    }

    // The start of firstBlockWholeAtQuit's rows, which has always run as a
    // row of its own too: block 1's request held a few MiB in until block 0
    // is whole on disk and in the store.
    void StartWithFirstBlockWhole() { Suite::StartWithFirstBlockWhole(); }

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
        m_rig.Runner().Write("quit\n");
        QVERIFY(m_rig.Runner().Finish(kStepWaitMs));
        m_rig.ClearFaults();
        QVERIFY(FirstBlockOnlyWhole());
        if (gone)
            m_rig.Service().Edit([this](FakeState &state) { state.RemoveEntry(m_fileId); });
        const int asked = AddressRequests();

        StartRunner(false);
        QTRY_VERIFY_WITH_TIMEOUT(AddressRequests() > asked, kStepWaitMs);
        QVERIFY2(m_rig.Runner().Finish(kRunWaitMs), qPrintable(m_rig.Runner().Lines().join('\n')));
        const QStringList lines = m_rig.Runner().Lines();
        if (!gone) {
            VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
            QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
            return;
        }
        CheckStoppedWithError(lines);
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
        const QString item = point == Walking ? m_rig.Dest(folder) : Target();
        QCOMPARE(QFileInfo::exists(item), local);
        m_rig.Runner().Write(deleteLocal ? "remove local\n" : "remove\n");
        // Said once the page's removal call returned; a miss tells a call
        // that blocked (the runner still running) from a runner that ended.
        const QString removing = m_rig.WaitForLine(
            [](const QString &line) { return line == QLatin1String("removing"); });
        QVERIFY2(!removing.isEmpty(), qPrintable(m_rig.Runner().Describe()));
        if (kill) {
            Kill();
        } else {
            m_rig.Runner().Write("exit\n");
            QVERIFY(m_rig.Runner().Finish(kStepWaitMs));
            QVERIFY2(m_rig.Runner().Lines().contains(QStringLiteral("quit")),
                     qPrintable(m_rig.Runner().Lines().join('\n')));
        }
        m_rig.ClearFaults();
        m_disk->busy = false;

        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QStringList lines = m_rig.Runner().Lines();
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^task "))), QStringList());
        QCOMPARE(StoredRows(), 0);
        QCOMPARE(BlockFiles(m_rig.Dest()), QStringList());
        QCOMPARE(QFileInfo::exists(item), local && !deleteLocal);
    }
};

VYN_TEST_MAIN(TestDownloadKill)
#include "tst_downloadkill.moc"
