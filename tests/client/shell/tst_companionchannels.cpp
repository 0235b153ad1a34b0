// The companion hub without a main window, against vyn-fakecompanion
// processes on real local sockets: starting a viewer and handing it its list
// chunk by chunk, requests coming back in any chunking, the sender taken from
// the channel, the retried connect, the exit and control records, the watch
// over a viewer's upload, and the document viewer's downloads and plays.
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LogoutInfo.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/shell/CompanionChannel.h"
#include "client/shell/CompanionHub.h"
#include "client/shell/CompanionStarter.h"
#include "client/transfer/CTransferQueue.h"
#include "client/transfer/TransferOperations.h"
#include "common/AppIds.h"
#include "common/CompanionRecords.h"
#include "testing/fakecompanion/FakeCompanionFiles.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"
#include "testing/support/TransferEngineFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using FakeCompanionFiles::Received;

namespace {
constexpr int kWaitMs = 15000;
const QString kFolder = QStringLiteral("100");

void CacheVideoFolder(const QString &id, int videos)
{
    CDirNode folder;
    folder.SetId(id);
    folder.SetPage(0);
    for (int i = 0; i < videos; ++i) {
        CFileNode video;
        video.SetType(1);
        video.SetId(QStringLiteral("v%1").arg(i));
        video.SetName(QStringLiteral("video %1.mp4").arg(i));
        video.SetPickCode(QStringLiteral("pc%1").arg(i));
        video.SetParentId(id);
        video.SetVideo(true);
        folder.AddChild(&video);
    }
    DataCenter::GetInstance()->SetDirNode(folder);
}

SubAppInfo Request(int command, const QString &textA, const QString &textB)
{
    SubAppInfo record;
    record.command = command;
    record.textA = textA;
    record.textB = textB;
    return record;
}

PlayerListInfo PlayerRecord(const QByteArray &bytes)
{
    PlayerListInfo record;
    PlayerListInfo::Decode(bytes, &record);
    return record;
}

QList<TransferFileInfo> DownloadsByPickCode(const QString &pickCode)
{
    QList<TransferFileInfo> all;
    DataCenter::GetInstance()->GetAllTasks(false, &all);
    QList<TransferFileInfo> matching;
    for (const TransferFileInfo &task : all) {
        if (task.pick == pickCode)
            matching.append(task);
    }
    return matching;
}

CompanionChannel *ChannelOf(CompanionHub *hub, CompanionProgram program)
{
    switch (program) {
    case CompanionProgram::Player:
        return hub->PlayerChannel();
    case CompanionProgram::Music:
        return hub->MusicChannel();
    case CompanionProgram::Photo:
        return hub->PhotoChannel();
    case CompanionProgram::DocViewer:
        return hub->DocViewerChannel();
    case CompanionProgram::Support:
        break;
    }
    return hub->SupportChannel();
}
// A web file outside the service, as the document viewer hands its downloads over.
const QString kWebHost = QStringLiteral("files.other.example");
const QByteArray kWebPath = "/saved/note.txt";
const QString kWebName = QStringLiteral("会议纪要.txt");

QByteArray WebContent()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += "第" + QByteArray::number(i) + "行 会议纪要\n";
    return bytes;
}

// The names of the files in a folder, hidden ones too, joined by ", ".
QString FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", "));
}

// The document viewer's id of a download as the main client reads it: the
// hexadecimal digits of a digest, as many as the record's field holds.
QString WebDownloadId(const QString &seed)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex().toUpper())
        .left(31);
}

} // namespace

class TestCompanionChannels : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    std::unique_ptr<CompanionHub> m_hub;
    QList<QProcess *> m_companions;
    QTemporaryDir m_downloads;
    std::unique_ptr<QTemporaryDir> m_ownFolder;

    // A stand-in the test starts itself, connected to the window.
    void StartConnected(CompanionProgram program)
    {
        QProcess *process = FakeCompanionFiles::Start(program, this);
        m_companions.append(process);
        QVERIFY(process->waitForStarted());
        CompanionChannel *channel = ChannelOf(m_hub.get(), program);
        QTRY_VERIFY_WITH_TIMEOUT((m_hub->CheckCompanionChannels(), channel->isConnected()),
                                 kWaitMs);
    }

private slots:
    void initTestCase()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // Companions start from the fake's links; documents go out at once.
        CompanionStarter::Install();
        CompanionStarter::SetCompanionFolder(FakeCompanionFiles::LinkFolder());
        CompanionStarter::DocViewerDelayMs() = 0;
        // Download tasks are stored and queued; none transfers.
        QVERIFY(m_downloads.isValid());
        TransferEngineFixture::LoadStores();
        TransferEngineFixture::Queue(TRANSFER_DOWNLOAD)->Pause();
        SettingManager *settings = SettingManager::GetInstance();
        settings->SetDownloadPath(m_downloads.path());
        settings->SetUseLastDownloadPath(false);
    }

    void cleanupTestCase() { TransferEngineFixture::ResetQueues(); }

    void init()
    {
        DataCenter::GetInstance()->SetLogoutInfo(false, QString());
        // The tests run the checks themselves.
        CompanionHub::Timing timing;
        timing.companionCheckMs = 3600000;
        timing.companionUploadMs = 3600000;
        m_hub = std::make_unique<CompanionHub>(timing, nullptr);
        for (CompanionProgram program : {CompanionProgram::Player,
                                         CompanionProgram::Music,
                                         CompanionProgram::Photo,
                                         CompanionProgram::DocViewer,
                                         CompanionProgram::Support})
            FakeCompanionFiles::Reset(program);
    }

    void cleanup()
    {
        SettingManager::GetInstance()->SetDownloadPath(m_downloads.path());
        m_ownFolder.reset();
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        m_hub.reset();
        for (CompanionProgram program : {CompanionProgram::Player,
                                         CompanionProgram::Music,
                                         CompanionProgram::Photo,
                                         CompanionProgram::DocViewer,
                                         CompanionProgram::Support})
            FakeCompanionFiles::Quit(program);
        for (QProcess *process : m_companions)
            process->waitForFinished(kWaitMs);
        qDeleteAll(m_companions);
        m_companions.clear();
        // Stand-ins the window started end with their quit command too.
        QTRY_VERIFY_WITH_TIMEOUT(!Requester::GetInstance()->IsAppRunning(
                                     QStringLiteral("VynPlayer"), QLatin1String(AppIds::kPlayer)),
                                 kWaitMs);
        for (bool upload : {false, true}) {
            QList<TransferFileInfo> tasks;
            DataCenter::GetInstance()->GetAllTasks(upload, &tasks);
            QStringList ids;
            for (const TransferFileInfo &task : tasks)
                ids.append(task.taskid);
            DataCenter::GetInstance()->RemoveTasksFromDB(upload, ids, false);
        }
        DataCenter::GetInstance()->SetOpenAfterDownload(QString());
    }

    // The web file: its bytes with their length, or chunked without one, and
    // ranges served either way as the host would.
    void ServeWebFile(const QByteArray &content, bool withLength)
    {
        m_api->Service().AddRoute(
            QStringLiteral("GET"),
            kWebHost,
            kWebPath,
            [content, withLength](const FakeRequest &request, FakeReply &reply) {
                // As the service's own downloads come: never packed on the way.
                reply.contentType = "application/octet-stream";
                reply.body = content;
                reply.chunked = !withLength;
                // The listener cuts the body to the range asked for.
                if (withLength && !request.Header("Range").isEmpty())
                    reply.status = 206;
            },
            FakeService::Access::Open);
    }

    QList<FakeRequest> WebRequests() const
    {
        QList<FakeRequest> requests;
        for (const FakeRequest &request : m_api->Service().Requests()) {
            if (request.host.startsWith(kWebHost) && request.path == kWebPath)
                requests.append(request);
        }
        return requests;
    }

    // A download folder of the test's own; cleanup() puts the suite's back.
    QString OwnDownloadFolder()
    {
        m_ownFolder = std::make_unique<QTemporaryDir>();
        SettingManager::GetInstance()->SetDownloadPath(m_ownFolder->path());
        m_api->Service().ClearRequests();
        return m_ownFolder->path();
    }

    // The document viewer's 另存为 of the web file, with the size it knew;
    // the pick code its task has.
    QString HandOverWebFile(const QString &size)
    {
        StartConnected(CompanionProgram::DocViewer);
        const QString pickCode = WebDownloadId(QTest::currentDataTag());
        const QString address
            = QStringLiteral("http://") + kWebHost + QString::fromLatin1(kWebPath);
        SubAppInfo request
            = Request(CMD_DOWNLOAD_URL, {}, address + QStringLiteral("!@@@!SEID=s1;"));
        request.tasks = {{kWebName + QStringLiteral("!@@@!") + size, pickCode, false}};
        request.taskCount = 1;
        SendAndWait(CompanionProgram::DocViewer, request);
        return pickCode;
    }

    TransferFileInfo WebTask(const QString &pickCode) const
    {
        return DownloadsByPickCode(pickCode).value(0);
    }

    bool Settled(const QString &pickCode) const
    {
        const int status = WebTask(pickCode).status;
        return status == TASK_STATUS_FILE_FINISHED || status == TASK_STATUS_STOPPED;
    }

    // Sends the request on the viewer's channel and returns once it was handled.
    void SendAndWait(CompanionProgram program, const SubAppInfo &request)
    {
        QSignalSpy reads(m_hub.get(), &CompanionHub::processReadCompleted);
        const QByteArray marker
            = Request(CMD_READ_COMPLETED, QStringLiteral("marker"), {}).Encode();
        FakeCompanionFiles::Send(program, request.Encode() + marker);
        QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 1, kWaitMs);
    }

    // The player is not running: it is started, its first chunk goes out
    // once its server listens, each read report brings the next chunk, and a
    // report about another folder or after the last chunk brings nothing.
    // The reports arrive in three chunks and two in one write.
    void startPlayerAndServeTheList()
    {
        CacheVideoFolder(kFolder, 1200);
        QCOMPARE(Requester::GetInstance()->StartPlayer(QStringLiteral("v3"), kFolder), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Player).size(), 1, kWaitMs);
        PlayerListInfo first = PlayerRecord(Received(CompanionProgram::Player)[0]);
        QCOMPARE(first.entries.size(), 1000);
        QCOMPARE(first.firstChunk, quint8(1));
        QCOMPARE(first.fileId, QStringLiteral("v3"));
        QCOMPARE(first.userId, QString::number(FakeApi::kUserId));
        QVERIFY(m_hub->PlayerChannel()->isConnected());

        // A stale report first, then the real one, split in three writes.
        const QByteArray stale = Request(CMD_READ_COMPLETED, QStringLiteral("999"), {}).Encode();
        const QByteArray report = Request(CMD_READ_COMPLETED, kFolder, {}).Encode();
        FakeCompanionFiles::Send(CompanionProgram::Player, stale);
        FakeCompanionFiles::Send(CompanionProgram::Player, report.left(100));
        FakeCompanionFiles::Send(CompanionProgram::Player, report.mid(100, 1000));
        FakeCompanionFiles::Send(CompanionProgram::Player, report.mid(1100));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Player).size(), 2, kWaitMs);
        PlayerListInfo second = PlayerRecord(Received(CompanionProgram::Player)[1]);
        QCOMPARE(second.entries.size(), 200);
        QCOMPARE(second.firstChunk, quint8(0));
        QCOMPARE(second.entries.first().fileId, QStringLiteral("v1000"));
        QCOMPARE(CompanionStarter::Instance()->CompanionNextIndex(CompanionProgram::Player), -1);

        // Two reports in one write after the last chunk: nothing more goes out.
        QSignalSpy reads(m_hub.get(), &CompanionHub::processReadCompleted);
        FakeCompanionFiles::Send(CompanionProgram::Player, report + report);
        QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 2, kWaitMs);
        QTest::qWait(200);
        QCOMPARE(Received(CompanionProgram::Player).size(), 2);
    }

    // What decides is the channel a request came on, not the sender field.
    void requestsByChannel_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("textA");
        QTest::addColumn<QString>("textB");
        QTest::addColumn<QString>("operation"); // expected operateFiles, or "-"
        QTest::addColumn<QString>("upload");    // expected upload choice folder, or "-"
        QTest::addColumn<QString>("window");    // what is asked of the window, or "-"
        const int player = int(CompanionProgram::Player);
        const int music = int(CompanionProgram::Music);
        const int photo = int(CompanionProgram::Photo);
        const int doc = int(CompanionProgram::DocViewer);
        const auto row = [](const char *name,
                            int program,
                            int command,
                            const char *textA,
                            const char *textB,
                            const char *operation,
                            const char *upload,
                            const char *window) {
            QTest::newRow(name) << program << command << textA << textB << operation << upload
                                << window;
        };
        row("download from the player",
            player,
            CMD_DOWNLOAD,
            "123",
            "11,12",
            "1 123 11,12",
            "-",
            "-");
        row("remove from the photo viewer", photo, CMD_REMOVE, "123", "13", "2 123 13", "-", "-");
        row("upload to folder 456",
            doc,
            CMD_UPLOAD_TO_FOLDER,
            "",
            "{\"cid\":\"456\"}",
            "-",
            "456",
            "activate");
        row("upload to the root", doc, CMD_UPLOAD_TO_FOLDER, "", "{}", "-", "0", "activate");
        row("upload with a broken text",
            doc,
            CMD_UPLOAD_TO_FOLDER,
            "",
            "{cid",
            "-",
            "-",
            "activate");
        row("upload asked by the player",
            player,
            CMD_UPLOAD_TO_FOLDER,
            "",
            "{\"cid\":\"456\"}",
            "-",
            "-",
            "-");
        row("activate from the music player", music, CMD_ACTIVATE, "", "", "-", "-", "activate");
        row("subtitles in folder 88",
            player,
            CMD_SELECT_SUBTITLE,
            "88",
            "",
            "-",
            "-",
            "subtitles 88");
        row("unknown command", player, 77, "1", "2", "-", "-", "-");
    }
    void requestsByChannel()
    {
        QFETCH(int, program);
        QFETCH(int, command);
        QFETCH(QString, textA);
        QFETCH(QString, textB);
        QFETCH(QString, operation);
        QFETCH(QString, upload);
        QFETCH(QString, window);
        const auto companion = CompanionProgram(program);
        StartConnected(companion);
        QStringList asked;
        connect(m_hub.get(), &CompanionHub::activateRequested, this, [&asked] {
            asked.append(QStringLiteral("activate"));
        });
        connect(m_hub.get(), &CompanionHub::subtitlesRequested, this, [&asked](QString folder) {
            asked.append(QStringLiteral("subtitles ") + folder);
        });
        QSignalSpy operations(m_hub.get(), &CompanionHub::operateFiles);
        QSignalSpy uploads(m_hub.get(), &CompanionHub::selectedPath);
        SubAppInfo request = Request(command, textA, textB);
        // Claims to be the document viewer, whatever channel it comes on.
        request.senderId = QLatin1String(AppIds::kDocViewer);
        // A marker request behind it tells when this one was handled.
        const QByteArray marker
            = Request(CMD_READ_COMPLETED, QStringLiteral("marker"), {}).Encode();
        QSignalSpy reads(m_hub.get(), &CompanionHub::processReadCompleted);
        FakeCompanionFiles::Send(companion, request.Encode() + marker);
        QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 1, kWaitMs);
        QCOMPARE(reads[0][0].toString(), QLatin1String(CompanionInfoOf(companion).appId));
        if (operation == QLatin1String("-")) {
            QCOMPARE(operations.count(), 0);
        } else {
            QCOMPARE(operations.count(), 1);
            QCOMPARE(QStringLiteral("%1 %2 %3")
                         .arg(operations[0][0].toInt())
                         .arg(operations[0][1].toString(), operations[0][2].toString()),
                     operation);
        }
        if (upload == QLatin1String("-")) {
            QCOMPARE(uploads.count(), 0);
        } else {
            QCOMPARE(uploads.count(), 1);
            QVERIFY(uploads[0][0].toStringList().isEmpty());
            QCOMPARE(uploads[0][1].toString(), upload);
            QCOMPARE(uploads[0][2].toBool(), true);
        }
        QCOMPARE(asked, window == QLatin1String("-") ? QStringList() : QStringList{window});
    }

    // A record of another size is ignored; the first logout report holds.
    void wrongSizeIsIgnored()
    {
        const QString music = QLatin1String(AppIds::kMusic);
        const QByteArray first = Request(CMD_LOGOUT, {}, QStringLiteral("已在别处登录")).Encode();
        m_hub->SubAppToMain(first.left(SubAppInfo::kSize - 4), music);
        m_hub->SubAppToMain(first + QByteArray(4, '\0'), music);
        LogoutInfo info;
        DataCenter::GetInstance()->GetLogoutInfo(&info);
        QVERIFY(!info.logout);
        m_hub->SubAppToMain(first, music);
        m_hub->SubAppToMain(Request(CMD_LOGOUT, {}, QStringLiteral("second")).Encode(), music);
        DataCenter::GetInstance()->GetLogoutInfo(&info);
        QVERIFY(info.logout);
        QCOMPARE(info.reason, QStringLiteral("已在别处登录"));
    }

    // The server comes up late: queued records go out in order once it
    // listens; a server that never comes ends the tries with a failure.
    void retriedConnect()
    {
        CompanionChannel *channel = m_hub->PhotoChannel();
        channel->SetRetryInterval(20);
        QSignalSpy sent(channel, &CompanionChannel::sent);
        PhotoListInfo one = PhotoListInfo::Exit(QStringLiteral("1"));
        PhotoListInfo two = PhotoListInfo::Exit(QStringLiteral("2"));
        QVERIFY(!m_hub->SendToSubApp(channel, one.Encode()));
        QVERIFY(!m_hub->SendToSubApp(channel, two.Encode()));
        QTest::qWait(1000);
        QVERIFY(channel->Pending() == 2 || sent.count() == 2);
        QProcess *process = FakeCompanionFiles::Start(CompanionProgram::Photo, this);
        m_companions.append(process);
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Photo).size(), 2, kWaitMs);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent[0][0].toBool(), true);
        PhotoListInfo got;
        QVERIFY(PhotoListInfo::Decode(Received(CompanionProgram::Photo)[1], &got));
        QCOMPARE(got.userId, QStringLiteral("2"));

        CompanionChannel *lonely = m_hub->DocViewerChannel();
        lonely->SetRetryInterval(1);
        QSignalSpy failed(lonely, &CompanionChannel::sent);
        QVERIFY(!m_hub->SendToSubApp(lonely, QByteArray(DocViewerInfo::kSize, 'x')));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
        QCOMPARE(failed[0][0].toBool(), false);
        QCOMPARE(lonely->Pending(), 0);
    }

    // At exit each connected viewer gets its "EXIT" record and the message
    // client {"exit": true}; a viewer that is not connected gets nothing.
    void exitRecords()
    {
        StartConnected(CompanionProgram::Music);
        StartConnected(CompanionProgram::DocViewer);
        StartConnected(CompanionProgram::Photo);
        QProcess *support = FakeCompanionFiles::Start(CompanionProgram::Support, this);
        m_companions.append(support);
        QTRY_VERIFY_WITH_TIMEOUT(m_hub->SupportChannel()->ConnectServer(), kWaitMs);
        m_hub->SendExit();
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Music).size(), 1, kWaitMs);
        QVERIFY(PlayerRecord(Received(CompanionProgram::Music)[0]).IsExit());
        QCOMPARE(PlayerRecord(Received(CompanionProgram::Music)[0]).userId,
                 QString::number(FakeApi::kUserId));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);
        QCOMPARE(Received(CompanionProgram::DocViewer)[0].mid(4160, 5), QByteArray("EXIT\0", 5));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Photo).size(), 1, kWaitMs);
        QCOMPARE(Received(CompanionProgram::Photo)[0].mid(4129, 5), QByteArray("EXIT\0", 5));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Support).size(), 1, kWaitMs);
        QCOMPARE(Received(CompanionProgram::Support)[0], QByteArray("{\"exit\":true}"));
        QCOMPARE(Received(CompanionProgram::Player).size(), 0);
    }

    // The appeal and the subtitle records go only to a connected viewer.
    void controlRecords()
    {
        m_hub->SendUploadSuccess(QStringLiteral("s1"));
        m_hub->SendExitAppeal(QStringLiteral("pcA"));
        StartConnected(CompanionProgram::Player);
        StartConnected(CompanionProgram::DocViewer);
        m_hub->SendUploadSuccess(QStringLiteral("s2"));
        m_hub->SendExitAppeal(QStringLiteral("pcB"));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Player).size(), 1, kWaitMs);
        const PlayerListInfo subtitle = PlayerRecord(Received(CompanionProgram::Player)[0]);
        QCOMPARE(subtitle.fileId, QStringLiteral("UPLOADSUCCESS@s2"));
        QCOMPARE(subtitle.userId, QString::number(FakeApi::kUserId));
        QVERIFY(!subtitle.cookie.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::DocViewer).size(), 1, kWaitMs);
        DocViewerInfo appeal;
        QVERIFY(DocViewerInfo::Decode(Received(CompanionProgram::DocViewer)[0], &appeal));
        QCOMPARE(appeal.fileId, QStringLiteral("EXITAPPEAL"));
        QCOMPARE(appeal.pickCode, QStringLiteral("pcB"));
    }

    // Which upload of a viewer's counts, and what the player is told of it.
    void companionUpload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("result");
        QTest::newRow("subtitle finished") << "movie.ASS" << 8 << "pdf_1" << true << "SHA1___ass";
        QTest::newRow("srt finished") << "a.srt" << 8 << "pdf_1" << true << "SHA1___srt";
        QTest::newRow("other file finished") << "notes.txt" << 8 << "pdf_1" << true << "SHA1";
        QTest::newRow("stopped") << "movie.ass" << 2 << "pdf_1" << true << "";
        QTest::newRow("still running") << "movie.ass" << 1 << "pdf_1" << false << "";
        QTest::newRow("another task") << "movie.ass" << 8 << "pdf_2" << false << "";
    }

    void companionUpload()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, taskId);
        QFETCH(bool, done);
        QFETCH(QString, result);
        TransferFileInfo plain;
        plain.taskid = QStringLiteral("task_1");
        plain.fileid = QStringLiteral("/home/u/movie.ass");
        plain.targetid = QStringLiteral("55");
        plain.status = 8;
        TransferFileInfo task;
        task.taskid = taskId;
        task.fileid = QStringLiteral("/home/u/movie.ass");
        task.targetid = QStringLiteral("55");
        task.name = name;
        task.sha1 = QStringLiteral("SHA1");
        task.status = status;
        QString out = QStringLiteral("untouched");
        QCOMPARE(CompanionHub::MatchCompanionUpload({plain, task},
                                                    QStringLiteral("pdf_1"),
                                                    QStringLiteral("/home/u/movie.ass"),
                                                    QStringLiteral("55"),
                                                    &out),
                 done);
        if (done)
            QCOMPARE(out, result);
    }

    // A viewer's upload into a folder: the files are handed on and the task
    // watched until it ends; then the player gets the subtitle's id, or an
    // empty one for a stopped upload, which it reports as failed.
    void uploadWatch_data()
    {
        QTest::addColumn<int>("endStatus");
        QTest::addColumn<QString>("told");
        QTest::newRow("finished") << 8 << "UPLOADSUCCESS@ABC___srt";
        QTest::newRow("stopped") << 2 << "UPLOADSUCCESS@";
    }

    void uploadWatch()
    {
        QFETCH(int, endStatus);
        QFETCH(QString, told);
        StartConnected(CompanionProgram::Player);
        QSignalSpy uploads(m_hub.get(), &CompanionHub::selectedPath);
        const QString path = QStringLiteral("/home/u/film.srt");
        SendAndWait(CompanionProgram::Player, Request(CMD_UPLOAD_FILES, kFolder, path));
        QCOMPARE(uploads.count(), 1);
        QCOMPARE(uploads[0][0].toStringList(), QStringList{path});
        QCOMPARE(uploads[0][1].toString(), kFolder);
        QCOMPARE(uploads[0][2].toBool(), false);
        QVERIFY(m_hub->IsWatchingUpload());

        TransferFileInfo task;
        task.taskid = QStringLiteral("pdf_watch");
        task.fileid = path;
        task.targetid = kFolder;
        task.name = QStringLiteral("film.srt");
        task.sha1 = QStringLiteral("ABC");
        task.status = 1;
        DataCenter::GetInstance()->SaveTaskInfo(true, task.taskid, task);
        DataCenter::GetInstance()->SetOpenAfterDownload(task.taskid);
        m_hub->CompanionUploadTick();
        QVERIFY(m_hub->IsWatchingUpload());
        task.status = endStatus;
        DataCenter::GetInstance()->SaveTaskInfo(true, task.taskid, task);
        m_hub->CompanionUploadTick();
        QVERIFY(!m_hub->IsWatchingUpload());
        QCOMPARE(DataCenter::GetInstance()->GetOpenAfterDownload(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Player).size(), 1, kWaitMs);
        QCOMPARE(PlayerRecord(Received(CompanionProgram::Player)[0]).fileId, told);
    }

    // The document viewer downloads by pick code into paths relative to the
    // download folder: their folders are made there, and a path that would
    // leave the folder adds nothing.
    void documentViewerDownloads()
    {
        StartConnected(CompanionProgram::DocViewer);
        const QString file = m_api->PickCode(m_api->AddFile(QStringLiteral("原名.txt"), "hello"));
        const QString folder = m_api->PickCode(m_api->AddFolder(QStringLiteral("原目录")));
        const QString escaping = m_api->PickCode(m_api->AddFile(QStringLiteral("e.txt"), "x"));
        SubAppInfo request = Request(CMD_DOWNLOAD, {}, {});
        request.tasks = {{QStringLiteral("a/b/c.txt"), file, false},
                         {QStringLiteral("a/d"), folder, true},
                         {QStringLiteral("../up.txt"), escaping, false},
                         {QStringLiteral("a/../../up.txt"), escaping, false},
                         {QStringLiteral("/tmp/abs.txt"), escaping, false},
                         {QStringLiteral("C:/drive.txt"), escaping, false}};
        request.taskCount = int(request.tasks.size());
        SendAndWait(CompanionProgram::DocViewer, request);
        const QString root = m_downloads.path() + QLatin1Char('/');
        QVERIFY(QDir(root + "a/b").exists());
        const QList<TransferFileInfo> files = DownloadsByPickCode(file);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].name, QStringLiteral("c.txt"));
        QCOMPARE(files[0].path, root + "a/b/");
        QCOMPARE(files[0].type, 1);
        const QList<TransferFileInfo> folders = DownloadsByPickCode(folder);
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders[0].name, QStringLiteral("d"));
        QCOMPARE(folders[0].path, root + "a/");
        QCOMPARE(folders[0].type, 0);
        QVERIFY(DownloadsByPickCode(escaping).isEmpty());
    }

    // Web files: a name and size per entry, the address kept for the
    // download engine; only web addresses are taken.
    void documentViewerWebDownloads_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://files.example.com/r.pdf" << true;
        QTest::newRow("http") << "http://files.example.com/r.pdf" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///r.pdf" << false;
    }
    void documentViewerWebDownloads()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        StartConnected(CompanionProgram::DocViewer);
        const QString pickCode = QStringLiteral("web-") + QTest::currentDataTag();
        SubAppInfo request = Request(CMD_DOWNLOAD_URL, {}, address);
        request.tasks = {{QStringLiteral("report.pdf!@@@!-5"), pickCode, false}};
        request.taskCount = 1;
        SendAndWait(CompanionProgram::DocViewer, request);
        const QList<TransferFileInfo> tasks = DownloadsByPickCode(pickCode);
        QString mapping;
        DataCenter::GetInstance()->GetDownloadMapping(pickCode, &mapping);
        if (!accepted) {
            QVERIFY(tasks.isEmpty());
            QVERIFY(mapping.isEmpty());
            return;
        }
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0].name, QStringLiteral("report.pdf"));
        QCOMPARE(tasks[0].filesize, qint64(0));
        QCOMPARE(tasks[0].targetid, QString());
        QCOMPARE(tasks[0].parentid, QStringLiteral("0"));
        QCOMPARE(mapping, address);
    }

    void webDownloadOfUnknownSize_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("withLength");
        QTest::newRow("size -1, served with a length") << "-1" << true;
        QTest::newRow("size 0, served with a length") << "0" << true;
        QTest::newRow("size -1, served without a length") << "-1" << false;
        QTest::newRow("size 0, served without a length") << "0" << false;
    }

    // The document viewer hands its 另存为 over before it knows the size: the
    // download learns it from the reply and ends with the file's bytes, once,
    // under the name it was given.
    void webDownloadOfUnknownSize()
    {
        QFETCH(QString, size);
        QFETCH(bool, withLength);
        const QString folder = OwnDownloadFolder();
        const QByteArray content = WebContent();
        ServeWebFile(content, withLength);
        TransferEngineFixture::RunningDownloads engine;
        const QString pickCode = HandOverWebFile(size);
        QTRY_VERIFY_WITH_TIMEOUT(Settled(pickCode), kWaitMs);
        const TransferFileInfo task = WebTask(pickCode);
        QCOMPARE(task.status, TASK_STATUS_FILE_FINISHED);
        QCOMPARE(task.filesize, qint64(content.size()));
        QCOMPARE(FilesIn(folder), kWebName);
        QCOMPARE(TestFiles::Read(QDir(folder).filePath(kWebName)), content);
        QCOMPARE(DownloadsByPickCode(pickCode).size(), 1);
        // The viewer's cookie went with every request.
        for (const FakeRequest &request : WebRequests())
            QVERIFY(request.Header("Cookie").contains("SEID=s1"));
    }

    void aShortWebReplyFailsVisibly_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("served with a length") << true;
        QTest::newRow("served without a length") << false;
    }

    // The reply breaks off every time: the download ends stopped with its
    // error, and no file, empty or not, takes the name.
    void aShortWebReplyFailsVisibly()
    {
        QFETCH(bool, withLength);
        const QString folder = OwnDownloadFolder();
        const QByteArray content = WebContent();
        if (withLength) {
            ServeWebFile(content, true);
            m_api->Service().SetFault(
                QStringLiteral("GET"), kWebHost, kWebPath, FakeFault::CutOff());
        } else {
            // Chunked, and the connection closes before the last chunk.
            m_api->Service().AddRoute(
                QStringLiteral("GET"),
                kWebHost,
                kWebPath,
                [content](const FakeRequest &, FakeReply &reply) {
                    reply.contentType = "application/octet-stream";
                    reply.body = content;
                    reply.chunked = true;
                    reply.holdAfter = content.size() / 2;
                    reply.hold = [] {
                        return false;
                    };
                },
                FakeService::Access::Open);
        }
        TransferEngineFixture::RunningDownloads engine;
        const QString pickCode = HandOverWebFile(QStringLiteral("-1"));
        QTRY_VERIFY_WITH_TIMEOUT(Settled(pickCode), kWaitMs);
        const TransferFileInfo task = WebTask(pickCode);
        QCOMPARE(task.status, TASK_STATUS_STOPPED);
        QVERIFY(task.error != TRANSFER_ERROR_NONE);
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(kWebName)));
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            QVERIFY2(file.size() > 0, qPrintable(file.fileName()));
    }

    void aStoppedWebDownloadResumesIntoItsOwnFile_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("halfway");
        QTest::newRow("served with a length, stopped halfway") << true << true;
        QTest::newRow("served without a length, stopped halfway") << false << true;
        QTest::newRow("served without a length, stopped before a byte came") << false << false;
    }

    // Stopped halfway, then ▶: the download goes on into the file it
    // started, not under a second name; without a length it starts over.
    void aStoppedWebDownloadResumesIntoItsOwnFile()
    {
        QFETCH(bool, withLength);
        QFETCH(bool, halfway);
        const QString folder = OwnDownloadFolder();
        const QByteArray content = WebContent();
        const qint64 half = halfway ? content.size() / 2 : 0;
        ServeWebFile(content, withLength);
        m_api->Service().SetFault(
            QStringLiteral("GET"), kWebHost, kWebPath, FakeFault::HoldAfter(half));
        TransferEngineFixture::RunningDownloads engine;
        const QString pickCode = HandOverWebFile(QStringLiteral("-1"));
        // The held half has reached the download's own partial file.
        const auto held = [&folder] {
            qint64 bytes = 0;
            for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
                bytes += file.size();
            return bytes;
        };
        // The download's own request is held: not the look at the size,
        // which asks for the first byte alone.
        const auto asked = [this] {
            for (const FakeRequest &request : WebRequests()) {
                if (request.Header("Range") != "bytes=0-0")
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked() && held() == half, kWaitMs);
        const QString taskId = WebTask(pickCode).taskid;
        TransferOperations::Push(OPERATE_STOP, TRANSFER_DOWNLOAD, taskId);
        QTRY_COMPARE_WITH_TIMEOUT(WebTask(pickCode).status, TASK_STATUS_STOPPED, kWaitMs);
        m_api->Service().ClearFaults();
        m_api->Service().ReleaseHolds();
        const int before = WebRequests().size();

        TransferOperations::Push(OPERATE_READY, TRANSFER_DOWNLOAD, taskId);
        QTRY_COMPARE_WITH_TIMEOUT(WebTask(pickCode).status, TASK_STATUS_FILE_FINISHED, kWaitMs);
        QCOMPARE(FilesIn(folder), kWebName);
        QCOMPARE(TestFiles::Read(QDir(folder).filePath(kWebName)), content);
        // With a length the size learnt first holds and only the missing
        // bytes are asked for; without one the size is asked again, then the
        // whole file.
        const QList<FakeRequest> again = WebRequests().mid(before);
        QCOMPARE(again.size(), withLength ? 1 : 2);
        QCOMPARE(again.last().Header("Range"),
                 withLength ? "bytes=" + QByteArray::number(half) + '-'
                                  + QByteArray::number(content.size() - 1)
                            : QByteArray());
    }

    // The entries would take the download list past its limit: a notice,
    // nothing added.
    void taskListLimit()
    {
        for (int i = 0; i < 4999; ++i)
            TransferEngineFixture::SaveTask(TRANSFER_DOWNLOAD, QStringLiteral("q%1").arg(i), 2);
        StartConnected(CompanionProgram::DocViewer);
        QSignalSpy notices(m_hub.get(), &CompanionHub::notice);
        SubAppInfo request = Request(CMD_DOWNLOAD_URL, {}, QStringLiteral("https://a.example/x"));
        request.tasks = {{QStringLiteral("x!@@@!1"), QStringLiteral("lim-1"), false},
                         {QStringLiteral("y!@@@!1"), QStringLiteral("lim-2"), false}};
        request.taskCount = 2;
        SendAndWait(CompanionProgram::DocViewer, request);
        QCOMPARE(DataCenter::GetInstance()->GetTaskCount(false), 4999);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("任务列表总数不能超出5000个"));
        QCOMPARE(notices[0][1].toInt(), 1);
    }

    // The document viewer plays a linked video: the player gets a list of
    // just that file. A pick code the service does not know starts nothing.
    void playByPickCode()
    {
        StartConnected(CompanionProgram::DocViewer);
        SendAndWait(CompanionProgram::DocViewer, Request(CMD_PLAY, {}, QStringLiteral("nope")));
        QTest::qWait(300);
        QVERIFY(!Requester::GetInstance()->IsAppRunning(QStringLiteral("VynPlayer"),
                                                        QLatin1String(AppIds::kPlayer)));
        const qint64 folder = m_api->AddFolder(QStringLiteral("影片"));
        const qint64 film = m_api->AddFile(QStringLiteral("film.mp4"), "frames", folder);
        m_api->AddFile(QStringLiteral("other.mp4"), "frames", folder);
        SendAndWait(CompanionProgram::DocViewer, Request(CMD_PLAY, {}, m_api->PickCode(film)));
        QTRY_COMPARE_WITH_TIMEOUT(Received(CompanionProgram::Player).size(), 1, kWaitMs);
        const PlayerListInfo list = PlayerRecord(Received(CompanionProgram::Player)[0]);
        QCOMPARE(list.fileId, QString::number(film));
        QCOMPARE(list.folderId, QString::number(folder));
        QCOMPARE(list.entries.size(), 1);
        QCOMPARE(list.entries[0].fileId, QString::number(film));
        QCOMPARE(list.entries[0].pickCode, m_api->PickCode(film));
    }
};

VYN_TEST_MAIN(TestCompanionChannels)
#include "tst_companionchannels.moc"
