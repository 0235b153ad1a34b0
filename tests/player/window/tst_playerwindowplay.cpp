// The video player window's play sequence against the fake service with the
// real codec and engine: the chosen definition and track, a switch, an
// address that fails or stalls, the end of the list, and local files.
#include "PlayerWindowSuite.h"
#include "testing/support/TestMain.h"

using namespace PlayerWindowTests;

class TestPlayerWindowPlay : public Suite
{
    Q_OBJECT

private slots:
    // The chosen definition's address with the track goes to the media host,
    // and the subtitle the reply's list selects is loaded.
    void playsTheChosenDefinitionWithItsTrack()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        QVERIFY(!clip.isEmpty());
        const qint64 folder = m_api.AddFolder(QStringLiteral("电视剧"));
        FakeVideo video = TwoDefinitions(clip);
        video.selectedTrack = 2;
        const PlayerFileInfo file = AddVideo(folder, QStringLiteral("山海情.mp4"), video);
        m_hub->SetDefinition(2);
        QCOMPARE(Play(file), file.fileId);
        QCOMPARE(m_window->CurrentDefinition(), 2);
        QCOMPARE(m_window->AudioTrack(), 2);
        QVERIFY(m_window->PlayAddress().endsWith(QStringLiteral("&audio_track=2")));
        QTRY_VERIFY_WITH_TIMEOUT(m_media->IsOpened(), kWaitMs);
        const QList<FakeRequest> requests
            = m_api.RequestsTo("GET", QByteArray("/video/") + file.pickCode.toUtf8() + "/2");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.last().params.value("audio_track"), QStringLiteral("2"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("山海情.mp4"));
        QCOMPARE(player::g_videoWidth.load(), 320);
        QVERIFY(m_window->Video()->width() > 0);
    }

    // A definition switch reopens the other address and seeks back to the position.
    void switchReopensAtThePosition()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 2000, kWaitMs);
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY(current > 0);
        m_window->onChangeDisplay(1);
        QCOMPARE(m_window->CurrentDefinition(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QVERIFY(m_media->GetAddress().contains(QStringLiteral("/1?")));
        QVERIFY(m_media->GetSeekRequest() >= qint64(current) * 1000);
        QCOMPARE(m_hub->GetDefinition(), 1);
        QCOMPARE(m_api.PlayerRecord().definition, 1);
    }

    void unreachableAddressShowsOpenFailed()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("坏的"));
        FakeVideo video;
        video.definitions = {{1, QStringLiteral("标清"), QByteArray("not a video at all")}};
        const PlayerFileInfo file = AddVideo(folder, QStringLiteral("坏.mp4"), video);
        ShownTexts shown(m_window->Tips());
        SendList(Header(file.parentId, file.fileId), {file});
        const auto failed = [&] {
            for (const QString &text : shown.texts + QStringList{m_window->Tips()->text()}) {
                if (text.contains(QStringLiteral("媒体打开失败")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(failed(), kWaitMs);
    }

    // A stream whose media host stops sending in the middle is aborted by the
    // read watch and reopened where it stopped, or reported while the network
    // is offline. The clock is the test's, so the watch's 30 s and the online
    // check's 5 s cache follow it.
    void stalledStreamReopensOrReportsOffline()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("断的"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("断.mp4"), TwoDefinitions(clip));
        const int held = m_api.Service().HeldCount();
        std::atomic<qint64> now{QDateTime::currentMSecsSinceEpoch()};
        // Only the first reply stalls; the reopen's comes whole.
        m_api.Service().SetFault("GET",
                                 FakePlay::MediaHost(),
                                 "/video/*",
                                 FakeFault::HoldAfter(clip.size() / 2).Times(1));
        const auto release = qScopeGuard([this] {
            Clock::SetSourceForTest({});
            m_window->SetWatchdogRunningForTest(true);
            m_api.Service().ClearFaults();
            m_api.Service().ReleaseHolds();
        });
        QCOMPARE(Play(file), file.fileId);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 2000, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_api.Service().HeldCount() > held, kWaitMs);
        m_window->SetWatchdogRunningForTest(false);
        now = QDateTime::currentMSecsSinceEpoch();
        Clock::SetSourceForTest([&now] { return now.load(); });
        // The clock moves just past the watch's 30 s for the read under way:
        // the one that waits on the held reply, once the buffered bytes are read.
        QVERIFY(QTest::qWaitFor(
            [&] {
                now = qMax(now.load(), (m_media->GetReadWatch().start + 31) * 1000);
                return m_media->GetState() == player::MEDIA_STOPPED;
            },
            kWaitMs));
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY2(current > 0 && current < duration, qPrintable(text));
        m_api.Service().SetFault(
            "GET", "uplb", "/3.0/getuploadinfo.php", FakeFault::WithStatus(500));
        m_window->Watchdog();
        QString message;
        QCOMPARE(m_hub->GetPlayState(&message), 1);
        QCOMPARE(message, QStringLiteral("网络异常"));
        QVERIFY(!m_window->IsStarting());
        m_api.Service().ClearFaults();
        now += 6000;
        m_window->Watchdog();
        QVERIFY(m_window->IsStarting());
        QCOMPARE(m_hub->GetPlayState(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QVERIFY(m_media->GetSeekRequest() >= qint64(current) * 1000);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_PLAYING), kWaitMs);
    }

    // The last video of its list plays to its end and rests there: over three
    // watchdog periods nothing is opened and the service is asked nothing.
    void lastVideoRestsAtItsEnd()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("完结"));
        const PlayerFileInfo first
            = AddVideo(folder, QStringLiteral("第1集.mp4"), TwoDefinitions(clip));
        const PlayerFileInfo last
            = AddVideo(folder, QStringLiteral("第2集.mp4"), TwoDefinitions(clip));
        m_window->SetWatchdogRunningForTest(false);
        std::atomic<qint64> now{QDateTime::currentMSecsSinceEpoch()};
        const auto restore = qScopeGuard([this] {
            Clock::SetSourceForTest({});
            m_window->SetWatchdogRunningForTest(true);
        });
        SendList(Header(last.parentId, last.fileId), {first, last});
        QTRY_COMPARE_WITH_TIMEOUT(m_window->HandledFileId(), last.fileId, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_STOPPED), kWaitMs);
        const auto watchedToTheEnd = [&] {
            for (const FakeWatch &watch : m_api.PlayerRecord().history) {
                if (QString::number(watch.fileId) == last.fileId && watch.watchEnd)
                    return true;
            }
            return false;
        };
        // The decode thread marks the end first and then sends the record:
        // the service has it once that request is done.
        QTRY_VERIFY_WITH_TIMEOUT(watchedToTheEnd(), kWaitMs);
        QString text;
        int current = 0;
        int duration = 0;
        m_media->GetProgress(&text, &current, &duration);
        QVERIFY2(current > 0 && current < duration, qPrintable(text));
        const qint64 openedAt = m_media->GetOpenTime();
        const int asked = m_api.Service().Requests().size();
        Clock::SetSourceForTest([&now] { return now.load(); });
        for (int tick = 0; tick < 3; ++tick) {
            now += 5000;
            m_window->Watchdog();
            QVERIFY2(!m_window->IsStarting(), qPrintable(QString::number(tick)));
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_media->GetState(), int(player::MEDIA_STOPPED));
        QCOMPARE(m_media->GetOpenTime(), openedAt);
        QCOMPARE(m_hub->GetCurrentFileId(), last.fileId);
        QCOMPARE(m_hub->GetPlayState(), 0);
        QVERIFY(ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen));
        QCOMPARE(m_api.Service().Requests().size(), asked);
    }

    // At the end of its list the last video starts over, by ▶ and by Space
    // alike, wherever its last whole second left the position; and a local
    // file the same. Both play in time, from near their end.
    void playAtTheEndStartsOver_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("space");
        QTest::newRow("last of the list, play button") << false << false;
        QTest::newRow("last of the list, Space") << false << true;
        QTest::newRow("local file, play button") << true << false;
    }

    void playAtTheEndStartsOver()
    {
        QFETCH(bool, local);
        QFETCH(bool, space);
        player::CAudioRenderThread::SetDeviceForTest(nullptr);
        const auto restore
            = qScopeGuard([this] { player::CAudioRenderThread::SetDeviceForTest(&m_sink); });
        QString current;
        if (local) {
            m_window->OpenLocalPath(TestClips::Path(TestClips::H264Aac));
        } else {
            const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
            const qint64 folder = m_api.AddFolder(QStringLiteral("重播%1").arg(int(space)));
            const PlayerFileInfo first
                = AddVideo(folder, QStringLiteral("第1集.mp4"), TwoDefinitions(clip));
            const PlayerFileInfo last
                = AddVideo(folder, QStringLiteral("第2集.mp4"), TwoDefinitions(clip));
            SendList(Header(last.parentId, last.fileId), {first, last});
            QTRY_COMPARE_WITH_TIMEOUT(m_window->HandledFileId(), last.fileId, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsStarting(), kWaitMs);
            current = last.fileId;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(player::MEDIA_PLAYING), kWaitMs);
        m_media->Seek(6, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->IsEndReached(), kWaitMs);
        if (space) {
            QTest::keyClick(m_window, Qt::Key_Space);
        } else {
            QTest::mouseClick(m_window->BottomBar()->GetButton(player::CBottomBar::Play),
                              Qt::LeftButton);
        }
        // Playing again, from its start: not from its last seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetState() == player::MEDIA_PLAYING
                                     && m_media->GetPositionMs() >= 0
                                     && m_media->GetPositionMs() < 3000,
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 1000, kWaitMs);
        QCOMPARE(m_hub->GetCurrentFileId(), current);
        m_media->Pause();
    }

    // Paused, the window paints nothing: the ticks that look at the state
    // find nothing changed, and the video's repaint timer rests.
    void pausedWindowPaintsNothing()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("静止"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("静止.mp4"), TwoDefinitions(clip));
        QCOMPARE(Play(file), file.fileId);
        QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 1000, kWaitMs);
        m_media->Pause();
        player::CLabelButton *play = m_window->BottomBar()->GetButton(player::CBottomBar::Play);
        QTRY_COMPARE_WITH_TIMEOUT(play->GetTipText(), QStringLiteral("点击播放"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Video()->IsRepaintTimerRunningForTest(), kWaitMs);
        // What earlier cases showed for a while has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Tips()->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->PlayIcon()->isVisible(), kWaitMs);
        QCoreApplication::processEvents();
        WindowEvents events(m_window);
        // Four ticks of the window's checks and more.
        QTRY_VERIFY_WITH_TIMEOUT(events.ticks >= 8, kWaitMs);
        QVERIFY2(events.painted.isEmpty(), qPrintable(events.painted.join(", ")));
        m_media->Resume();
    }

    // A local file opened over a playing one shows its own pictures.
    void localFileShowsItsPictures()
    {
        m_window->OpenLocalPath(TestClips::Path(TestClips::H264Aac));
        const auto lit = [this] {
            const QImage shot = m_window->Video()->grabFramebuffer();
            for (int y = 0; y < shot.height(); y += 8) {
                for (int x = 0; x < shot.width(); x += 8) {
                    if (qGray(shot.pixel(x, y)) > 64)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lit(), kWaitMs);
        m_media->Pause();
    }

    // The file changes while the one before still opens on the media thread:
    // that open ends before anything is closed, and is no failure to show.
    void fileChangesWhileTheOpenWaits()
    {
        const QByteArray clip = TestFiles::Read(TestClips::Path(TestClips::H264Aac));
        const qint64 folder = m_api.AddFolder(QStringLiteral("慢的"));
        const PlayerFileInfo file
            = AddVideo(folder, QStringLiteral("慢.mp4"), TwoDefinitions(clip));
        m_api.Service().SetFault("GET", FakePlay::MediaHost(), "/video/*", FakeFault::Hanging());
        const auto clear = qScopeGuard([this] { m_api.Service().ClearFaults(); });
        const auto opening = [&] {
            for (const FakeRequest &request : m_api.Service().Requests()) {
                if (request.host == FakePlay::MediaHost()
                    && request.path.startsWith("/video/" + file.pickCode.toUtf8()))
                    return true;
            }
            return false;
        };
        // An earlier row's tip goes first.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->Tips()->isVisible(), kWaitMs);
        ShownTexts shown(m_window->Tips());
        SendList(Header(file.parentId, file.fileId), {file});
        QTRY_VERIFY_WITH_TIMEOUT(opening(), kWaitMs);
        QVERIFY(m_window->IsStarting());
        m_hub->SetCurrentFileId(QStringLiteral("无回复"));
        m_window->CheckPlay();
        QVERIFY(!m_window->IsStarting());
        QVERIFY(ThreadManager::GetInstance()->IsThreadFinished(ThreadManager::MediaOpen));
        QVERIFY(!m_media->IsOpened());
        QCoreApplication::processEvents();
        for (const QString &text : qAsConst(shown.texts))
            QVERIFY2(!text.contains(QStringLiteral("媒体打开失败")), qPrintable(text));
    }
};

VYN_TEST_MAIN(TestPlayerWindowPlay)
#include "tst_playerwindowplay.moc"
