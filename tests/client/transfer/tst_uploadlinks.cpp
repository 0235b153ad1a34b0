#include "client/records/TransferCodes.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/StoreFixture.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/transferrunner/RunnerArgs.h"
#include "testing/transferrunner/RunnerProcess.h"
#include "testing/transferrunner/RunnerSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
using RunnerSuite::kStepWaitMs;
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

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<QTemporaryDir> m_outside;
    RunnerProcess m_runner;

    QString Local(const QString &name) const { return m_local->path() + QLatin1Char('/') + name; }
    QString Outside(const QString &name) const
    {
        return m_outside->path() + QLatin1Char('/') + name;
    }

    // Every file the drive holds, by name, with its bytes.
    QMap<QString, QByteArray> DriveFiles()
    {
        return m_api->Service().Edit([](FakeState &state) {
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

    // The element rows of the upload store: "<error> <message>".
    QStringList ElementFailures(const QString &store)
    {
        QStringList failures;
        for (const QStringList &row : StoreFixture::ReadOnlyRows(
                 store, QStringLiteral("select error, message from element where type = 1")))
            failures << row.join(QLatin1Char(' '));
        return failures;
    }

private slots:
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        m_home = std::make_unique<QTemporaryDir>();
        m_local = std::make_unique<QTemporaryDir>();
        m_outside = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_local->isValid() && m_outside->isValid());
        QVERIFY(QDir().mkpath(Local("up/sub")));
        QVERIFY(TestFiles::Write(Local("up/sub/secret.txt"), kPicked));
        QVERIFY(TestFiles::Write(Local("up/top.txt"), kPicked));
        QVERIFY(QDir().mkpath(Outside("folder")));
        QVERIFY(TestFiles::Write(Outside("folder/secret.txt"), kOutside));
        QVERIFY(TestFiles::Write(Outside("secret.txt"), kOutside));
    }

    void cleanup()
    {
        m_runner.SetStarter(nullptr);
        m_runner.Stop();
        m_api.reset();
    }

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
            if (!OrdinaryUser::Available())
                QSKIP("Only root can run the runner as an ordinary user.");
            if (OrdinaryUser::TempPath() != QDir::tempPath())
                QSKIP("The temporary folder is out of the ordinary user's reach.");
            for (const QTemporaryDir *dir : {m_home.get(), m_local.get(), m_outside.get()})
                QVERIFY(OrdinaryUser::Give(dir->path()));
            m_runner.SetStarter(OrdinaryUser::Start);
        }
        RunnerArgs args(*m_api, m_local->path());
        args.CycleMs(200) << QStringLiteral("--retry-pause-divisor") << QStringLiteral("20");
        args.Upload(Local("up"));
        args << QStringLiteral("--hold-walked");
        const QString store = m_runner.Start(args, m_home->path(), kStepWaitMs);
        QVERIFY(!store.isEmpty());
        QVERIFY(
            !m_runner.WaitForLine([](const QString &line) { return line == "walked"; }, kStepWaitMs)
                 .isEmpty());
        if (swap == "folder") {
            QVERIFY(QDir().rename(Local("up/sub"), Local("up/sub.aside")));
            QVERIFY(QFile::link(Outside("folder"), Local("up/sub")));
        } else if (swap == "link") {
            QVERIFY(QFile::rename(Local("up/sub/secret.txt"), Local("up/sub/aside.txt")));
            QVERIFY(QFile::link(Outside("secret.txt"), Local("up/sub/secret.txt")));
        } else if (swap == "moved") {
            QVERIFY(QFile::rename(Local("up/sub/secret.txt"), Local("up/aside.txt")));
            QVERIFY(QFile::rename(Outside("secret.txt"), Local("up/sub/secret.txt")));
        }
        m_runner.Write("\n");
        QVERIFY(m_runner.Finish(kRunWaitMs));
        const QMap<QString, QByteArray> drive = DriveFiles();
        for (auto it = drive.cbegin(); it != drive.cend(); ++it)
            QVERIFY2(it.value() != kOutside, qPrintable(it.key()));
        QCOMPARE(drive.value(QStringLiteral("top.txt")), kPicked);
        if (swap.isEmpty()) {
            VYN_VERIFY_RUNNER_SAID(m_runner, "done 1");
            QCOMPARE(drive.value(QStringLiteral("secret.txt")), kPicked);
            return;
        }
        VYN_VERIFY_RUNNER_SAID(m_runner, "done 0");
        const QString upload = QFileInfo(store).path() + QStringLiteral("/upload.db");
        const QStringList failures = ElementFailures(upload);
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
