#include "DownloadKillSuite.h"
#include "testing/support/TestMain.h"

using namespace DownloadKill;

// The join of a two-block download and the check behind it, across kills
// and quits at each of their steps: the next start ends the file from the
// bytes on disk, another program's change is seen, and a failed check
// leaves nothing of the download's own behind.
class TestDownloadMerge : public Suite
{
    Q_OBJECT

private slots:
    // The check of a file of two blocks reads the merged file while the
    // merge still writes it, never ahead of it, and the file ends verified.
    void hashRunsBehindTheMerge()
    {
        StartRunner(true);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QStringList lines = m_rig.Runner().Lines();
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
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
        const QString logs = m_rig.Home() + QStringLiteral("/logs");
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
            QVERIFY(!m_rig.WaitFor(QStringLiteral("finished ")).isEmpty());
            QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
            // No lease is left to hold up the other program.
            QCOMPARE(Poke({QStringLiteral("--nonblock"), QStringLiteral("write"), Target(), at}),
                     0);
            m_rig.Runner().Write("quit\n");
        } else {
            m_rig.Runner().Write("\n");
        }
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        m_disk->busy = false;
        const QStringList lines = m_rig.Runner().Lines();
        if (change == "after") {
            QVERIFY2(lines.contains(QStringLiteral("quit")), qPrintable(lines.join('\n')));
            QCOMPARE(StoreFixture::Rows(m_rig.Store(), QStringLiteral("select status from file")),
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
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
        // Unchanged, the check took the digest read behind the merge.
        QVERIFY2(ReadLog(logs).contains(QStringLiteral("hash read behind the merge")),
                 qPrintable(ReadLog(logs)));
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
            QCOMPARE(QDir(m_rig.Dest()).entryList(QDir::Files), QStringList{kFile});
            return;
        }
        const QString renamed = QStringLiteral("big_%1.bin").arg(m_rig.Api().PickCode(m_fileId));
        QCOMPARE(QDir(m_rig.Dest()).entryList(QDir::Files, QDir::Name),
                 (QStringList{kFile, renamed}));
        QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(renamed)), m_source.sha1);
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
        if (UserAttributes::Unsupported(m_rig.Dest()))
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
            StoreFixture::Exec(m_rig.Store(),
                               {QStringLiteral("update block set loaded = 0, status = 1 "
                                               "where blockno = 0"),
                                QStringLiteral("update segment set loaded = 0 where blockno = 0"),
                                QStringLiteral("delete from written")}));
        FinishWithoutFetching();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QDir(m_rig.Dest()).entryList(QDir::Files | QDir::Hidden), QStringList{kFile});
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
    }

    // The merged file cannot grow past what the runner may write: the merge
    // meets EFBIG, a refusal for room as a full disk's ENOSPC is, at every
    // try. (A small file system filled up ends the same merge at its retry,
    // whose own look at the free space then fails the element for space.)
    // The element keeps the merge's code, 0x80, and its row says why.
    void mergeShortOfRoomSaysSo()
    {
        // Above each block's file, below the joined file; the runner ignores
        // the signal the cap sends, as a shell left it.
        const qint64 capBlocks = (kSegment + kSegment / 2) / 512;
        m_rig.Runner().SetStarter([capBlocks](QProcess &process,
                                              const QString &program,
                                              const QStringList &arguments) {
            process.start(
                QStringLiteral("/bin/sh"),
                QStringList{
                    QStringLiteral("-c"),
                    QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(capBlocks),
                    program}
                    + arguments);
        });
        StartRunner(true);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        CheckStoppedWithError(m_rig.Runner().Lines(), TRANSFER_ERROR_MERGE);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_rig.ElementFailures(),
                 QStringList{QStringLiteral("%1 磁盘空间不足").arg(TRANSFER_ERROR_MERGE)});
        QVERIFY(!QFileInfo::exists(Target()));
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
        if (tagged && UserAttributes::Unsupported(m_rig.Dest()))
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
        m_rig.ClearFaults();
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
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        CheckStoppedWithError(m_rig.Runner().Lines(), TRANSFER_ERROR_INTEGRITY);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QDir(m_rig.Dest()).entryList(QDir::Files | QDir::Hidden),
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
};

VYN_TEST_MAIN(TestDownloadMerge)
#include "tst_downloadmerge.moc"
