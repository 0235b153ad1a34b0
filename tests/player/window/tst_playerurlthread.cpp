/*
 * Runs CFileUrlThread against the fake service and follows its work through the DataCenter: play
 * data, play state and transcoding state. SetVideos puts files on the fake drive, makes them the
 * play list and the first one current; Start then hands the folder to the thread, which works in
 * repeated passes. Time is under the tests' control: the pause between passes is 20 ms, and Clock
 * reads m_now, which moves only when a test adds to it. The intervals the thread keeps can thus be
 * checked without waiting for them.
 */
#include "common/Clock.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/window/CFileUrlThread.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

using player::CFileUrlThread;
using player::DataCenter;

namespace {
constexpr int kWaitMs = 20000;
} // namespace

// The video player's play-address thread against the fake: the content
// check, the play request, the transcoding job and the folder push.
class TestPlayerUrlThread : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    DataCenter *m_hub = DataCenter::GetInstance();
    // The folder SetVideos adds to. Tests that need a folder of their own replace it for a while
    // and put it back.
    qint64 m_folder = 0;
    // Grows with every file made, which gives each one different content.
    int m_files = 0;
    // Atomic because the thread under test reads it through Clock while a test moves it on.
    std::atomic<qint64> m_now{1700000000000};

    // Videos of the fake's drive as the play list; the first one current.
    QStringList SetVideos(const QList<QVariantMap> &fields)
    {
        // Takes one map of extra drive fields for each video, so {{}} means a single video with
        // none. There must be at least one, since the first id becomes the current file.
        player::CDirNode list;
        list.SetId(QString::number(m_folder));
        QStringList ids;
        for (int i = 0; i < fields.size(); ++i) {
            // Contents differ: the transcoding queue goes by SHA-1.
            const qint64 id = m_api.AddFile(QStringLiteral("片%1.mp4").arg(i),
                                            "mp4 video " + QByteArray::number(++m_files),
                                            m_folder,
                                            fields.at(i));
            // Pick code and SHA-1 are read back from the fake, so that the thread's requests name
            // files the service knows.
            player::CFileNode file;
            file.SetId(QString::number(id));
            file.SetName(QStringLiteral("片%1.mp4").arg(i));
            file.SetPickCode(m_api.PickCode(id));
            file.SetSha1(m_api.Sha1(id));
            file.SetType(1);
            list.AddChild(&file);
            ids.append(QString::number(id));
        }
        m_hub->SetPlayList(list);
        m_hub->SetCurrentFileId(ids.first());
        return ids;
    }

    // The string stays empty unless the hub fills it, so an empty result stands for no play data
    // yet.
    QString DataOf(const QString &id)
    {
        QString data;
        qint64 at = 0;
        m_hub->GetPlayData(id, &data, &at);
        return data;
    }

    int Requests(const char *method, const char *path)
    {
        return m_api.RequestsTo(QLatin1String(method), path).size();
    }

    // The play requests for that file. Counted by the file: the service may
    // log a request of an earlier test's thread, aborted in flight, late.
    int PlayRequests(const QString &fileId)
    {
        const QString pickCode = m_api.PickCode(fileId.toLongLong());
        int count = 0;
        for (const FakeRequest &request : m_api.RequestsTo("POST", "/pc/video/play")) {
            // The file is named by pickcode in the JSON body, as the path is the same for all
            // files.
            const QJsonObject param = QJsonDocument::fromJson(request.plainBody).object();
            if (param.value(QStringLiteral("pickcode")).toString() == pickCode)
                ++count;
        }
        return count;
    }
    // Counts the checks for all files since the fake started, so tests compare it with an earlier
    // value.
    int JobRequests() { return Requests("GET", "/api/1.0/pc/1.0/trans_code/check_transcode_job"); }

    // Waits for two more passes: if the count is 5 it waits for 7. One pass may already be under
    // way when the count is read, so only the second step guarantees a whole pass that began after
    // the call and saw the test's latest changes.
    static void Settle(const CFileUrlThread &thread)
    {
        const int passes = thread.PassesForTest();
        QTRY_VERIFY_WITH_TIMEOUT(thread.PassesForTest() > passes + 1, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        m_folder = m_api.AddFolder(QStringLiteral("视频"));
        CFileUrlThread::SetPauseMsForTest(20);
        // The source captures this object, so cleanupTestCase has to remove it before the object
        // goes away.
        Clock::SetSourceForTest([this] { return m_now.load(); });
    }

    void cleanupTestCase() { Clock::SetSourceForTest({}); }

    // Runs before each test. A play state such as 7 from the blocked file, a push choice or a
    // fault would otherwise reach the next test.
    void init()
    {
        m_hub->SetPlayState(0, QString());
        m_hub->SetPushTranscode(false);
        m_api.Service().ClearFaults();
    }

    void playReplyOfTheCurrentFile_data()
    {
        QTest::addColumn<int>("reviewCode");
        QTest::newRow("no finding") << 0;
        QTest::newRow("430004 does not block") << 430004;
    }

    void playReplyOfTheCurrentFile()
    {
        QFETCH(int, reviewCode);
        QVariantMap fields;
        // Without a finding the field is left out altogether rather than sent with code 0.
        if (reviewCode != 0)
            fields.insert("supervision", QVariantMap{{"code", reviewCode}, {"msg", QString()}});
        const QStringList ids = SetVideos({fields, {}});
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_VERIFY_WITH_TIMEOUT(!DataOf(ids.first()).isEmpty(), kWaitMs);
        // Only the current file is asked for; the second video in the list must stay without play
        // data.
        QVERIFY(DataOf(ids.at(1)).isEmpty());
        // Waits for the file id first, since the hub may still hold the state of an earlier test's
        // file; only then does the status belong to this one.
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetTranscodeInfo().fileId, ids.first(), kWaitMs);
        QCOMPARE(m_hub->GetTranscodeInfo().status, 2);
    }

    void blockedContentGivesStateSeven()
    {
        const QVariantMap review{{"code", 2002},
                                 {"msg", QStringLiteral("内容违规")},
                                 {"appeal_unique_ids", "u1"},
                                 {"label", "l1"}};
        const QStringList ids = SetVideos({{{"supervision", review}}});
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QString message;
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetPlayState(&message), 7, kWaitMs);
        // The message packs six parts in a fixed order, joined by @@@: the text, the code, the
        // file id, the SHA-1, the appeal id and the label.
        const QStringList parts = message.split(QStringLiteral("@@@"));
        QCOMPARE(parts,
                 (QStringList{QStringLiteral("内容违规"),
                              "2002",
                              ids.first(),
                              m_api.Sha1(ids.first().toLongLong()),
                              "u1",
                              "l1"}));
        // Gives the thread a full pass in which a wrong play request could appear before the count
        // of zero is checked.
        Settle(thread);
        QCOMPARE(PlayRequests(ids.first()), 0);
    }

    // A failed transcoding (125) is not asked about again while the file stays current.
    void status125StopsTheChecks()
    {
        const QStringList ids = SetVideos({{}});
        FakeVideo video;
        video.transcoded = false;
        m_api.SetVideo(ids.first().toLongLong(), video);
        FakeTranscodeJob job;
        job.status = 125;
        job.advances = false;
        m_api.Play().SetTranscodeJob(m_api.Sha1(ids.first().toLongLong()), job);
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetTranscodeInfo().status, 125, kWaitMs);
        Settle(thread);
        const int jobs = JobRequests();
        // One millisecond past the 10 s interval, and done twice, so a thread that still repeated
        // its check would be caught.
        m_now += 10001;
        Settle(thread);
        m_now += 10001;
        Settle(thread);
        QCOMPARE(JobRequests(), jobs);
        QVERIFY(DataOf(ids.first()).isEmpty());
    }

    // A queued job is asked about every 10 s and played once it is done.
    void queuedVideoPlaysWhenDone()
    {
        const QStringList ids = SetVideos({{}});
        FakeVideo video;
        video.transcoded = false;
        m_api.SetVideo(ids.first().toLongLong(), video);
        FakeTranscodeJob job;
        job.status = 1;
        job.count = 5;
        job.advances = false;
        const QString sha1 = m_api.Sha1(ids.first().toLongLong());
        m_api.Play().SetTranscodeJob(sha1, job);
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetTranscodeInfo().count, 5, kWaitMs);
        // While the job is queued the play state is 3 and there is no play data.
        QCOMPARE(m_hub->GetPlayState(), 3);
        Settle(thread);
        const int jobs = JobRequests();
        // 9 s is still inside the interval, so no new check may be sent.
        m_now += 9000;
        Settle(thread);
        QCOMPARE(JobRequests(), jobs);
        job.status = 2;
        // Changed before the clock moves: the check that falls due at 9000 + 1001 = 10001 ms must
        // already find status 2, or the video would have to wait for another round.
        m_api.Play().SetTranscodeJob(sha1, job);
        m_now += 1001;
        QTRY_VERIFY_WITH_TIMEOUT(!DataOf(ids.first()).isEmpty(), kWaitMs);
        // Exactly one more check was needed to learn that the job is done.
        QCOMPARE(JobRequests(), jobs + 1);
    }

    void threeFailedStatusChecksEndTheThread()
    {
        SetVideos({{}});
        m_api.Service().SetFault(
            "POST", "webapi", "/pc/video/is_transcoded", FakeFault::WithStatus(500));
        const int before = Requests("POST", "/pc/video/is_transcoded");
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        // Nobody stops the thread here; it ends by itself after the third failure and leaves play
        // state 2.
        QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), kWaitMs);
        QCOMPARE(m_hub->GetPlayState(), 2);
        QCOMPARE(Requests("POST", "/pc/video/is_transcoded"), before + 3);
        // The folder was given up: the same folder starts it again.
        m_api.Service().ClearFaults();
        thread.Start(QString::number(m_folder));
        QTRY_VERIFY_WITH_TIMEOUT(Requests("POST", "/pc/video/is_transcoded") > before + 3, kWaitMs);
    }

    // A hanging exchange is aborted and the thread waited for: never terminated.
    void newFolderAbortsAHangingRequest()
    {
        const QString hanging = SetVideos({{}}).first();
        m_api.Service().SetFault("POST", "webapi", "/pc/video/play", FakeFault::Hanging());
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        // Waits until the request has reached the service, so the thread is certainly inside the
        // hanging exchange when the folder changes.
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(hanging), 1, kWaitMs);
        // Lifted before the restart so that the new folder's play request gets an answer.
        m_api.Service().ClearFaults();
        const qint64 other = m_api.AddFolder(QStringLiteral("别的"));
        const qint64 kept = m_folder;
        // SetVideos works on m_folder, so the other folder is put in its place just for that call.
        m_folder = other;
        const QStringList ids = SetVideos({{}});
        m_folder = kept;
        // Created right before the restart, so that only log lines from then on count.
        LogCapture log;
        thread.Start(QString::number(other));
        // Ended by the stop, not by the exchange's own time-out.
        QVERIFY(!log.Matching(QStringLiteral("RequestHttps quit")).isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!DataOf(ids.first()).isEmpty(), kWaitMs);
    }

    // With the user's choice the folder's untranscoded videos are pushed once.
    void folderIsPushedOnce()
    {
        const qint64 kept = m_folder;
        // A folder of its own, so that exactly the two videos added here are there to be pushed.
        m_folder = m_api.AddFolder(QStringLiteral("待转码"));
        const QStringList ids = SetVideos({{}, {}});
        for (const QString &id : ids) {
            FakeVideo video;
            video.transcoded = false;
            m_api.SetVideo(id.toLongLong(), video);
        }
        m_hub->SetPushTranscode(true);
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(m_api.PlayerRecord().batchPushed.size(), 2, kWaitMs);
        // Each call waits for two more passes, which gives the thread several chances to push
        // again by mistake.
        Settle(thread);
        Settle(thread);
        // Compared with 1 and not with an earlier count, so no earlier test may push a folder;
        // init helps by switching the choice off.
        QCOMPARE(Requests("POST", "/pc/video/batch_push"), 1);
        // The ids must arrive in the order of the play list.
        QCOMPARE(m_api.PlayerRecord().batchPushed,
                 (QList<qint64>{ids.first().toLongLong(), ids.at(1).toLongLong()}));
        m_folder = kept;
    }
};

VYN_TEST_MAIN(TestPlayerUrlThread)
#include "tst_playerurlthread.moc"
