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

bool MusicRuns()
{
    return IsAppRunning(QStringLiteral("VynMusic"), QString::fromLatin1(AppIds::kMusic));
}
} // namespace

// VynMusic as a process: one instance, and how it ends.
class TestMusicProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartAndExitAppeal()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *music = CompanionProcess::Start(QStringLiteral("VynMusic"), this);
        QVERIFY(music->waitForStarted());
        FakeMain main(CompanionProgram::Music);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);

        // Started only once the first is connected, so it is settled which of the two has to give
        // way.
        QProcess *second = CompanionProcess::Start(QStringLiteral("VynMusic"), this);
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(second), kWaitMs);
        QCOMPARE(music->state(), QProcess::Running);

        // The first still serves its channel: a list is answered.
        PlayerListInfo header;
        header.userId = QStringLiteral("10001");
        header.cookie = QStringLiteral("UID=10001;");
        header.folderId = QStringLiteral("f1");
        header.fileId = QStringLiteral("t0");
        header.firstChunk = 1;
        main.SendPlayerList(header, {{QStringLiteral("一.mp3"), "t0", "", "", "f1"}});
        QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
        QCOMPARE(main.Replies().first().command, int(CMD_READ_COMPLETED));

        // The request to exit travels as an ordinary list record with this text as its file id;
        // the other header fields stay as they were sent before.
        header.fileId = QStringLiteral("EXITAPPEAL");
        header.entries.clear();
        main.SendRaw(header.Encode());
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(music), kWaitMs);
    }

    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *music = CompanionProcess::Start(QStringLiteral("VynMusic"), this);
        FakeMain main(CompanionProgram::Music);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        lock.Release();
        // The watchdog looks every 3 s; a busy machine only takes longer.
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(music), kWaitMs);
    }

    // The stand-in main client lists the demo drive's music, starts the
    // player and sends the list; the player fetches and plays the first track.
    void demoPlaysTheMusicFolder()
    {
        QTemporaryDir folder;
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        const QString address = CompanionProcess::StartDemoService(service, sessionFile);
        QVERIFY(!address.isEmpty());
        QProcess fakeMain;
        CompanionProcess::StartDemo(fakeMain, QStringLiteral("music"), address, sessionFile);
        QByteArray printed;
        // Each poll reads only what is new, so the pieces are added up; otherwise a text split
        // between two reads would be missed.
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += fakeMain.readAllStandardOutput()).contains("reply 4 0"), kWaitMs);
        QVERIFY(printed.contains("files 3 folder "));
        QByteArray requests;
        // A request for the media host shows that the player got past the list and the address to
        // the track itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            (requests += service.readAllStandardError()).contains("media.vynplay.example/music/"),
            kWaitMs);
        QVERIFY(MusicRuns());

        fakeMain.terminate();
        QVERIFY(fakeMain.waitForFinished(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!MusicRuns(), kWaitMs);
        service.terminate();
        QVERIFY(service.waitForFinished(kWaitMs));
    }
};

VYN_TEST_MAIN(TestMusicProgram)
#include "tst_musicprogram.moc"
