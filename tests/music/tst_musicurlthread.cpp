/*
 * Runs the track-address thread against a fake service and checks when it asks for a play address,
 * what it stores and which tip a refusal leaves. SetTracks puts tracks into the fake's drive and
 * into the CMusicData singleton; a CFileUrlThread started for the folder takes the current track
 * from there and leaves the address or the tip there, where the test polls for it. Retry times
 * follow m_now, which moves only when a test moves it. The fake is shared by all the tests, so
 * request counts are compared with one taken beforehand.
 */
#include "common/Clock.h"
#include "music/CFileUrlThread.h"
#include "music/CMusicData.h"
#include "music/MusicProfile.h"
#include "music/Requester.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "testing/fakeservice/FakePlay.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/TestMain.h"

#include <QUrl>

#include <atomic>

using music::CFileUrlThread;
using music::CMusicData;

namespace {
constexpr int kWaitMs = 20000;
} // namespace

// The track-address thread against the fake: the content check, the play
// address, the tips, and when a track is asked again.
class TestMusicUrlThread : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    CMusicData *m_hub = CMusicData::GetInstance();
    qint64 m_folder = 0;
    // Milliseconds. Atomic because the track-address thread reads the time while the test moves
    // it.
    std::atomic<qint64> m_now{1700000000000};

    // Tracks of the fake's drive as the list; the first one current.
    QStringList SetTracks(const QList<QVariantMap> &fields, bool withPickCodes = true)
    {
        // Each map in fields makes one track and holds what the fake should do differently for it:
        // {{}, {}} gives two plain tracks, 曲0.mp3 and 曲1.mp3, and a map with music_error gives one
        // that is refused. At least one map is needed, as the first id becomes the current one.
        player::CDirNode list;
        list.SetId(QString::number(m_folder));
        QStringList ids;
        for (int i = 0; i < fields.size(); ++i) {
            // Nothing here decodes the track, so the contents need not be real audio.
            const qint64 id = m_api.AddFile(
                QStringLiteral("曲%1.mp3").arg(i), QByteArray("ID3 track"), m_folder, fields.at(i));
            player::CFileNode track;
            track.SetId(QString::number(id));
            track.SetName(QStringLiteral("曲%1.mp3").arg(i));
            // Without a pick code the thread has to ask for the track's detail first, which
            // trackWithoutPickCodeAsksForItsDetailEachTime counts.
            if (withPickCodes)
                track.SetPickCode(m_api.PickCode(id));
            track.SetSha1(m_api.Sha1(id));
            track.SetType(1);
            list.AddChild(&track);
            ids.append(QString::number(id));
        }
        m_hub->SetPlayList(list);
        m_hub->SetCurrentId(ids.first());
        return ids;
    }

    // Empty as long as no address is stored for the track; the polls below rely on that.
    QString UrlOf(const QString &id)
    {
        QString url;
        m_hub->GetTrackUrl(id, &url);
        return url;
    }

    // Counts the requests for every track, not only for the current one.
    int PlayRequests() { return m_api.RequestsTo("GET", "/pc/music/musicplay").size(); }

    // Waits until the pass that sent the last request has ended, so that the
    // time of the request is the thread's before the clock moves.
    static void Settle(const CFileUrlThread &thread)
    {
        // The count may be read in the middle of a pass, so one more is not enough. Read at 8, it
        // must reach 10: the first step may only end the pass that sent the request, the second is
        // a whole pass after it.
        const int passes = thread.PassesForTest();
        QTRY_VERIFY_WITH_TIMEOUT(thread.PassesForTest() > passes + 1, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        music::InstallMusicHooks();
        QMap<QString, QString> cookies;
        QString userId;
        player::DataCenter::GetInstance()->GetLoginInfo(&cookies, &userId);
        // No main client sends a list record here, so the login and the version that would come
        // with it are set by hand. The version returns at the end of the User-Agent checked in
        // addressOfTheCurrentTrack.
        m_hub->SetLoginInfo(cookies, userId);
        m_hub->SetVersion(QStringLiteral("36.0.0"));
        m_folder = m_api.AddFolder(QStringLiteral("音乐"));
        // Keeps the waits that are counted in passes short in real time.
        CFileUrlThread::SetPauseMsForTest(20);
        Clock::SetSourceForTest([this] { return m_now.load(); });
    }

    // The clock source captures this object, so it has to be taken out before the object goes.
    void cleanupTestCase() { Clock::SetSourceForTest({}); }

    void init()
    {
        // The tip outlives a test. Left at 7 by the 2002 row, it would meet the 2003 row's wait
        // before that row's thread had done anything.
        m_hub->SetTip(0, QString());
        m_api.Service().ClearFaults();
    }

    void addressOfTheCurrentTrack()
    {
        const QStringList ids = SetTracks({{}, {}});
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_VERIFY_WITH_TIMEOUT(!UrlOf(ids.first()).isEmpty(), kWaitMs);
        QVERIFY(UrlOf(ids.first()).startsWith(QStringLiteral("http://media.")));
        // Only the current track gets an address; the next one in the list is not fetched ahead.
        QVERIFY(UrlOf(ids.at(1)).isEmpty());
        const FakeRequest request = m_api.RequestsTo("GET", "/pc/music/musicplay").last();
        QCOMPARE(request.params.value("music_id"), ids.first());
        QCOMPARE(request.params.value("topic_id"), QString());
        QVERIFY(request.Header("User-Agent").endsWith("VynDesktop/36.0.0"));
        QString tip;
        QCOMPARE(m_hub->GetTip(&tip), 0);
    }

    // The address is signed in its query: the log names it without.
    void addressIsLoggedWithoutItsQuery()
    {
        LogCapture log;
        const QStringList ids = SetTracks({{}});
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_VERIFY_WITH_TIMEOUT(!UrlOf(ids.first()).isEmpty(), kWaitMs);
        const QString query = QUrl(UrlOf(ids.first())).query();
        // Makes sure there is a signature to look for, as the last check would prove nothing with
        // an empty query.
        QVERIFY(query.contains(QStringLiteral("s=")));
        const QStringList named = log.Matching(QStringLiteral("get param:"));
        QCOMPARE(named.size(), 1);
        const QString expected
            = QStringLiteral("get param:http://%1/music/%2")
                  .arg(FakePlay::MediaHost(), m_api.PickCode(ids.first().toLongLong()));
        QVERIFY2(named.first().endsWith(expected), qPrintable(named.first()));
        QCOMPARE(log.Matching(query), QStringList());
    }

    void refusedContentAsksNoAddress_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("2002") << 2002;
        QTest::newRow("2003") << 2003;
    }

    void refusedContentAsksNoAddress()
    {
        QFETCH(int, code);
        const QVariantMap review{{"code", code},
                                 {"msg", QStringLiteral("内容违规")},
                                 {"appeal_unique_ids", "u1"},
                                 {"label", "l1"}};
        const QStringList ids = SetTracks({{{"supervision", review}}});
        const int before = PlayRequests();
        const int checks = m_api.RequestsTo("POST", "/pc/ufile/supervision").size();
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QString text;
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetTip(&text), 7, kWaitMs);
        // Message, code, file id, SHA-1, appeal id and label, joined by @@@. The first arg fills
        // %1 with the code; the second call fills %2 and %3 together.
        QCOMPARE(text,
                 QStringLiteral("内容违规@@@%1@@@%2@@@%3@@@u1@@@l1")
                     .arg(code)
                     .arg(ids.first(), m_api.Sha1(ids.first().toLongLong())));
        QTRY_VERIFY_WITH_TIMEOUT(m_api.RequestsTo("POST", "/pc/ufile/supervision").size() > checks,
                                 kWaitMs);
        // The content check comes first, and a refusal there ends the attempt before a play
        // address is asked for.
        QCOMPARE(PlayRequests(), before);
        QVERIFY(UrlOf(ids.first()).isEmpty());
    }

    void serviceRefusalLeavesATip_data()
    {
        QTest::addColumn<QString>("error");
        QTest::newRow("with the service's text") << QStringLiteral("音乐转码中");
        QTest::newRow("empty text") << QString();
    }

    void serviceRefusalLeavesATip()
    {
        QFETCH(QString, error);
        const QStringList ids = SetTracks({{{"music_error", error}}});
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        // A text that no row expects, so the empty-text row passes only if GetTip really wrote an
        // empty string.
        QString text = QStringLiteral("unset");
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetTip(&text), 3, kWaitMs);
        QCOMPARE(text, error);
        QVERIFY(UrlOf(ids.first()).isEmpty());
    }

    // The clock is the test's: a failed track is asked again at 10 s, not before.
    void failedRequestWaitsTenSeconds()
    {
        const QStringList ids = SetTracks({{}});
        m_api.Service().SetFault(
            "GET", "webapi", "/pc/music/musicplay", FakeFault::WithStatus(500));
        const int before = PlayRequests();
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 1, kWaitMs);
        // Were the clock moved before the thread had noted the time of its request, the ten
        // seconds would count from the later time and the next request would come late.
        Settle(thread);
        m_now += 9999;
        const int passes = thread.PassesForTest();
        // Six more passes without a request show that the clock holds the track back, not the
        // number of passes.
        QTRY_VERIFY_WITH_TIMEOUT(thread.PassesForTest() > passes + 5, kWaitMs);
        QCOMPARE(PlayRequests(), before + 1);
        // Now exactly 10000 ms after the failed request, the first moment at which the track may
        // be asked again.
        m_now += 1;
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 2, kWaitMs);
        Settle(thread);
        m_api.Service().ClearFaults();
        // The second failure started a new wait, so a full ten seconds must pass again before the
        // request that succeeds.
        m_now += 10000;
        QTRY_VERIFY_WITH_TIMEOUT(!UrlOf(ids.first()).isEmpty(), kWaitMs);
    }

    void addressGoesToTheTrackItWasAskedFor()
    {
        const QStringList ids = SetTracks({{}, {}});
        // Only the first answer is late. That leaves time to change the current track while its
        // request is under way, and the second request is answered without delay.
        m_api.Service().SetFault(
            "GET", "webapi", "/pc/music/musicplay", FakeFault::Delayed(1500).Times(1));
        const int before = PlayRequests();
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 1, kWaitMs);
        m_hub->SetCurrentId(ids.at(1));
        QTRY_VERIFY_WITH_TIMEOUT(!UrlOf(ids.at(1)).isEmpty(), kWaitMs);
        // Checked without polling: the thread takes one exchange after the other, so the first
        // answer has been stored by the time the second address is there.
        QVERIFY(!UrlOf(ids.first()).isEmpty());
        // Two different addresses show that the late answer was not filed under the track that had
        // become current meanwhile.
        QVERIFY(UrlOf(ids.first()) != UrlOf(ids.at(1)));
    }

    // A hanging exchange is aborted and the thread waited for: never terminated.
    void newFolderRestartsTheThread()
    {
        SetTracks({{}});
        m_api.Service().SetFault("GET", "webapi", "/pc/music/musicplay", FakeFault::Hanging());
        const int before = PlayRequests();
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 1, kWaitMs);
        // The same folder leaves the loop alone.
        thread.Start(QString::number(m_folder));
        QVERIFY(thread.isRunning());
        // Cleared before the restart so that the new loop's request is answered. The exchange
        // already hanging stays so, as the quit line expected in the log shows.
        m_api.Service().ClearFaults();
        const qint64 other = m_api.AddFolder(QStringLiteral("别的"));
        // SetTracks still gives the list the id of m_folder; what restarts the thread is the
        // different id passed to Start.
        const QStringList ids = SetTracks({{}});
        // Start returns only after the old loop has ended, so its log lines can be checked at once
        // without polling.
        LogCapture log;
        thread.Start(QString::number(other));
        // Ended by the stop, not by the exchange's own time-out.
        QVERIFY(!log.Matching(QStringLiteral("RequestHttps quit")).isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        QVERIFY(thread.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!UrlOf(ids.first()).isEmpty(), kWaitMs);
    }

    void trackWithoutPickCodeAsksForItsDetailEachTime()
    {
        const QStringList ids = SetTracks({{}}, false);
        // The play request keeps failing, so that there is a second attempt whose detail request
        // can be counted.
        m_api.Service().SetFault(
            "GET", "webapi", "/pc/music/musicplay", FakeFault::WithStatus(500));
        const int details = m_api.RequestsTo("GET", "/pc/category/get").size();
        const int before = PlayRequests();
        CFileUrlThread thread;
        thread.Start(QString::number(m_folder));
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 1, kWaitMs);
        Settle(thread);
        m_now += 10000;
        QTRY_COMPARE_WITH_TIMEOUT(PlayRequests(), before + 2, kWaitMs);
        // One detail request for each of the two attempts: the pick code found by the first is not
        // kept for the second.
        QCOMPARE(m_api.RequestsTo("GET", "/pc/category/get").size(), details + 2);
        const FakeRequest request = m_api.RequestsTo("GET", "/pc/music/musicplay").last();
        QCOMPARE(request.params.value("pickcode"), m_api.PickCode(ids.first().toLongLong()));
    }
};

VYN_TEST_MAIN(TestMusicUrlThread)
#include "tst_musicurlthread.moc"
