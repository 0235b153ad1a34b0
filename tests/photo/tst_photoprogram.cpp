#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/TestMain.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
// An upper limit shared by the waits; they go on as soon as their condition holds.
constexpr int kWaitMs = 30000;

// The program beside the test, offscreen.
QProcess *StartPhoto(QObject *parent)
{
    // The parent owns the process object, so it lasts beyond the test function; destroying a
    // QProcess kills a process still running.
    auto *process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // What the viewer writes to its error output appears in the test's own, while its standard
    // output stays readable here.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/VynPhoto"),
                   QStringList());
    return process;
}

// The demo service's address from its first line, "listening 127.0.0.1:PORT".
QString StartDemoService(QProcess &service, const QString &sessionFile)
{
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vyn-fakeservice"),
                  {QStringLiteral("--demo"), QStringLiteral("--session-file"), sessionFile});
    // Waits for a complete line, as the address could arrive in pieces; on a timeout the caller
    // gets an empty string.
    if (!QTest::qWaitFor([&] { return service.canReadLine(); }, kWaitMs))
        return {};
    return QString::fromLatin1(service.readLine().trimmed()).section(QLatin1Char(' '), 1);
}

bool PhotoRuns()
{
    // Asks by name and id, because in the demo the viewer is started by another process and the
    // test has no QProcess for it.
    return IsAppRunning(QStringLiteral("VynPhoto"), QString::fromLatin1(AppIds::kPhoto));
}

bool EndedWithZero(QProcess *process)
{
    // The exit code has meaning only after a normal exit, so a crash is ruled out first.
    return process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit
           && process->exitCode() == 0;
}
} // namespace

// VynPhoto as a process: one instance, how it ends, and the demo.
class TestPhotoProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartAndExit()
    {
        // Held until the end of the test, so that a missing main client cannot be why either
        // viewer ends.
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *photo = StartPhoto(this);
        QVERIFY(photo->waitForStarted());
        FakeMain main(CompanionProgram::Photo);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);

        QProcess *second = StartPhoto(this);
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(second), kWaitMs);
        // The second start must give way without taking the first one down.
        QCOMPARE(photo->state(), QProcess::Running);

        // The first still serves its channel: a list is answered, "EXIT" ends it.
        PhotoListInfo header;
        header.userId = QStringLiteral("10001");
        header.cookie = QStringLiteral("UID=10001;");
        header.folderId = QStringLiteral("f1");
        header.firstChunk = 1;
        const PhotoFileInfo picture{QStringLiteral("p0"), QStringLiteral("一.jpg"), {}, {}, 10};
        header.first = picture;
        main.SendPhotoList(header, {picture});
        QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
        QCOMPARE(main.Replies().first().command, int(CMD_READ_COMPLETED));

        // Names the same user as the list sent before.
        main.SendExit(QStringLiteral("10001"));
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(photo), kWaitMs);
    }

    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *photo = StartPhoto(this);
        FakeMain main(CompanionProgram::Photo);
        main.Connect();
        // Connecting first proves that the viewer is up. The fake client stays connected after the
        // lock is released, so the loss of the lock alone has to end the viewer.
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        lock.Release();
        // The watchdog looks every 3 s; a busy machine only takes longer.
        QTRY_VERIFY_WITH_TIMEOUT(EndedWithZero(photo), kWaitMs);
    }

    // The stand-in main client lists the demo drive's pictures, starts the
    // viewer and sends the list; the viewer fetches the opened picture.
    void demoShowsThePhotoFolder()
    {
        QTemporaryDir folder;
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        const QString address = StartDemoService(service, sessionFile);
        QVERIFY(!address.isEmpty());
        QProcess fakeMain;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Sends plain HTTP requests to the demo service whatever host they name. The address is
        // needed here, so the service has to be started first.
        environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://") + address);
        fakeMain.setProcessEnvironment(environment);
        fakeMain.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vyn-fakemain"),
                       {QStringLiteral("--demo"),
                        QStringLiteral("photo"),
                        QStringLiteral("--cookie-file"),
                        sessionFile});
        QByteArray printed;
        // Reading empties the buffer, so the pieces are gathered; the text looked for may be split
        // between two reads, and earlier lines are still needed below.
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += fakeMain.readAllStandardOutput()).contains("reply 4 0"), kWaitMs);
        QVERIFY(printed.contains("files 250 folder "));
        QByteArray requests;
        // The service's error output names the hosts asked for, so a thumbnail address there shows
        // that a picture was really requested.
        QTRY_VERIFY_WITH_TIMEOUT(
            (requests += service.readAllStandardError()).contains("thumb.vyn.example/thumb/"),
            kWaitMs);
        QVERIFY(PhotoRuns());

        fakeMain.terminate();
        QVERIFY(fakeMain.waitForFinished(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!PhotoRuns(), kWaitMs);
        service.terminate();
        QVERIFY(service.waitForFinished(kWaitMs));
    }
};

VYN_TEST_MAIN(TestPhotoProgram)
#include "tst_photoprogram.moc"
