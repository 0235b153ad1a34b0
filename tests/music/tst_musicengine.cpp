/*
 * Runs the shared playback engine over short clips and checks seeking, the reported position, the
 * end of a track and its replay. Rendered audio goes into one RecordingSink, whose frame count
 * tells how much was played, while the play list and the current id live in the CMusicData
 * singleton. Hooks and sink are installed once; each test then starts from the list a, b with a
 * current, and the engine is closed after it. Playback goes on in the engine's threads, so its
 * results are polled for with a time limit.
 */
#include "music/CMusicData.h"
#include "music/MusicProfile.h"
#include "player/CFileNode.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/EngineThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/ThreadManager.h"
#include "testing/media/TestClips.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestMain.h"

using music::CMusicData;
using namespace player;

namespace {
constexpr int kWaitMs = 60000;

// Stands in for the audio thread where a test keeps the position still.
class StillThread : public EngineThread
{
    Q_OBJECT
protected:
    void run() override
    {
        while (!IsQuitting())
            Nap(5);
    }
};

void SetList(const QStringList &ids, const QString &current)
{
    player::CDirNode list;
    list.SetId(QStringLiteral("folder"));
    for (const QString &id : ids) {
        player::CFileNode track;
        track.SetId(id);
        track.SetType(1);
        list.AddChild(&track);
    }
    CMusicData::GetInstance()->SetPlayList(list);
    CMusicData::GetInstance()->SetCurrentId(current);
}

// The local starts at 0, so a -1 seen by a test was written by the engine.
int Position()
{
    int current = 0;
    Media::GetInstance()->GetProgress(nullptr, &current, nullptr);
    return current;
}
} // namespace

// The shared engine with the music player's profile.
class TestMusicEngine : public QObject
{
    Q_OBJECT

    RecordingSink m_sink;
    Media *m_media = Media::GetInstance();
    CMusicData *m_hub = CMusicData::GetInstance();

    bool Ended() { return m_media->GetState() == MEDIA_STOPPED; }

private slots:
    void initTestCase()
    {
        music::InstallMusicHooks();
        CAudioRenderThread::SetDeviceForTest(&m_sink);
        for (const auto clip : {TestClips::Flac, TestClips::Mp3Cover, TestClips::CutShort})
            QVERIFY(!TestClips::Path(clip).isEmpty());
    }

    void init()
    {
        m_sink.Clear();
        // singleModeReplaysWithoutReopening expects exactly 1, so opens counted in an earlier test
        // must not carry over.
        m_sink.opens = 0;
        m_hub->SetVolume(100);
        m_hub->SetSpeed(1.0f);
        m_hub->SetPlayMode(CMusicData::ListLoop);
        SetList({"a", "b"}, QStringLiteral("a"));
    }

    // Qt Test runs this after a failed test too, so a StillThread creator cannot reach the next
    // test, which needs real audio output.
    void cleanup()
    {
        m_media->Close();
        ThreadManager::GetInstance()->SetCreatorForTest(ThreadManager::AudioRender, {});
    }

    // No lead-in: the target is the asked second; the position is unknown until a frame plays.
    void seekLandsOnTheAskedSecond()
    {
        ThreadManager::GetInstance()->SetCreatorForTest(ThreadManager::AudioRender,
                                                        [] { return new StillThread; });
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Mp3Cover)), 0);
        // A position the seek has to discard: Seek(2) answers 2000, the asked second in
        // milliseconds, and the position then reads -1 instead of anything left from 1500.
        m_media->SetPosition(1500);
        QCOMPARE(m_media->Seek(2, nullptr), 2000LL);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(MEDIA_PLAYING), kWaitMs);
        QCOMPARE(m_media->GetSeekTarget(), -1LL);
        QCOMPARE(Position(), -1);
    }

    void positionReturnsWithTheNextFrame()
    {
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Flac)), 0);
        m_media->Pause();
        m_media->Seek(2, nullptr);
        // At least 2 and not exactly 2, since the position may have moved on between two polls.
        QTRY_VERIFY_WITH_TIMEOUT(Position() >= 2, kWaitMs);
    }

    void coverStreamIsNotPlayed()
    {
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Mp3Cover)), 0);
        // The cover counts as a video stream, so an index and a video render thread exist; what
        // must stay empty is the frame queue.
        QVERIFY(g_videoStreamIndex >= 0);
        QVERIFY(ThreadManager::GetInstance()->FindForTest(ThreadManager::VideoRender,
                                                          QStringLiteral("video")));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(), kWaitMs);
        QCOMPARE(OutVideoFrameQueue::GetInstance()->Size(), 0);
        // At 44100 frames a second a 4 s clip would give 176400 frames, and more than 158760 would
        // pass.
        const double expected = TestClips::Seconds(TestClips::Mp3Cover) * 44100.0;
        QVERIFY2(m_sink.Frames() > expected * 0.9, qPrintable(QString::number(m_sink.Frames())));
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("b"));
    }

    // The header states 15 s and the bytes end after about 5: the track still ends.
    void trackEndsBeforeItsStatedDuration()
    {
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::CutShort)), 0);
        int duration = 0;
        m_media->GetProgress(nullptr, nullptr, &duration);
        QCOMPARE(duration, 15);
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetCurrentId(), QStringLiteral("b"), kWaitMs);
        // 10 lies between the real and the stated length, so the track cannot have ended by
        // reaching the stated one.
        QVERIFY(Position() < 10);
    }

    void singleModeReplaysWithoutReopening()
    {
        m_hub->SetPlayMode(CMusicData::Single);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Flac)), 0);
        const double once = TestClips::Seconds(TestClips::Flac) * 44100.0;
        // More than one pass of frames can come only from a replay.
        QTRY_VERIFY_WITH_TIMEOUT(m_sink.Frames() > once * 1.5, kWaitMs);
        QCOMPARE(int(m_sink.opens), 1);
        QCOMPARE(m_hub->GetCurrentId(), QStringLiteral("a"));
    }
};

VYN_TEST_MAIN(TestMusicEngine)
#include "tst_musicengine.moc"
