// The viewers as processes beside a stand-in main client: one instance each,
// how they end, their channel after a broken or stray record, and the demo.
#include "common/AppIds.h"
#include "common/CompanionPrograms.h"
#include "common/CompanionRecords.h"
#include "common/CompanionStartup.h"
#include "common/LockFiles.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/CompanionProcess.h"
#include "testing/support/TestMain.h"

#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(CompanionProgram)

namespace {
constexpr int kWaitMs = 30000;
// Two turns of the viewers' 3 s watch of the main client's lock, and a margin.
constexpr int kStaysMs = 7000;

QString Name(CompanionProgram program)
{
    return QLatin1String(CompanionInfoOf(program).name);
}

bool Runs(CompanionProgram program)
{
    const CompanionInfo &info = CompanionInfoOf(program);
    return IsAppRunning(QLatin1String(info.name), QLatin1String(info.appId));
}

bool HasList(CompanionProgram program)
{
    return program != CompanionProgram::DocViewer;
}

// A list of one file in the folder, as the main client opens a file.
void SendList(FakeMain &main,
              CompanionProgram program,
              const QString &folder = QStringLiteral("f1"))
{
    if (program == CompanionProgram::Photo) {
        PhotoListInfo header;
        header.userId = QStringLiteral("10001");
        header.cookie = QStringLiteral("UID=10001;");
        header.folderId = folder;
        header.firstChunk = 1;
        const PhotoFileInfo picture{QStringLiteral("p0"), QStringLiteral("一.jpg"), {}, {}, 10};
        header.first = picture;
        main.SendPhotoList(header, {picture});
        return;
    }
    PlayerListInfo header;
    header.userId = QStringLiteral("10001");
    header.cookie = QStringLiteral("UID=10001;");
    header.folderId = folder;
    header.fileId = QStringLiteral("a0");
    header.firstChunk = 1;
    main.SendPlayerList(header, {{QStringLiteral("一.mp4"), "a0", "", "", folder}});
}

QByteArray ExitRecord(CompanionProgram program)
{
    const QString user = QStringLiteral("10001");
    switch (program) {
    case CompanionProgram::Photo:
        return PhotoListInfo::Exit(user).Encode();
    case CompanionProgram::DocViewer:
        return DocViewerInfo::Exit(user).Encode();
    default:
        return PlayerListInfo::Exit(user).Encode();
    }
}

// A peer of the viewer's channel that is not the main client.
bool ConnectWhenListening(QLocalSocket *socket, CompanionProgram program)
{
    const QString path = LocalServerPath(CompanionInfoOf(program).appId);
    return QTest::qWaitFor(
        [&] {
            if (socket->state() == QLocalSocket::UnconnectedState)
                socket->connectToServer(path);
            return socket->waitForConnected(200);
        },
        kWaitMs);
}

int RecordSize(CompanionProgram program)
{
    switch (program) {
    case CompanionProgram::Photo:
        return PhotoListInfo::kSize;
    case CompanionProgram::DocViewer:
        return DocViewerInfo::kSize;
    default:
        return PlayerListInfo::kSize;
    }
}

void AddListRows()
{
    QTest::addColumn<CompanionProgram>("program");
    for (const CompanionProgram program :
         {CompanionProgram::Player, CompanionProgram::Music, CompanionProgram::Photo})
        QTest::newRow(qPrintable(Name(program))) << program;
}

void AddViewerRows()
{
    QTest::addColumn<CompanionProgram>("program");
    for (const CompanionProgram program : {CompanionProgram::Player,
                                           CompanionProgram::Music,
                                           CompanionProgram::Photo,
                                           CompanionProgram::DocViewer}) {
        QTest::newRow(qPrintable(Name(program))) << program;
    }
}
} // namespace

class TestViewerPrograms : public QObject
{
    Q_OBJECT

    MainLockHolder m_mainLock;

    // The viewer started while the stand-in main client holds its lock.
    QProcess *Start(CompanionProgram program)
    {
        if (!m_mainLock.Hold())
            return nullptr;
        QProcess *viewer = CompanionProcess::Start(Name(program), this);
        return viewer->waitForStarted() ? viewer : nullptr;
    }

    // The viewer started as above with the stand-in connected to its channel;
    // null when either did not come.
    QProcess *StartConnected(CompanionProgram program, FakeMain *main)
    {
        QProcess *viewer = Start(program);
        if (!viewer)
            return nullptr;
        main->Connect();
        return QTest::qWaitFor([main] { return main->IsConnected(); }, kWaitMs) ? viewer : nullptr;
    }

    // The viewer ended by "EXIT" or its watch within the wait, with code 0.
    static bool Ends(QProcess *viewer)
    {
        return QTest::qWaitFor([viewer] { return CompanionProcess::EndedWithZero(viewer); },
                               kWaitMs);
    }

private slots:
    void cleanup() { m_mainLock.Release(); }

    void secondStartEndsAtOnce_data() { AddViewerRows(); }

    void secondStartEndsAtOnce()
    {
        QFETCH(CompanionProgram, program);
        FakeMain main(program);
        QProcess *viewer = StartConnected(program, &main);
        QVERIFY(viewer);

        QProcess *second = CompanionProcess::Start(Name(program), this);
        QTRY_VERIFY_WITH_TIMEOUT(CompanionProcess::EndedWithZero(second), kWaitMs);
        QCOMPARE(viewer->state(), QProcess::Running);

        // The first still serves its channel: a list is answered, "EXIT" ends it.
        if (HasList(program)) {
            SendList(main, program);
            QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
            QCOMPARE(main.Replies().first().command, int(CMD_READ_COMPLETED));
            QCOMPARE(main.Replies().first().textA, QStringLiteral("f1"));
            QCOMPARE(main.Replies().first().senderId,
                     QLatin1String(CompanionInfoOf(program).appId));
        }
        main.SendExit(QStringLiteral("10001"));
        QVERIFY(Ends(viewer));
    }

    // A viewer looks at the main client's lock every 3 s: it stays while a
    // live process holds it, as Vyn does, and ends once it is given back.
    void staysWhileTheMainClientRuns_data() { AddViewerRows(); }

    void staysWhileTheMainClientRuns()
    {
        QFETCH(CompanionProgram, program);
        FakeMain main(program);
        QProcess *viewer = StartConnected(program, &main);
        QVERIFY(viewer);
        QTest::qWait(kStaysMs);
        QCOMPARE(viewer->state(), QProcess::Running);
        QVERIFY(Runs(program));

        m_mainLock.Release();
        QVERIFY(Ends(viewer));
    }

    // Each connection assembles its own records: bytes of a stray second
    // connection, or of a main client that died in the middle of a record,
    // never shift the next whole record. The record here is "EXIT", which
    // the viewer only obeys when it reads it in place.
    void brokenRecordLeavesTheNextWhole_data()
    {
        QTest::addColumn<CompanionProgram>("program");
        QTest::addColumn<bool>("strayStays");
        for (const CompanionProgram program : {CompanionProgram::Player,
                                               CompanionProgram::Music,
                                               CompanionProgram::Photo,
                                               CompanionProgram::DocViewer}) {
            QTest::newRow(qPrintable(Name(program) + QStringLiteral(": stray connection")))
                << program << true;
            QTest::newRow(qPrintable(Name(program) + QStringLiteral(": ended mid-record")))
                << program << false;
        }
    }

    void brokenRecordLeavesTheNextWhole()
    {
        QFETCH(CompanionProgram, program);
        QFETCH(bool, strayStays);
        QProcess *viewer = Start(program);
        QVERIFY(viewer);
        QLocalSocket stray;
        FakeMain broken(program);
        if (strayStays) {
            QVERIFY(ConnectWhenListening(&stray, program));
            stray.write(QByteArray(100, 'x'));
            QVERIFY(stray.waitForBytesWritten(kWaitMs));
        } else {
            broken.Connect();
            QTRY_VERIFY_WITH_TIMEOUT(broken.IsConnected(), kWaitMs);
            const QByteArray record = ExitRecord(program);
            broken.SendRaw(record.left(record.size() / 2));
            broken.Disconnect();
            QTRY_VERIFY_WITH_TIMEOUT(!broken.IsConnected(), kWaitMs);
        }
        FakeMain main(program);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        if (HasList(program)) {
            SendList(main, program);
            QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
            QCOMPARE(main.Replies().first().textA, QStringLiteral("f1"));
        }
        main.SendRaw(ExitRecord(program));
        QVERIFY(Ends(viewer));
    }

    // Same-user peers past the channel's bound, silent, with part of a record
    // or with records the channel drops, keep the main client out of neither
    // the channel nor its replies; other peers' lists are answered to them,
    // also those that came after the main client.
    void floodLeavesEachPeerItsReplies_data() { AddListRows(); }

    void floodLeavesEachPeerItsReplies()
    {
        QFETCH(CompanionProgram, program);
        QProcess *viewer = Start(program);
        QVERIFY(viewer);
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        for (int i = 0; i < 40; ++i) {
            flood.push_back(std::make_unique<QLocalSocket>());
            QVERIFY(ConnectWhenListening(flood.back().get(), program));
            if (i % 3 == 1)
                flood.back()->write(QByteArray(1000, 'x'));
            else if (i % 3 == 2)
                flood.back()->write(QByteArray(RecordSize(program), '\0'));
            flood.back()->flush();
        }
        std::vector<std::unique_ptr<FakeMain>> others;
        FakeMain main(program);
        for (int i = 0; i < 8; ++i) {
            others.push_back(std::make_unique<FakeMain>(program));
            others.back()->Connect();
            QTRY_VERIFY_WITH_TIMEOUT(others.back()->IsConnected(), kWaitMs);
            if (i == 3) {
                main.Connect();
                QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
            }
        }
        for (size_t i = 0; i < others.size(); ++i)
            SendList(*others[i], program, QStringLiteral("other%1").arg(i));
        for (size_t i = 0; i < others.size(); ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(others[i]->Replies().size(), 1, kWaitMs);
            QCOMPARE(others[i]->Replies().first().textA, QStringLiteral("other%1").arg(i));
        }
        SendList(main, program);
        QTRY_COMPARE_WITH_TIMEOUT(main.Replies().size(), 1, kWaitMs);
        QCOMPARE(main.Replies().first().textA, QStringLiteral("f1"));
        main.SendExit(QStringLiteral("10001"));
        QVERIFY(Ends(viewer));
    }

    // A picture request that the service never answers does not keep the
    // photo viewer alive after "EXIT": it ends and gives its lock back. The
    // process keeps no log that would tell a stop from the exchange's own
    // time-out: that the stop ends the request is shown in-process, by the
    // fetcher's suite (stopEndsTheRequestInFlight).
    void photoEndsAtExitWhileAPictureHangs()
    {
        FakeService service;
        service.AddRoute(
            "POST",
            QStringLiteral("webapi"),
            "/pc/ufile/supervision",
            [](const FakeRequest &, FakeReply &reply) { reply.body = "{\"code\":0}"; },
            FakeService::Access::Open);
        service.SetFault(
            "POST", QStringLiteral("webapi"), "/pc/ufile/supervision", FakeFault::Hanging());
        QVERIFY(service.Start());
        const QByteArray proxy = qgetenv("http_proxy");
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(service.Port()));
        const auto restore = qScopeGuard([&] { qputenv("http_proxy", proxy); });
        FakeMain main(CompanionProgram::Photo);
        QProcess *viewer = StartConnected(CompanionProgram::Photo, &main);
        QVERIFY(viewer);
        PhotoListInfo header;
        header.userId = QStringLiteral("10001");
        header.cookie = QStringLiteral("UID=10001;");
        header.folderId = QStringLiteral("f1");
        header.firstChunk = 1;
        const PhotoFileInfo picture{QStringLiteral("p0"),
                                    QStringLiteral("一.jpg"),
                                    QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                                    QStringLiteral("pc0"),
                                    4096};
        header.first = picture;
        main.SendPhotoList(header, {picture});
        QTRY_VERIFY_WITH_TIMEOUT(!service.Requests().isEmpty(), kWaitMs);

        main.SendExit(QStringLiteral("10001"));
        QVERIFY(
            QTest::qWaitFor([viewer] { return CompanionProcess::EndedWithZero(viewer); }, kWaitMs));
        QVERIFY(!Runs(CompanionProgram::Photo));
        service.Stop();
    }

    // The stand-in main client lists the demo drive's folder, starts the
    // viewer and sends the list; the viewer asks the service for the opened
    // file. Without the stand-in's lock the viewer ends.
    void demoOpensTheFolder_data()
    {
        QTest::addColumn<QString>("demo");
        QTest::addColumn<CompanionProgram>("program");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("video") << "player" << CompanionProgram::Player
                               << QByteArray("files 2 folder ")
                               << QByteArray("media.vynplay.example/video/");
        QTest::newRow("music") << "music" << CompanionProgram::Music
                               << QByteArray("files 3 folder ")
                               << QByteArray("media.vynplay.example/music/");
        QTest::newRow("pictures") << "photo" << CompanionProgram::Photo
                                  << QByteArray("files 250 folder ")
                                  << QByteArray("thumb.vyn.example/thumb/");
    }

    void demoOpensTheFolder()
    {
        QFETCH(QString, demo);
        QFETCH(CompanionProgram, program);
        QFETCH(QByteArray, listed);
        QFETCH(QByteArray, request);
        QTemporaryDir folder;
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        const QString address = CompanionProcess::StartDemoService(service, sessionFile);
        QVERIFY(!address.isEmpty());
        QProcess fakeMain;
        CompanionProcess::StartDemo(fakeMain, demo, address, sessionFile);
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (printed += fakeMain.readAllStandardOutput()).contains("reply 4 0"), kWaitMs);
        QVERIFY(printed.contains(listed));
        QByteArray requests;
        QTRY_VERIFY_WITH_TIMEOUT((requests += service.readAllStandardError()).contains(request),
                                 kWaitMs);
        QVERIFY(Runs(program));

        fakeMain.terminate();
        QVERIFY(fakeMain.waitForFinished(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!Runs(program), kWaitMs);
        service.terminate();
        QVERIFY(service.waitForFinished(kWaitMs));
    }
};

VYN_TEST_MAIN(TestViewerPrograms)
#include "tst_viewerprograms.moc"
