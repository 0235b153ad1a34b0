#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/CompanionProcess.h"
#include "testing/support/TestMain.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr int kWaitMs = 30000;

bool PhotoRuns()
{
    return IsAppRunning(QStringLiteral("VynPhoto"), QString::fromLatin1(AppIds::kPhoto));
}
} // namespace

// VynPhoto as a process: one instance, how it ends, and the demo.
class TestPhotoProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartAndExit()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *photo = CompanionProcess::Start(QStringLiteral("VynPhoto"), this);
        QVERIFY(photo->waitForStarted());
        FakeMain main(CompanionProgram::Photo);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);

        QProcess *second = CompanionProcess::Start(QStringLiteral("VynPhoto"), this);
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(second), kWaitMs);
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

        main.SendExit(QStringLiteral("10001"));
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(photo), kWaitMs);
    }

    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *photo = CompanionProcess::Start(QStringLiteral("VynPhoto"), this);
        FakeMain main(CompanionProgram::Photo);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        lock.Release();
        // The watchdog looks every 3 s; a busy machine only takes longer.
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(photo), kWaitMs);
    }

    // The stand-in main client lists the demo drive's pictures, starts the
    // viewer and sends the list; the viewer fetches the opened picture.
    void demoShowsThePhotoFolder()
    {
        QTemporaryDir folder;
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        const QString address = CompanionProcess::StartDemoService(service, sessionFile);
        QVERIFY(!address.isEmpty());
        QProcess fakeMain;
        CompanionProcess::StartDemo(fakeMain, QStringLiteral("photo"), address, sessionFile);
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += fakeMain.readAllStandardOutput()).contains("reply 4 0"), kWaitMs);
        QVERIFY(printed.contains("files 250 folder "));
        QByteArray requests;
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
