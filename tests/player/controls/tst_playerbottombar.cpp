/*
 * Drives the player's bottom bar, its menus and its popups against fakes: FakePlayerWindow records
 * what the bar asks for, FakeMedia supplies state and position, and FakePlayerApi plays the cloud
 * service. DataCenter and Lyrics are single objects shared by all tests, so init puts the values
 * the tests build on back before each row. A test usually sets up the fakes and the hub, builds
 * the bar, and calls its methods or Tick by hand instead of waiting for the timer. It then reads
 * the outcome from the widgets, the hub and the recorded calls.
 */
#include "FakePlayerWindow.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"
#include "player/controls/AudioTrackWnd.h"
#include "player/controls/CAudioControl.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CMenuWidget.h"
#include "player/controls/MySlider.h"
#include "testing/support/FakeMedia.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidgetAction>

using namespace player;

class TestPlayerBottomBar : public QObject
{
    Q_OBJECT

private:
    // One service for the whole class, which init does not reset, so tests go by the id that
    // MakeCurrent returns and not by a fixed number.
    FakePlayerApi m_api;
    DataCenter *m_hub = DataCenter::GetInstance();

    // A cloud file of the fake's drive, in the play list and current.
    qint64 MakeCurrent(const QString &name = QStringLiteral("海边.mp4"))
    {
        const qint64 id = m_api.AddFile(name, "video bytes");
        CDirNode list;
        CFileNode file;
        file.SetId(QString::number(id));
        file.SetName(name);
        file.SetPickCode(m_api.PickCode(id));
        list.AddChild(&file);
        // The list goes in first, so that the current id names a file that is already in it.
        m_hub->SetPlayList(list);
        m_hub->SetCurrentFileId(QString::number(id));
        return id;
    }

    static QAction *ActionWithData(QMenu *menu, int data)
    {
        for (QAction *action : menu->actions()) {
            // An action without data would read as 0 and be mistaken for the entry numbered 0, so
            // validity is checked first.
            if (action->data().isValid() && action->data().toInt() == data)
                return action;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test skips the tests, so none of them runs without the service.
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
    }

    void init()
    {
        // Without a current id the bar treats what it plays as a local file; tests that need a
        // cloud file call MakeCurrent.
        m_hub->SetCurrentFileId(QString());
        m_hub->SetPlayList(CDirNode());
        m_hub->SetTitle(QString());
        m_hub->SetPlayState(0, QString());
        // The starting point for tests that set no volume of their own, such as the popup test
        // that expects 60 after one step up.
        m_hub->SetVolume(50);
        m_hub->SetSpeed(1.0f);
        Lyrics::GetInstance()->Clear();
    }

    void speed_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<int>("menuEntry");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("shown");
        // An entry of 0 or more is picked from the menu and the 99 is never read; -1 sends the
        // step to ChangeSpeed instead. Entry 4 stands for 2.5.
        QTest::newRow("menu entry 2.5") << 1.0f << 4 << 99 << "2.5";
        QTest::newRow("menu entry 0.5") << 3.0f << 0 << 99 << "0.5";
        // The speed stays within 0.5 and 4.0. A step at either end changes nothing, but the tip
        // still has to appear.
        QTest::newRow("step up at the ceiling") << 4.0f << -1 << 1 << "4.0";
        QTest::newRow("step down at the floor") << 0.5f << -1 << -1 << "0.5";
        QTest::newRow("step up by a tenth") << 1.0f << -1 << 1 << "1.1";
        QTest::newRow("step 0 resets") << 2.5f << -1 << 0 << "1.0";
    }

    void speed()
    {
        QFETCH(float, start);
        QFETCH(int, menuEntry);
        QFETCH(int, step);
        QFETCH(QString, shown);
        FakePlayerWindow window;
        // Declared after the window that is its parent and therefore destroyed before it; the
        // other way round the window would delete an object that lives on the stack.
        CBottomBar bar(&window.window);
        m_hub->SetSpeed(start);
        if (menuEntry >= 0) {
            QMenu *menu = bar.CreateSpeedMenu();
            QCOMPARE(menu->actions().size(), 8);
            // The slot is called directly, so the menu never has to open and block the test.
            bar.onSpeedMenuTrig(ActionWithData(menu, menuEntry));
            delete menu;
        } else {
            bar.ChangeSpeed(step);
        }
        QCOMPARE(bar.GetButton(CBottomBar::Speed)->text(), shown);
        // Compared as text with one decimal, because a tenth has no exact value as a float.
        QCOMPARE(QString::number(m_hub->GetSpeed(), 'f', 1), shown);
        QCOMPARE(window.calls.last(), QStringLiteral("ShowSpeedTip ") + shown);
    }

    void volumeSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("volume");
        // A step is 10 and stops at the ends: 95 goes to 100 and not 105, and 5 goes to 0.
        QTest::newRow("up at 95") << 95 << true << 100;
        QTest::newRow("down at 5") << 5 << false << 0;
        QTest::newRow("down at 50") << 50 << false << 40;
    }

    void volumeSteps()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, volume);
        FakePlayerWindow window;
        CBottomBar bar(&window.window);
        m_hub->SetVolume(start);
        bar.ChangeVolume(up);
        QCOMPARE(m_hub->GetVolume(), volume);
        QCOMPARE(window.tips.last(), QStringLiteral("音量:%1").arg(volume));
    }

    void muteRestoresTheLastVolume()
    {
        WidgetFixture::UseColorImages();
        FakePlayerWindow window;
        CBottomBar bar(&window.window);
        // Set after the bar was built at 50, so the second click has to bring back the volume at
        // the moment of muting and not the one the bar started with.
        m_hub->SetVolume(40);
        CLabelButton *button = bar.GetButton(CBottomBar::Volume);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_hub->GetVolume(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_hub->GetVolume(), 40);
    }

    void playPauseOfAStoppedFile_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("endReached");
        QTest::addColumn<QString>("call");
        QTest::newRow("at 0 opens it again") << 0 << false << "Replay";
        QTest::newRow("in the middle seeks there") << 600 << false << "Seek 600";
        // The position equals the duration of 1200 set below, so there is nothing left to seek to.
        QTest::newRow("at the end opens it again") << 1200 << false << "Replay";
        // The end is marked within the last second, before the position shows it.
        QTest::newRow("played to its end opens it again") << 1199 << true << "Replay";
    }

    void playPauseOfAStoppedFile()
    {
        QFETCH(int, position);
        QFETCH(bool, endReached);
        QFETCH(QString, call);
        FakePlayerWindow window;
        FakeMedia media;
        media.state = MediaControl::Stopped;
        media.endReached = endReached;
        media.position = position;
        media.duration = 1200;
        MakeCurrent();
        CBottomBar bar(&window.window);
        bar.PlayPause();
        // Replay is recorded by the window and Seek by the media, so both lists are searched
        // together.
        QStringList calls = window.calls + media.calls;
        QVERIFY2(calls.contains(call), qPrintable(calls.join(", ")));
        // Finding the expected call is not enough: a Replay must not come with a seek, and a seek
        // must happen exactly once.
        QCOMPARE(calls.filter(QStringLiteral("Seek")).size(), call.startsWith("Seek") ? 1 : 0);
        QVERIFY(window.calls.contains(QStringLiteral("ShowPlayStateIcon 1")));
    }

    void playPauseToggles()
    {
        FakePlayerWindow window;
        FakeMedia media;
        media.state = MediaControl::Playing;
        media.position = 10;
        media.duration = 100;
        // A title alone is enough to play; no file is current in this test.
        m_hub->SetTitle(QStringLiteral("本地.mkv"));
        CBottomBar bar(&window.window);
        bar.PlayPause();
        QCOMPARE(media.state, int(MediaControl::Paused));
        // The tip names what the next click will do, so a paused player offers to play.
        QCOMPARE(bar.GetButton(CBottomBar::Play)->GetTipText(), QStringLiteral("点击播放"));
        bar.PlayPause();
        QCOMPARE(media.state, int(MediaControl::Playing));
        QCOMPARE(bar.GetButton(CBottomBar::Play)->GetTipText(), QStringLiteral("点击暂停"));
        QVERIFY(bar.IsReportRunning());
        // Without a title or a file nothing is played.
        m_hub->SetTitle(QString());
        bar.PlayPause();
        QCOMPARE(media.state, int(MediaControl::Playing));
    }

    void stalledTicksShowLoading()
    {
        FakePlayerWindow window;
        FakeMedia media;
        media.state = MediaControl::Playing;
        media.position = 5;
        media.duration = 100;
        CBottomBar bar(&window.window);
        // The first tick only notes the position. The next two find it still at 5 and are
        // tolerated, and the third one without progress brings up the loading sign.
        bar.Tick();
        for (int i = 0; i < 2; ++i) {
            bar.Tick();
            QVERIFY(!window.loading);
        }
        bar.Tick();
        QVERIFY(window.loading);
        QCOMPARE(bar.Slider()->value(), 5);
        // A single second of progress is enough to take the sign away again.
        media.position = 6;
        bar.Tick();
        QVERIFY(!window.loading);
        QCOMPARE(bar.TimeLabel()->text(), QStringLiteral("6 / 100"));
    }

    void subtitleFollowsThePlayClock()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.srt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:01,000 --> 00:00:02,000\n第一行\n第二行\n\n");
        // Closing writes out the buffered text before Load opens the file by its name.
        file.close();
        Lyrics::GetInstance()->Load(file.fileName());
        FakePlayerWindow window;
        FakeMedia media;
        CBottomBar bar(&window.window);
        media.playMs = 1500;
        bar.Tick();
        // Still inside the same cue, so this tick must send nothing. The list then holds the two
        // changes: the text at 1500 ms, and an empty text at 2500 ms, after the cue's end at 2000.
        bar.Tick();
        media.playMs = 2500;
        bar.Tick();
        QCOMPARE(window.subtitles, (QStringList{"第一行\n第二行", QString()}));
    }

    void notices_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The & inside the value u&1 becomes %26, as it would otherwise start a new parameter,
        // while those between the parameters are written &amp; because the address stands in an
        // HTML attribute.
        const QString link = QStringLiteral(
            "<a href=\"&amp;file_id=11&amp;sha1=AB&amp;appeal_unique_ids=u%261&amp;label=x\" "
            "style=\"color:rgb(153,217,234);text-decoration:none;\">申诉</a>");
        QTest::newRow("2 without a message") << 2 << ""
                                             << "获取播放信息失败";
        QTest::newRow("3 without a message") << 3 << ""
                                             << "视频转码中，请稍候";
        QTest::newRow("6 with a message") << 6 << "坏了"
                                          << "坏了";
        QTest::newRow("7 without a message") << 7 << ""
                                             << "视频含违规内容！";
        // The parts between the @@@ marks are the text, a code, the file id, the hash, the appeal
        // id and the label. The text is escaped because the tip is shown as HTML together with the
        // link.
        QTest::newRow("7 with 2003 and six parts") << 7 << "含<违规>内容@@@2003@@@11@@@AB@@@u&1@@@x"
                                                   << QStringLiteral("含&lt;违规&gt;内容") + link;
        // Only code 2003 adds the link, and the next row shows that it also needs all six parts.
        // Otherwise the first part is shown alone.
        QTest::newRow("7 with 2004") << 7 << "违规@@@2004@@@11@@@AB@@@u1@@@x"
                                     << "违规";
        QTest::newRow("7 with fewer than six parts") << 7 << "违规@@@2003@@@11"
                                                     << "违规";
        QTest::newRow("another state shows its message") << 8 << "失败"
                                                         << "失败";
    }

    void notices()
    {
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FakePlayerWindow window;
        CBottomBar bar(&window.window);
        m_hub->SetPlayState(state, message);
        bar.Tick();
        // A second tick with no new state must not repeat the notice. The two ticks together give
        // the text and then one empty tip.
        bar.Tick();
        QCOMPARE(window.tips.first(), shown);
        // Each state is noticed once.
        QCOMPARE(window.tips.size(), 2);
        QCOMPARE(window.tips.last(), QString());
        // The bar uses the state up, so whoever sets the same one again gets a new notice.
        QCOMPARE(m_hub->GetPlayState(), 0);
    }

    void onePromptWhileTheTickRuns()
    {
        FakePlayerWindow window;
        const qint64 id = MakeCurrent();
        CBottomBar bar(&window.window);
        QVERIFY(bar.IsTickRunning());
        bool tickStopped = false;
        // Runs while the dialog is open. The tick called by hand stands for one that arrives in
        // the dialog's event loop; if it opened another dialog, this hook would run again inside
        // itself.
        window.inDialog = [&] {
            tickStopped = !bar.IsTickRunning();
            bar.Tick();
        };
        m_hub->SetPlayState(3, QString());
        bar.Tick();
        QVERIFY(tickStopped);
        QCOMPARE(window.calls.filter(QStringLiteral("RunTranscodeDialog")),
                 QStringList{QStringLiteral("RunTranscodeDialog %1").arg(id)});
        // The timer has to start again once the dialog is closed, or the bar would stand still
        // from then on.
        QVERIFY(bar.IsTickRunning());
    }

    void historyReportReachesTheService()
    {
        FakePlayerWindow window;
        FakeMedia media;
        media.state = MediaControl::Playing;
        media.position = 300;
        media.duration = 1200;
        const qint64 id = MakeCurrent();
        CBottomBar bar(&window.window);
        // Shortened before UpdatePlayState starts the reports, so the test need not wait for the
        // usual period.
        bar.SetReportPeriodForTest(20);
        bar.UpdatePlayState(false);
        QVERIFY(bar.IsReportRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!m_api.PlayerRecord().history.isEmpty(), 20000);
        const FakeWatch watch = m_api.PlayerRecord().history.first();
        QCOMPARE(watch.fileId, id);
        QCOMPARE(watch.time, 300);
        QVERIFY(!watch.watchEnd);
        // Both start with values the checks below reject, so GetHistory has to fill them in for
        // the test to pass.
        int position = -1;
        bool end = true;
        m_hub->GetHistory(QString::number(id), &position, &end);
        QCOMPARE(position, 300);
        QVERIFY(!end);
        media.state = MediaControl::Paused;
        // A paused player must stop reporting.
        bar.UpdatePlayState(false);
        QVERIFY(!bar.IsReportRunning());
        // At the end the report says watched to the end.
        media.position = 1200;
        bar.SaveProgress();
        // Read without waiting, unlike the first report, so SaveProgress has to have delivered its
        // own by the time it returns.
        QVERIFY(m_api.PlayerRecord().history.first().watchEnd);
    }

    void layout_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<int>("speedX");
        QTest::addColumn<int>("trackX");
        // The offsets count from the right edge. The buttons shown only for a cloud file push
        // speed and track 54 pixels further left, and the two stay 50 apart in both rows.
        QTest::newRow("cloud file") << true << 1000 - 345 << 1000 - 395;
        QTest::newRow("local file") << false << 1000 - 291 << 1000 - 341;
    }

    void layout()
    {
        QFETCH(bool, cloud);
        QFETCH(int, speedX);
        QFETCH(int, trackX);
        FakePlayerWindow window;
        window.window.resize(1000, 600);
        // Set before the bar is built, as the positions are checked right after the constructor
        // without another layout.
        if (cloud)
            MakeCurrent();
        CBottomBar bar(&window.window);
        QCOMPARE(bar.geometry(), QRect(0, 540, 1000, 60));
        // isHidden and not isVisible, since the window is never shown and no button in it would
        // count as visible.
        for (auto button : {CBottomBar::Album, CBottomBar::Next, CBottomBar::Subtitle})
            QCOMPARE(!bar.GetButton(button)->isHidden(), cloud);
        QCOMPARE(bar.GetButton(CBottomBar::Speed)->x(), speedX);
        QCOMPARE(bar.GetButton(CBottomBar::AudioTrack)->x(), trackX);
    }

    void emptyDefinitionsOpenNoMenu()
    {
        FakePlayerWindow window;
        CBottomBar bar(&window.window);
        QVERIFY(!bar.CreateDefinitionMenu());
        bar.SetDefinitions(QStringLiteral("超清"),
                           {{4, QStringLiteral("1080P")}, {3, QStringLiteral("超清")}});
        QMenu *menu = bar.CreateDefinitionMenu();
        QCOMPARE(menu->actions().size(), 2);
        // Definitions come in as 4, 3 and are listed as 3, 4, so the second action is 1080P.
        QCOMPARE(menu->actions()[0]->data().toInt(), 3);
        QSignalSpy chosen(&bar, &CBottomBar::changeDisplay);
        bar.onMenuTrig(menu->actions()[1]);
        QCOMPARE(chosen.size(), 1);
        // The signal carries the definition's number, not its place in the menu, which would be 1.
        QCOMPARE(chosen[0][0].toInt(), 4);
        delete menu;
    }

    void subtitleMenuEntries()
    {
        FakePlayerWindow window;
        const qint64 id = MakeCurrent();
        SubtitleInfo first;
        first.title = QStringLiteral("简体中文");
        first.selected = true;
        SubtitleInfo second;
        second.title = QStringLiteral("English");
        // Subtitles are kept by file id, so the file has to be current for the menu to find them.
        m_hub->SetSubtitles(QString::number(id), {first, second});
        CBottomBar bar(&window.window);
        int widest = 0;
        QMenu *menu = bar.CreateSubtitleMenu(&widest);
        QStringList texts;
        for (QAction *action : menu->actions()) {
            auto *entry = qobject_cast<CMenuWidget *>(
                static_cast<QWidgetAction *>(action)->defaultWidget());
            texts << (entry->IsSeparator() ? QStringLiteral("-") : entry->GetText());
        }
        // The selected title gets a dot and the other one three spaces in its place, so that the
        // texts line up.
        QCOMPARE(
            texts,
            (QStringList{
                "● 简体中文", "   English", "-", "上传本地字幕", "上传云盘字幕", "-", "显示设置"}));
        // Seven entries of 24 less 36 give 132: the five texts take 120, which leaves 6 for each
        // of the two separators.
        QCOMPARE(menu->height(), 24 * 7 - 36);
        // Fixed entries have negative numbers, apart from the places of the subtitles: -4 asks for
        // the choice from the cloud drive and -1 for the display settings.
        bar.onSubtitleMenuTrig(ActionWithData(menu, -4));
        bar.onSubtitleMenuTrig(ActionWithData(menu, -1));
        QCOMPARE(window.calls, (QStringList{"SendSelectSubtitle", "RunSubtitleSettings"}));
        delete menu;
        // init does not clear the subtitles, so the test does it here.
        m_hub->ClearSubtitles();
    }

    void emptyTrackListIs22High()
    {
        AudioTrackWnd tracks;
        // The height is 22 and 20 more for each track, hence 42 for one and 62 for two in the
        // tests below.
        QCOMPARE(tracks.SetTracks({}), 22);
        QCOMPARE(tracks.height(), 22);
        QCOMPARE(tracks.List()->count(), 0);
    }

    void clickingTheMarkedTrackOnlyHides()
    {
        FakePlayerWindow window;
        MakeCurrent();
        m_hub->SetAudioTrack(0);
        AudioTrackWnd tracks;
        QCOMPARE(tracks.SetTracks({QStringLiteral("国语"), QStringLiteral("粤语")}), 62);
        QCOMPARE(tracks.List()->item(0)->text(), QStringLiteral("● 国语"));
        QCOMPARE(tracks.List()->item(1)->text(), QStringLiteral("   粤语"));
        tracks.show();
        // Track 0 is already playing, so the click closes the popup without asking the window to
        // switch.
        tracks.onListItemClicked(tracks.List()->item(0));
        QVERIFY(tracks.isHidden());
        QVERIFY(window.calls.isEmpty());
        tracks.show();
        tracks.onListItemClicked(tracks.List()->item(1));
        QVERIFY(tracks.isHidden());
        QCOMPARE(window.calls, QStringList{"SelectAudioTrack 1"});
    }

    void localFileShowsNoTrackPopup()
    {
        FakePlayerWindow window;
        // The window does offer a track, so the popup stays away because the file is local and not
        // because the list is empty.
        window.tracks = QStringList{QStringLiteral("国语")};
        CBottomBar bar(&window.window);
        bar.ShowAudioTrackPopup();
        QVERIFY(bar.AudioTrackPopup()->isHidden());
        // The file becomes current after the bar was built, so the bar has to check at each call
        // and not once at the start.
        MakeCurrent();
        bar.ShowAudioTrackPopup();
        QVERIFY(!bar.AudioTrackPopup()->isHidden());
        QCOMPARE(bar.AudioTrackPopup()->height(), 42);
        bar.HidePopup();
        QVERIFY(bar.AudioTrackPopup()->isHidden());
    }

    void pressNearTheTopOfTheVolumeSlider()
    {
        // Well below the top, so the press is sure to change the value.
        m_hub->SetVolume(30);
        CAudioControl control;
        control.show();
        QSignalSpy updates(&control, &CAudioControl::updateAudio);
        QTest::mousePress(control.Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 2));
        // The slider jumps to the place pressed. A few steps are allowed because the press lands
        // two pixels below the edge.
        QVERIFY2(control.Slider()->value() >= 97,
                 qPrintable(QString::number(control.Slider()->value())));
        QCOMPARE(m_hub->GetVolume(), control.Slider()->value());
        QCOMPARE(control.Label()->text(), QString::number(control.Slider()->value()));
        QCOMPARE(updates.size(), 1);
        // Released before the spy is cleared, so that a signal from the release is not blamed on
        // Refresh, which must raise none when the volume is unchanged.
        QTest::mouseRelease(control.Slider(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 2));
        updates.clear();
        control.Refresh();
        QCOMPARE(updates.size(), 0);
    }

    void volumePopupFollowsTheBar()
    {
        FakePlayerWindow window;
        CBottomBar bar(&window.window);
        bar.ShowVolumePopup();
        QVERIFY(bar.VolumePopup());
        QCOMPARE(bar.VolumePopup()->size(), QSize(75, 215));
        bar.ChangeVolume(true);
        // Changing the volume on the bar must also move the slider of the open popup, from the 50
        // set by init to 60.
        QCOMPARE(bar.VolumePopup()->Slider()->value(), 60);
        bar.HidePopup();
        // Hiding leaves no volume popup at all, whereas the audio track popup stays and is merely
        // hidden.
        QVERIFY(!bar.VolumePopup());
    }
};

VYN_TEST_MAIN(TestPlayerBottomBar)
#include "tst_playerbottombar.moc"
