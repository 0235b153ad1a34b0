/*
 * Runs VynPlayer as a real process and checks how it starts and ends: a second start exits with
 * zero, an EXIT message or the loss of the main client ends it, and the demo gets as far as
 * requesting a video. Two tests play the main client themselves, with MainLockHolder for its lock
 * and FakeMain for its messages; the demo test leaves that to another process. The lock has to be
 * held before the player starts, because the player ends when it is gone.
 */
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/CompanionProcess.h"
#include "testing/support/TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// An upper limit and not a delay: the waits end as soon as their condition holds.
constexpr int kWaitMs = 30000;

// Serves the demo test, where another process starts the player and there is no QProcess to ask.
bool PlayerRuns()
{
    return IsAppRunning(QStringLiteral("VynPlayer"), QString::fromLatin1(AppIds::kPlayer));
}
} // namespace

// VynPlayer as a process: one instance, and how it ends.
class TestPlayerProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondStartEndsAtOnce()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *player = CompanionProcess::Start(QStringLiteral("VynPlayer"), this);
        QVERIFY(player->waitForStarted());
        FakeMain main(CompanionProgram::Player);
        main.Connect();
        // The first player must be up and connected before the second starts, or it would be open
        // which of the two gives way.
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);

        QProcess *second = CompanionProcess::Start(QStringLiteral("VynPlayer"), this);
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(second), kWaitMs);
        QCOMPARE(player->state(), QProcess::Running);

        PlayerListInfo header;
        header.userId = QStringLiteral("10001");
        header.cookie = QStringLiteral("UID=10001;");
        header.folderId = QStringLiteral("f1");
        header.fileId = QStringLiteral("v0");
        header.firstChunk = 1;
        main.SendPlayerList(header, {{QStringLiteral("一.mp4"), "v0", "", "", "f1"}});
        // The answer shows that the first player still takes lists after the second one came and
        // went.
        QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
        QCOMPARE(main.Replies().first().command, int(CMD_READ_COMPLETED));
        QCOMPARE(main.Replies().first().senderId, QString::fromLatin1(AppIds::kPlayer));

        // The same header with EXIT as its file id, sent without a list, tells the player to end.
        header.fileId = QStringLiteral("EXIT");
        main.SendRaw(header.Encode());
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(player), kWaitMs);
    }

    // The main-client watch looks every 3 s.
    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *player = CompanionProcess::Start(QStringLiteral("VynPlayer"), this);
        FakeMain main(CompanionProgram::Player);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        // Started before the release, so the measured time covers the whole wait.
        QElapsedTimer gone;
        gone.start();
        // Only the lock goes away; the FakeMain object lives on, so the player has to react to the
        // lock and not to a lost connection.
        lock.Release();
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(player), kWaitMs);
        // A busy machine only takes longer; the bound is the watch's period and a margin.
        QVERIFY2(gone.elapsed() < 10000, qPrintable(QString::number(gone.elapsed())));
    }

    // The stand-in main client lists the demo drive's videos, starts the player
    // and sends the list; the player asks for the first clip's play reply and
    // opens its address on the media host.
    void demoPlaysTheVideoFolder()
    {
        QTemporaryDir folder;
        // Both processes get this path, which is how the demo shares a session with the service.
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        const QString address = CompanionProcess::StartDemoService(service, sessionFile);
        QVERIFY(!address.isEmpty());
        QProcess fakeMain;
        CompanionProcess::StartDemo(fakeMain, QStringLiteral("player"), address, sessionFile);
        QByteArray printed;
        // Each read empties the pipe, so the output is collected; otherwise text split over two
        // reads would be missed.
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += fakeMain.readAllStandardOutput()).contains("reply 4 0"), kWaitMs);
        QVERIFY(printed.contains("files 2 folder "));
        QByteArray requests;
        QTRY_VERIFY_WITH_TIMEOUT(
            (requests += service.readAllStandardError()).contains("media.vynplay.example/video/"),
            kWaitMs);
        QVERIFY(PlayerRuns());

        fakeMain.terminate();
        QVERIFY(fakeMain.waitForFinished(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!PlayerRuns(), kWaitMs);
        service.terminate();
        QVERIFY(service.waitForFinished(kWaitMs));
    }
};

VYN_TEST_MAIN(TestPlayerProgram)
#include "tst_playerprogram.moc"
