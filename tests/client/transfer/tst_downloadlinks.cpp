#include "DownloadKillSuite.h"
#include "testing/support/TestMain.h"

using namespace DownloadKill;

// Links put below the destination while a download stands, as a hostile
// program sharing the folder would: at a block file's name before a resume,
// or at a folder the walk made, right after it made it. Nothing outside the
// destination is ever written, cut, renamed or removed; the download fails
// visibly instead of ending finished. As root, and as the ordinary user.
class TestDownloadLinks : public Suite
{
    Q_OBJECT

    // Larger than any block: a cut to a block's loaded size would show.
    const QByteArray m_outsideBytes = QByteArray(int(12 * kMiB), 'o');

    QStringList OutsideEntries(const QString &folder = QString()) const
    {
        return QDir(m_rig.Outside() + folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    void MakeOutside()
    {
        QVERIFY(QDir().mkdir(m_rig.Outside("folder")));
        QVERIFY(TestFiles::Write(m_rig.Outside("file"), m_outsideBytes));
        QVERIFY(TestFiles::Write(m_rig.Outside("folder/kept"), m_outsideBytes));
        if (m_ordinary)
            QVERIFY(OrdinaryUser::Give(m_rig.Outside()));
    }

    // The outside world as it was made, untouched.
    void CheckOutsideUntouched()
    {
        QCOMPARE(OutsideEntries(), (QStringList{"file", "folder"}));
        QCOMPARE(OutsideEntries("/folder"), QStringList{"kept"});
        QCOMPARE(TestFiles::Read(m_rig.Outside("file")), m_outsideBytes);
        QCOMPARE(TestFiles::Read(m_rig.Outside("folder/kept")), m_outsideBytes);
    }

    // Swaps what stands at path for a link to target, the thing moved aside.
    static void SwapForLink(const QString &path, const QString &target)
    {
        QVERIFY(QFile::rename(path, path + QStringLiteral(".aside")));
        QVERIFY(QFile::link(target, path));
    }

    void UseUser(bool ordinary)
    {
        if (ordinary)
            UseOrdinaryUser();
        MakeOutside();
    }

    // The element rows' errors, and whether a message names the file.
    bool ElementFailedNaming(int error, const QString &name)
    {
        for (const QString &failure : m_rig.ElementFailures()) {
            if (failure.section(QLatin1Char(' '), 0, 0).toInt() == error && failure.contains(name))
                return true;
        }
        return false;
    }

private slots:
    // A stopped download's block file replaced by a link to an outside file
    // of another size: the resume neither cuts, writes nor renames through
    // it; the element fails with the open error naming the file.
    void aLinkAtABlockFileIsNeverFollowed_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("ordinary");
        for (const bool ordinary : {false, true}) {
            const char *who = ordinary ? ", as the ordinary user" : "";
            QTest::addRow("at the partial block file%s", who) << false << ordinary;
            QTest::addRow("at the whole block file%s", who) << true << ordinary;
        }
    }

    void aLinkAtABlockFileIsNeverFollowed()
    {
        QFETCH(bool, whole);
        QFETCH(bool, ordinary);
        UseUser(ordinary);
        if (whole) {
            StartWithFirstBlockWhole();
            Kill();
            m_rig.ClearFaults();
        } else {
            KillInsideBlock0();
        }
        const QString block0 = BlockFile(0);
        QVERIFY(!block0.isEmpty());
        const QString name = whole ? block0 : Partial(block0);
        QVERIFY2(QFileInfo(name).isFile(), qPrintable(name));
        SwapForLink(name, m_rig.Outside("file"));

        StartRunner(false);
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 0");
        CheckOutsideUntouched();
        QCOMPARE(QFileInfo(name).symLinkTarget(), m_rig.Outside("file"));
        QVERIFY(!QFileInfo(Target()).isSymLink());
        QVERIFY2(ElementFailedNaming(TRANSFER_ERROR_FILE_OPEN, QFileInfo(name).fileName()),
                 qPrintable(m_rig.ElementFailures().join('\n')));
    }

    // A folder the walk made, or one below it, swapped for a link to an
    // outside folder right after it was made: nothing is made or written
    // through the link, the task does not end finished, and a removal with
    // the local files afterwards leaves the outside folder as it was.
    void aFolderSwappedForALinkIsNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<bool>("ordinary");
        for (const bool ordinary : {false, true}) {
            const char *who = ordinary ? ", as the ordinary user" : "";
            QTest::addRow("the task's folder%s", who) << "top" << ordinary;
            QTest::addRow("its subfolder%s", who) << "top/sub" << ordinary;
            QTest::addRow("nothing (control)%s", who) << "" << ordinary;
        }
    }

    void aFolderSwappedForALinkIsNeverWrittenThrough()
    {
        QFETCH(QString, swapped);
        QFETCH(bool, ordinary);
        UseUser(ordinary);
        const QString served = m_served.path() + QLatin1Char('/') + kFile;
        const qint64 top = m_rig.Api().AddFolder(QStringLiteral("top"));
        const qint64 sub = m_rig.Api().AddFolder(QStringLiteral("sub"), top);
        const QVariantMap sha1{{QStringLiteral("sha1"), m_source.sha1}};
        m_rig.Api().AddDiskFile(QStringLiteral("a.bin"), served, top, sha1);
        m_rig.Api().AddDiskFile(QStringLiteral("b.bin"), served, sub, sha1);
        RunnerArgs args = m_rig.Args(m_rig.Dest());
        args.Folder(top, QStringLiteral("top"));
        args << QStringLiteral("--hold-folder-made");
        QVERIFY(m_rig.Start(args));
        for (const QString &folder : {QStringLiteral("top"), QStringLiteral("top/sub")}) {
            const QString made = m_rig.Dest(folder);
            const QString said = m_rig.WaitForLine(
                [&](const QString &line) { return line.startsWith(QLatin1String("made ")); });
            QVERIFY2(QDir::cleanPath(said.mid(5)) == made, qPrintable(said));
            if (folder == swapped)
                SwapForLink(made, m_rig.Outside("folder"));
            m_rig.Runner().Write("\n");
            if (folder == swapped)
                break;
        }
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const bool control = swapped.isEmpty();
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), control ? "done 1" : "done 0");
        CheckOutsideUntouched();
        if (control) {
            QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest("top/sub/b.bin")), m_source.sha1);
            return;
        }
        QVERIFY2(ElementFailedNaming(TRANSFER_ERROR_CREATE_FOLDER, m_rig.Dest(swapped)),
                 qPrintable(m_rig.ElementFailures().join('\n')));

        // Removed with its local files: the link goes or stays, never what it names.
        RunnerArgs again = m_rig.Args(m_rig.Dest());
        again << QStringLiteral("--stay");
        QVERIFY(m_rig.Start(again));
        m_rig.Runner().Write("remove local\n");
        QVERIFY(
            !m_rig.WaitForLine([](const QString &line) { return line == "removing"; }).isEmpty());
        QVERIFY(!m_rig.WaitForLine([](const QString &line) { return line == "idle"; }).isEmpty());
        m_rig.Runner().Write("quit\n");
        QVERIFY(m_rig.Runner().Finish(kStepWaitMs));
        CheckOutsideUntouched();
    }

    // A link the user made at the destination itself is the destination.
    void aLinkAtTheDestinationIsFollowed()
    {
        MakeOutside();
        const QString linked = m_rig.Home() + QStringLiteral("/linked-destination");
        QVERIFY(QFile::link(m_rig.Dest(), linked));
        RunnerArgs args = m_rig.Args(linked);
        args << QStringLiteral("--system-root") << m_system->Root();
        args.File(m_fileId, m_source.size, m_source.sha1, kFile);
        QVERIFY(m_rig.Start(args));
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(FakeDriveHelpers::FileSha1(Target()), m_source.sha1);
        QVERIFY(!QFileInfo(Target()).isSymLink());
    }
};

VYN_TEST_MAIN(TestDownloadLinks)
#include "tst_downloadlinks.moc"
