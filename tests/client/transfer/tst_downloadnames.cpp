#include "DownloadKillSuite.h"
#include "testing/support/TestMain.h"

using namespace DownloadKill;

// Where a download lands on the disk: names the disk cannot take as they
// are, paths past the system's limit, a file of the download's name that
// the user puts there meanwhile; no block file is left behind for good.
class TestDownloadNames : public Suite
{
    Q_OBJECT

private slots:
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
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QCOMPARE(QDir(m_rig.Dest()).entryList(QDir::Files), QStringList{localName});
        QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(localName)), m_source.sha1);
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
            parent = m_rig.Api().AddFolder(folder, parent);
            top = top == 0 ? parent : top;
        }
        const qint64 file = m_rig.Api().AddDiskFile(fileName,
                                                    m_served.path() + QLatin1Char('/') + kFile,
                                                    parent,
                                                    {{QStringLiteral("sha1"), m_source.sha1}});
        RunnerArgs args = m_rig.Args(dest);
        if (folders.isEmpty())
            args.File(file, m_source.size, m_source.sha1, fileName);
        else
            args.Folder(top, folders.first());
        QVERIFY(m_rig.Start(args));
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        CheckStoppedWithError(m_rig.Runner().Lines(), TRANSFER_ERROR_CREATE_FOLDER);
        const QStringList refused{QStringLiteral("%1 路径过长").arg(TRANSFER_ERROR_CREATE_FOLDER)};
        QCOMPARE(m_rig.ElementFailures(), fileRefused ? refused : QStringList());
        QDirIterator files(m_rig.Dest(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        QCOMPARE(BlockRequests(), 0);
    }

    // A file of the download's name that the user puts there while the
    // blocks run stays untouched; the task record names the file the
    // download went to, which open, show and remove-with-the-file act on.
    void sameNameFileAppearingMidDownload()
    {
        StartRunner(true, Renamed);
        QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
        PlantUserFile();
        m_rig.Runner().Write("\n\n");
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
        QFile mine(Target());
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), m_userBytes);

        bool opened = false;
        const QList<QStringList> tasks
            = m_rig.ReadStore(QStringLiteral("select localname from file"), &opened);
        QVERIFY(opened);
        QVERIFY(!tasks.isEmpty());
        const QString taskName = tasks.first().first();
        const QString elementName
            = m_rig.ReadStore(QStringLiteral("select localname from element")).value(0).value(0);
        QVERIFY2(taskName != kFile, qPrintable(taskName));
        if (!elementName.isEmpty())
            QCOMPARE(taskName, elementName);
        QCOMPARE(FakeDriveHelpers::FileSha1(m_rig.Dest(taskName)), m_source.sha1);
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
        const QString dest = removed ? m_rig.Dest() : DeepFolder(4096 - 1 - longName.size() - 1);
        QVERIFY(!dest.isEmpty());
        const QString name = removed ? kFile : longName;
        const qint64 file = m_rig.Api().AddDiskFile(name,
                                                    m_served.path() + QLatin1Char('/') + kFile,
                                                    0,
                                                    {{QStringLiteral("sha1"), m_source.sha1}});
        RunnerArgs args = m_rig.Args(dest);
        args.File(file, m_source.size, m_source.sha1, name);
        if (removed) {
            m_rig.Service().SetFault(QStringLiteral("GET"),
                                     QString::fromLatin1(DriveRoutes::kDownloadLabel),
                                     "/file/*",
                                     FakeFault::HoldAfter(kHoldAfter).Times(1));
        } else {
            args << QStringLiteral("--hold-renamed");
        }
        QVERIFY(m_rig.Start(args));
        const QString user = dest + QLatin1Char('/') + name;
        if (removed) {
            QTRY_VERIFY_WITH_TIMEOUT(m_rig.Service().HeldCount() >= 1, kStepWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!BlockFiles(dest).isEmpty(), kStepWaitMs);
            m_rig.Runner().Write("remove\n");
        } else {
            QVERIFY(!m_rig.WaitFor(QStringLiteral("renamed ")).isEmpty());
            QFile mine(user);
            QVERIFY(mine.open(QIODevice::WriteOnly));
            QCOMPARE(mine.write(m_userBytes), qint64(m_userBytes.size()));
            m_rig.Runner().Write("\n\n");
        }
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        m_rig.Service().ReleaseHolds();
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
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
};

VYN_TEST_MAIN(TestDownloadNames)
#include "tst_downloadnames.moc"
