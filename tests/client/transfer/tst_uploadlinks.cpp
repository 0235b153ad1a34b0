#include "client/records/TransferCodes.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/RunnerRig.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
constexpr int kRunWaitMs = 240000;
const QByteArray kPicked = QByteArrayLiteral("the bytes the user picked to upload");
const QByteArray kOutside = QByteArrayLiteral("bytes of a file outside the picked folder");
} // namespace

// A folder upload whose listed file, or a folder on its way, is swapped
// after the walk listed it (the runner holds right after the walk): a link
// to an outside folder or file, or another file moved in under the name.
// The drive never holds a byte the user did not pick; the element fails
// with the open error, naming the file. As root and as the ordinary user.
class TestUploadLinks : public QObject
{
    Q_OBJECT

    // The picked folder lies in the runner's destination folder; links go outside it.
    RunnerRig m_rig;

    // Every file the drive holds, by name, with its bytes.
    QMap<QString, QByteArray> DriveFiles()
    {
        return m_rig.Service().Edit([](FakeState &state) {
            QMap<QString, QByteArray> files;
            for (const FakeEntry *entry : state.Descendants(FakeApi::kUserId, 0)) {
                if (!entry->folder)
                    files.insert(entry->name,
                                 entry->sourceFile.isEmpty() ? entry->content
                                                             : TestFiles::Read(entry->sourceFile));
            }
            return files;
        });
    }

private slots:
    void init()
    {
        QVERIFY(m_rig.Open(RunnerRig::Upload));
        QVERIFY(QDir().mkpath(m_rig.Dest("up/sub")));
        QVERIFY(TestFiles::Write(m_rig.Dest("up/sub/secret.txt"), kPicked));
        QVERIFY(TestFiles::Write(m_rig.Dest("up/top.txt"), kPicked));
        QVERIFY(QDir().mkpath(m_rig.Outside("folder")));
        QVERIFY(TestFiles::Write(m_rig.Outside("folder/secret.txt"), kOutside));
        QVERIFY(TestFiles::Write(m_rig.Outside("secret.txt"), kOutside));
    }

    void cleanup() { m_rig.Close(); }

    void swappedAfterTheWalkIsNeverSent_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<bool>("ordinary");
        for (const bool ordinary : {false, true}) {
            const char *who = ordinary ? ", as the ordinary user" : "";
            QTest::addRow("its folder, a link to an outside folder%s", who) << "folder" << ordinary;
            QTest::addRow("the file, a link to an outside file%s", who) << "link" << ordinary;
            QTest::addRow("the file, another file moved in%s", who) << "moved" << ordinary;
            QTest::addRow("nothing (control)%s", who) << "" << ordinary;
        }
    }

    void swappedAfterTheWalkIsNeverSent()
    {
        QFETCH(QString, swap);
        QFETCH(bool, ordinary);
        if (ordinary) {
            if (const char *why = RunnerRig::WhyNoOrdinaryUser())
                QSKIP(why);
            QVERIFY(m_rig.RunAsOrdinaryUser({m_rig.Outside()}));
        }
        RunnerArgs args = m_rig.Args(m_rig.Dest());
        args.Upload(m_rig.Dest("up"));
        args << QStringLiteral("--hold-walked");
        QVERIFY(m_rig.Start(args));
        QVERIFY(!m_rig.WaitForLine([](const QString &line) { return line == "walked"; }).isEmpty());
        if (swap == "folder") {
            QVERIFY(QDir().rename(m_rig.Dest("up/sub"), m_rig.Dest("up/sub.aside")));
            QVERIFY(QFile::link(m_rig.Outside("folder"), m_rig.Dest("up/sub")));
        } else if (swap == "link") {
            QVERIFY(QFile::rename(m_rig.Dest("up/sub/secret.txt"), m_rig.Dest("up/sub/aside.txt")));
            QVERIFY(QFile::link(m_rig.Outside("secret.txt"), m_rig.Dest("up/sub/secret.txt")));
        } else if (swap == "moved") {
            QVERIFY(QFile::rename(m_rig.Dest("up/sub/secret.txt"), m_rig.Dest("up/aside.txt")));
            QVERIFY(QFile::rename(m_rig.Outside("secret.txt"), m_rig.Dest("up/sub/secret.txt")));
        }
        m_rig.Runner().Write("\n");
        QVERIFY(m_rig.Runner().Finish(kRunWaitMs));
        const QMap<QString, QByteArray> drive = DriveFiles();
        for (auto it = drive.cbegin(); it != drive.cend(); ++it)
            QVERIFY2(it.value() != kOutside, qPrintable(it.key()));
        QCOMPARE(drive.value(QStringLiteral("top.txt")), kPicked);
        if (swap.isEmpty()) {
            VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 1");
            QCOMPARE(drive.value(QStringLiteral("secret.txt")), kPicked);
            return;
        }
        VYN_VERIFY_RUNNER_SAID(m_rig.Runner(), "done 0");
        const QStringList failures = m_rig.ElementFailures();
        bool named = false;
        for (const QString &failure : failures) {
            named = named
                    || (failure.section(QLatin1Char(' '), 0, 0).toInt() == TRANSFER_ERROR_FILE_OPEN
                        && failure.contains(QStringLiteral("secret.txt")));
        }
        QVERIFY2(named, qPrintable(failures.join('\n')));
    }
};

VYN_TEST_MAIN(TestUploadLinks)
#include "tst_uploadlinks.moc"
