#include "music/CBottomBar.h"
#include "music/CContentWnd.h"
#include "music/CFileUrlThread.h"
#include "music/CLabelThumb.h"
#include "music/CMusicData.h"
#include "music/CPlayItem.h"
#include "music/CPlayListView.h"
#include "music/MusicProfile.h"
#include "music/MusicResources.h"
#include "music/Player.h"
#include "music/Requester.h"
#include "player/CRequestHttps.h"
#include "player/DataCenter.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/CTextLabel.h"
#include "player/controls/MySlider.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/CDecodeThread.h"
#include "player/engine/CMediaThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/ThreadManager.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/media/TestClips.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/LogCapture.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QTimer>

#include <memory>

using music::CBottomBar;
using music::CMusicData;
using music::CPlayItem;
using music::Player;
using player::Media;

namespace {
constexpr int kWaitMs = 30000;
constexpr int kLongExchangeMs = 60000;
// More than a row ever asks of a gate once it is opened.
constexpr int kGateTurns = 1000;

// The engine's open of one address, begun only once the gate lets it.
class GatedOpen : public player::CMediaThread
{
public:
    explicit GatedOpen(std::shared_ptr<QSemaphore> gate)
        : m_gate(std::move(gate))
    {}

protected:
    void run() override
    {
        m_gate->acquire();
        CMediaThread::run();
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
};

QImage Picture(const QString &path)
{
    return QPixmap(path).toImage();
}

QList<PlayerFileInfo> Entries(int count, const QString &folder)
{
    QList<PlayerFileInfo> entries;
    for (int i = 0; i < count; ++i) {
        entries.append({QStringLiteral("第%1首.mp3").arg(i + 1),
                        QStringLiteral("t%1").arg(i),
                        // Without pick codes the track-address thread leaves no tips.
                        QString(),
                        QString(),
                        folder});
    }
    return entries;
}
} // namespace

// The music player's window in the test's process: its records from the fake
// main client, the transport bar, the play list and the track tick with the
// fake's play addresses.
class TestMusicWindow : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    RecordingSink m_sink;
    CMusicData *m_hub = CMusicData::GetInstance();
    Media *m_media = Media::GetInstance();
    Player *m_window = nullptr;
    FakeMain *m_main = nullptr;
    // The main client runs for the whole suite: the window's watch would
    // otherwise close it at every tick of a run slower than one tick.
    MainLockHolder m_mainLock;
    int m_exits = 0;
    QString m_cookie;

    CBottomBar *Bar() { return m_window->BottomBar(); }
    music::CPlayListView *List() { return m_window->Content()->List(); }
    CPlayItem *Row(int i) { return static_cast<CPlayItem *>(List()->Rows().at(i)); }
    QStringList Selected()
    {
        QStringList ids;
        List()->GetSelectedItems(ids);
        return ids;
    }

    PlayerListInfo Header(const QString &folder, const QString &play)
    {
        PlayerListInfo header;
        header.userId = QString::number(FakePlayerApi::kUserId);
        header.cookie = m_cookie;
        header.folderId = folder;
        header.fileId = play;
        header.clientVersion = QStringLiteral("36.0.0");
        header.firstChunk = 1;
        return header;
    }

    // Through the window, which first ends an open still running on the
    // media thread: a bare close let that open start playing afterwards,
    // and its threads then ran into the program's exit.
    void DestroyWindow()
    {
        m_window->OpenTrack(QString());
        delete m_window;
        m_window = nullptr;
    }

    // Only the track's own: the list of an earlier row goes on playing, and
    // its worker asks again for a refused track every 10 s.
    int AddressRequests(qint64 track)
    {
        int count = 0;
        for (const FakeRequest &request : m_api.RequestsTo("GET", "/pc/music/musicplay"))
            count += request.params.value(QStringLiteral("music_id")) == QString::number(track);
        return count;
    }

    // Sends a list and waits for all its replies.
    void SendList(const PlayerListInfo &header, const QList<PlayerFileInfo> &entries)
    {
        const int before = m_main->Replies().size();
        const int sent = m_main->ListRecordsSent();
        m_main->SendPlayerList(header, entries);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->ListFinished(), kWaitMs);
        const int records = m_main->ListRecordsSent() - sent;
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Replies().size(), before + records, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        // The engine's reads go through FFmpeg, which takes the proxy from the environment.
        qputenv("http_proxy",
                QByteArray("http://127.0.0.1:") + QByteArray::number(m_api.Service().Port()));
        InitMusicResources();
        music::InstallMusicHooks();
        player::CAudioRenderThread::SetDeviceForTest(&m_sink);
        QMap<QString, QString> cookies;
        QString userId;
        player::DataCenter::GetInstance()->GetLoginInfo(&cookies, &userId);
        m_cookie = cookies.value(QStringLiteral("cookie"));
        Player::SetExitForTest([this] { ++m_exits; });
        QVERIFY(m_mainLock.Hold());
        m_window = new Player;
        m_window->resize(800, 600);
        m_window->show();
        m_main = new FakeMain(CompanionProgram::Music, this);
        m_main->Connect();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->IsConnected(), kWaitMs);
    }

    void cleanupTestCase()
    {
        if (m_window)
            DestroyWindow();
        Player::SetExitForTest({});
    }

    // A row that lets the main client go brings it back for the next.
    void cleanup()
    {
        if (m_mainLock.ChildPid() == 0)
            QVERIFY(m_mainLock.Hold());
    }

    // Written in pieces, a record is still taken once.
    void recordInChunksIsHandledOnce()
    {
        m_main->SetChunking({100000, 7});
        SendList(Header(QStringLiteral("f1"), QStringLiteral("t1")), Entries(3, "f1"));
        m_main->SetChunking({});
        const SubAppInfo reply = m_main->Replies().last();
        QCOMPARE(reply.command, int(CMD_READ_COMPLETED));
        QCOMPARE(reply.textA, QStringLiteral("f1"));
        QCOMPARE(reply.senderId, QString::fromLatin1("8d3b5f7a9c1e4b6d8f0a2c4e6b8d1f3a5c7e9b0d"));
        QCOMPARE(reply.taskCount, 0);
        player::CDirNode list;
        m_hub->GetPlayList(&list);
        QCOMPARE(list.GetChilds().size(), 3);
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("t1"));
        QVERIFY(m_hub->GetUserAgent().endsWith(QStringLiteral("VynDesktop/36.0.0")));
    }

    void otherFoldersChunkIsAnsweredButDropped()
    {
        SendList(Header(QStringLiteral("f1"), QStringLiteral("t0")), Entries(2, "f1"));
        PlayerListInfo late = Header(QStringLiteral("f9"), QStringLiteral("x"));
        late.firstChunk = 0;
        late.entries = Entries(4, "f9");
        const int before = m_main->Replies().size();
        m_main->SendRaw(late.Encode());
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Replies().size(), before + 1, kWaitMs);
        QCOMPARE(m_main->Replies().last().textA, QStringLiteral("f9"));
        QCOMPARE(m_hub->GetPlayListId(), QStringLiteral("f1"));
        player::CDirNode list;
        m_hub->GetPlayList(&list);
        QCOMPARE(list.GetChilds().size(), 2);
    }

    void emptyListKeepsTheRequestedTrackWithoutPlaying()
    {
        SendList(Header(QStringLiteral("f2"), QStringLiteral("gone")), {});
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("gone"));
        QCOMPARE(m_hub->GetPlayListId(), QStringLiteral("f2"));
        m_window->CheckTrack();
        QVERIFY(m_window->OpenedTrackForTest().isEmpty());
        QCOMPARE(m_media->GetState(), int(player::MEDIA_STOPPED));
    }

    void listRowsAreNumberedByListPosition()
    {
        QList<PlayerFileInfo> entries = Entries(60, "f3");
        entries[1].name = QStringLiteral("很长的名字").repeated(25) + QStringLiteral(".flac");
        SendList(Header(QStringLiteral("f3"), QStringLiteral("t0")), entries);
        m_window->CheckTrack();
        QVERIFY(Row(0)->Number()->GetText().isEmpty());
        QVERIFY(Row(0)->Number()->HasPicture());
        QCOMPARE(Row(1)->Number()->GetText(), QStringLiteral("02"));
        QCOMPARE(Row(2)->Number()->GetText(), QStringLiteral("03"));
        const QString shown = Row(1)->Name()->text();
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY2(shown.endsWith(QStringLiteral(".flac")), qPrintable(shown));
    }

    // The requested file that is not on the first screen becomes the first row.
    void requestedTrackIsScrolledToTheTop()
    {
        SendList(Header(QStringLiteral("f4"), QStringLiteral("t44")), Entries(60, "f4"));
        QCOMPARE(List()->ScrollBar()->value(), 44);
        QCOMPARE(Row(0)->Item()->data(Qt::UserRole).toString(), QStringLiteral("t44"));
        QCOMPARE(Row(1)->Number()->GetText(), QStringLiteral("46"));
        QVERIFY(Selected().isEmpty());
    }

    void nameClickPlaysAndEmptySpaceSelects()
    {
        SendList(Header(QStringLiteral("f5"), QStringLiteral("t0")), Entries(5, "f5"));
        player::CTextLabel *name = Row(2)->Name();
        const QPoint onText(5, name->height() / 2);
        QTest::mouseMove(name, onText);
        QVERIFY(name->IsHovered());
        QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, onText);
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("t2"));
        QCOMPARE(Selected(), QStringList{QStringLiteral("t2")});

        QListWidget *rows = List()->List();
        const QRect row = rows->visualItemRect(Row(3)->Item());
        QTest::mouseClick(rows->viewport(),
                          Qt::LeftButton,
                          Qt::NoModifier,
                          QPoint(row.right() - 20, row.center().y()));
        QCOMPARE(Selected(), QStringList{QStringLiteral("t3")});
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("t2"));
        // Return plays the selected row.
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("t3"));
    }

    void speedMenuEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("button");
        QTest::addColumn<float>("speed");
        QTest::newRow("first") << 0 << "0.5"
                               << "x0.5" << 0.5f;
        QTest::newRow("second") << 1 << "0.75"
                                << "x0.75" << 0.75f;
        QTest::newRow("normal") << 2 << "1.0"
                                << "x1.0" << 1.0f;
        QTest::newRow("last") << 6 << "2.0"
                              << "x2.0" << 2.0f;
    }

    void speedMenuEntries()
    {
        QFETCH(int, index);
        QFETCH(QString, entry);
        QFETCH(QString, button);
        QFETCH(float, speed);
        QMenu *menu = Bar()->CreateSpeedMenu();
        QCOMPARE(menu->actions().size(), 7);
        QAction *action = menu->actions().at(index);
        QCOMPARE(CBottomBar::SpeedText(action->data().toInt()), entry);
        action->trigger();
        QCOMPARE(Bar()->SpeedButton()->text(), button);
        QCOMPARE(m_hub->GetSpeed(), speed);
        delete menu;
    }

    void playOrderCycles()
    {
        const QStringList pictures{"random", "danqu", "xunhuan"};
        const QList<int> modes{CMusicData::Random, CMusicData::Single, CMusicData::ListLoop};
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(Bar()->OrderButton(), Qt::LeftButton);
            QCOMPARE(m_hub->GetPlayMode(), modes.at(i));
            QCOMPARE(Bar()->OrderButton()->CurrentImage().toImage(),
                     Picture(QStringLiteral(":img/%1.png").arg(pictures.at(i))));
        }
    }

    void muteAndRestore()
    {
        Bar()->VolumeSlider()->setValue(70);
        QCOMPARE(m_hub->GetVolume(), 70);
        QTest::mouseClick(Bar()->VolumeButton(), Qt::LeftButton);
        QCOMPARE(Bar()->VolumeSlider()->value(), 0);
        QCOMPARE(m_hub->GetVolume(), 0);
        QCOMPARE(Bar()->VolumeButton()->CurrentImage().toImage(),
                 Picture(QStringLiteral(":img/mute.png")));
        QTest::mouseClick(Bar()->VolumeButton(), Qt::LeftButton);
        QCOMPARE(Bar()->VolumeSlider()->value(), 70);
        QCOMPARE(m_hub->GetVolume(), 70);
    }

    void sliderPressPausesAndReleaseSeeks()
    {
        m_media->Reset();
        m_media->SetState(player::MEDIA_PLAYING);
        Bar()->Slider()->setRange(0, 100);
        emit Bar()->Slider()->sliderPressed();
        QCOMPARE(m_media->GetState(), int(player::MEDIA_PAUSED));
        QVERIFY(!Bar()->IsProgressTimerRunning());
        Bar()->Slider()->setValue(42);
        QCOMPARE(Bar()->TimeLabel()->text(), QStringLiteral("00:00:42 / 00:00:00"));
        emit Bar()->Slider()->sliderReleased();
        QCOMPARE(m_media->GetSeekTarget(), 42000LL);
        QCOMPARE(m_media->GetState(), int(player::MEDIA_SEEKING));
        QVERIFY(Bar()->IsProgressTimerRunning());
        m_media->Reset();
    }

    void tipTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString link
            = QStringLiteral("<a href=\"&amp;file_id=f%201&amp;sha1=s&amp;appeal_unique_ids=u%26x"
                             "&amp;label=l\" style=\"color:rgb(0,0,128);text-decoration:none;\">"
                             "申诉</a>");
        QTest::newRow("2002 has no link") << 7 << "违规@@@2002@@@f@@@s@@@u@@@l"
                                          << "违规";
        QTest::newRow("2003 with six parts links the appeal")
            << 7 << "违规<b>@@@2003@@@f 1@@@s@@@u&x@@@l"
            << "违规&lt;b&gt;" + link;
        QTest::newRow("2003 with fewer parts has no link") << 7 << "违规@@@2003@@@f@@@s@@@u"
                                                           << "违规";
        QTest::newRow("refused without text") << 7 << ""
                                              << "视频含违规内容！";
        QTest::newRow("transcoding without text") << 3 << ""
                                                  << "视频转码中，请稍候";
        QTest::newRow("failed without text") << 6 << ""
                                             << "播放失败";
        QTest::newRow("the service's text stays plain") << 3 << "<i>稍候</i>"
                                                        << "&lt;i&gt;稍候&lt;/i&gt;";
        QTest::newRow("no tip") << 0 << ""
                                << "";
    }

    void tipTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(CBottomBar::TipText(type, text), shown);
    }

    void appealLinkAsksTheMainClientToOpenIt()
    {
        m_hub->SetTip(7, QStringLiteral("违规@@@2003@@@f1@@@s1@@@u1@@@l1"));
        Bar()->ShowTip();
        QVERIFY(m_window->Tips()->isVisible());
        QCOMPARE(m_window->Tips()->styleSheet(), QStringLiteral("color:#ff0000;"));
        const int before = m_main->Replies().size();
        emit m_window->Tips()->linkActivated(
            QStringLiteral("&file_id=f1&sha1=s1&appeal_unique_ids=u1&label=l1"));
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Replies().size(), before + 1, kWaitMs);
        const SubAppInfo reply = m_main->Replies().last();
        QCOMPARE(reply.command, int(CMD_OPEN_URL));
        QCOMPARE(reply.textA, QStringLiteral("music"));
        QVERIFY(reply.textB.startsWith(QStringLiteral("http://www.")));
        QVERIFY(reply.textB.endsWith(
            QStringLiteral("/?ct=public_share&ac=appeal&showType=preview&file_id=f1&sha1=s1"
                           "&appeal_unique_ids=u1&label=l1")));
        m_hub->SetTip(0, QString());
    }

    // From the records to the sound: the first track is refused by the
    // service, its tip shows and the player moves on to the second, which plays.
    void tickSkipsARefusedTrackAndPlaysTheNext()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("歌单"));
        const QByteArray flac = TestFiles::Read(TestClips::Path(TestClips::Flac));
        QVERIFY(!flac.isEmpty());
        const qint64 first
            = m_api.AddFile(QStringLiteral("一.flac"), flac, folder, {{"music_error", QString()}});
        const qint64 second = m_api.AddFile(QStringLiteral("二.flac"), flac, folder);
        QList<PlayerFileInfo> entries;
        for (const qint64 id : {first, second}) {
            entries.append({id == first ? QStringLiteral("一.flac") : QStringLiteral("二.flac"),
                            QString::number(id),
                            m_api.PickCode(id),
                            m_api.Sha1(id),
                            QString::number(folder)});
        }
        m_sink.Clear();
        SendList(Header(QString::number(folder), QString::number(first)), entries);
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetCurrentId(), QString::number(second), kWaitMs);
        QVERIFY(m_window->Tips()->text().contains(QStringLiteral("视频转码中，请稍候")));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->OpenedTrackForTest(), QString::number(second), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_sink.Bytes().size() > 100000, kWaitMs);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("二.flac"));
        // The sound can start before the next track tick shows the name.
        QTRY_COMPARE_WITH_TIMEOUT(Bar()->NameLabel()->text(), QStringLiteral("二.flac"), kWaitMs);
    }

    // At a track change the bar shows the new name with the new track's start,
    // never beside the time the other track had reached, and the engine's
    // time of that track stays off the bar while the new one opens. The test
    // holds the turns: the first track's end waits, so that it cannot move
    // the list on by itself, the second track's open waits on a gate, and the
    // track tick and the progress tick run by hand.
    void trackChangeShowsNameAndTimeTogether()
    {
        const QString start = QStringLiteral("00:00:00 / 00:00:00");
        auto endGate = std::make_shared<QSemaphore>();
        auto openGate = std::make_shared<QSemaphore>();
        player::CDecodeThread::SetEndHookForTest([endGate] { endGate->acquire(); });
        // The output that keeps time: the track plays as long as it lasts.
        player::CAudioRenderThread::SetDeviceForTest(nullptr);
        const auto release = qScopeGuard([this, endGate, openGate] {
            // Paused, the held end is not marked when it goes on.
            m_media->Pause();
            player::CDecodeThread::SetEndHookForTest({});
            endGate->release(kGateTurns);
            player::ThreadManager::GetInstance()->SetCreatorForTest(
                player::ThreadManager::MediaOpen, {});
            openGate->release(kGateTurns);
            player::CAudioRenderThread::SetDeviceForTest(&m_sink);
        });
        const qint64 folder = m_api.AddFolder(QStringLiteral("换曲"));
        const QByteArray flac = TestFiles::Read(TestClips::Path(TestClips::Flac));
        QVERIFY(!flac.isEmpty());
        const QStringList names{QStringLiteral("甲.flac"), QStringLiteral("乙.flac")};
        QList<PlayerFileInfo> entries;
        for (const QString &name : names) {
            const qint64 id = m_api.AddFile(name, flac, folder);
            entries.append({name,
                            QString::number(id),
                            m_api.PickCode(id),
                            m_api.Sha1(id),
                            QString::number(folder)});
        }
        QLabel *name = Bar()->NameLabel();
        QLabel *time = Bar()->TimeLabel();
        SendList(Header(QString::number(folder), entries.first().fileId), entries);
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), names.first(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!time->text().startsWith(QStringLiteral("00:00:00")), kWaitMs);
        // The second track's address, fetched ahead as the track-address
        // thread would: a tick without it would close the engine instead.
        QString address;
        QString error;
        music::Requester::GetInstance()->GetMusicPlayUrl(entries.at(1).fileId, &address, &error);
        QVERIFY2(!address.isEmpty(), qPrintable(error));
        m_hub->SetTrackUrl(entries.at(1).fileId, address);
        player::ThreadManager::GetInstance()->SetCreatorForTest(
            player::ThreadManager::MediaOpen, [openGate] { return new GatedOpen(openGate); });

        // From the click to the last look nothing returns to the event loop.
        QTest::mouseClick(Bar()->NextButton(), Qt::LeftButton);
        QCOMPARE(m_hub->GetCurrentId(), entries.at(1).fileId);
        m_window->CheckTrack();
        QVERIFY(m_window->IsOpening());
        QCOMPARE(name->text(), names.at(1));
        QCOMPARE(time->text(), start);
        // The engine still plays the first track, past its first second.
        QCOMPARE(m_media->GetState(), int(player::MEDIA_PLAYING));
        QString engineTime;
        m_media->GetProgress(&engineTime, nullptr, nullptr);
        QVERIFY2(!engineTime.startsWith(QStringLiteral("00:00:00")), qPrintable(engineTime));
        Bar()->TickForTest();
        QCOMPARE(time->text(), start);
    }

    void exitTextAnywhereClosesTheWindow()
    {
        PlayerListInfo exit = Header(QStringLiteral("f1"), QStringLiteral("EXITAPPEAL"));
        const int exits = m_exits;
        m_main->SendRaw(exit.Encode());
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, exits + 1, kWaitMs);
    }

    void closesWhenTheMainClientIsGone_data()
    {
        QTest::addColumn<bool>("mainRuns");
        QTest::newRow("main client runs") << true;
        QTest::newRow("lock free") << false;
    }

    void closesWhenTheMainClientIsGone()
    {
        QFETCH(bool, mainRuns);
        if (!mainRuns)
            m_mainLock.Release();
        const int exits = m_exits;
        m_window->CheckMainClientForTest();
        QCOMPARE(m_exits, exits + (mainRuns ? 0 : 1));
    }

    // Last: the window goes while its track-address request hangs on the
    // service. The request is aborted and the thread gone with the window, so
    // nothing of it runs on into the application's end.
    void destroyingTheWindowEndsItsHangingAddressRequest()
    {
        const qint64 folder = m_api.AddFolder(QStringLiteral("停住"));
        const qint64 track
            = m_api.AddFile(QStringLiteral("慢.mp3"), QByteArray("ID3 slow"), folder);
        const QList<PlayerFileInfo> entries{{QStringLiteral("慢.mp3"),
                                             QString::number(track),
                                             m_api.PickCode(track),
                                             m_api.Sha1(track),
                                             QString::number(folder)}};
        m_api.Service().SetFault("GET", "webapi", "/pc/music/musicplay", FakeFault::Hanging());
        // Ended by the window, not by the exchange's own time-out.
        player::CRequestHttps::SetTimeoutMsForTest(kLongExchangeMs);
        SendList(Header(QString::number(folder), QString::number(track)), entries);
        QTRY_COMPARE_WITH_TIMEOUT(AddressRequests(track), 1, kWaitMs);
        const QPointer<music::CFileUrlThread> thread = m_window->UrlThreadForTest();
        QVERIFY(thread && thread->isRunning());
        LogCapture log;
        DestroyWindow();
        player::CRequestHttps::SetTimeoutMsForTest(30000);
        QVERIFY(!log.Matching(QStringLiteral("RequestHttps quit")).isEmpty());
        QCOMPARE(log.Matching(QStringLiteral("RequestHttps is timeout")), QStringList());
        QVERIFY(thread.isNull());
        m_api.Service().ClearFaults();
    }
};

VYN_TEST_MAIN(TestMusicWindow)
#include "tst_musicwindow.moc"
