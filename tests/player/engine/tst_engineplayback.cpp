#include "RecordingSurface.h"
#include "common/Clock.h"
#include "common/StringEncrypt.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Requester.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/CDecodeThread.h"
#include "player/engine/CVideoRenderThread.h"
#include "player/engine/EngineThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/InputPacketQueue.h"
#include "player/engine/Media.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/PlayerProfile.h"
#include "player/engine/ThreadManager.h"
#include "testing/keys/TestCodecKeys.h"
#include "testing/media/TestClips.h"
#include "testing/support/FakePlayerApi.h"
#include "testing/support/RecordingSink.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

using namespace player;

namespace {
// Leaves its loop when asked; stands in for the threads a test keeps still.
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

// Naps this many times their length last far past any wait of a test.
constexpr int kStretch = 100000;

// Holds the decode thread where it has found the end of the media: the first
// time until the test lets it go, later times until the test is over.
struct EndGate
{
    QSemaphore arrived;
    QSemaphore first;
    QSemaphore later;
    std::atomic<int> count{0};

    void Hold()
    {
        if (count++ == 0) {
            arrived.release();
            first.acquire();
        } else {
            later.acquire();
        }
    }
    void Open()
    {
        first.release();
        later.release(1000);
    }
};

// Sign changes per second of one channel of interleaved 16-bit samples.
double Crossings(const QByteArray &bytes, int channels, int rate)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const int frames = bytes.size() / (2 * channels);
    int crossings = 0;
    for (int i = 1; i < frames; ++i) {
        if ((samples[(i - 1) * channels] < 0) != (samples[i * channels] < 0))
            ++crossings;
    }
    return frames ? crossings * double(rate) / frames : 0;
}
} // namespace

// A media plays from open to end: audio is the master clock, seeks drop what
// lies before the asked second, and the end records the watch and moves on.
class TestEnginePlayback : public QObject
{
    Q_OBJECT

    FakePlayerApi m_api;
    RecordingSink m_sink;
    RecordingSurface m_surface;
    Media *m_media = Media::GetInstance();
    DataCenter *m_hub = DataCenter::GetInstance();
    ThreadManager *m_registry = ThreadManager::GetInstance();
    qint64 m_folder = 0;

    void KeepStill(std::initializer_list<int> types)
    {
        for (const int type : types)
            m_registry->SetCreatorForTest(type, [] { return new StillThread; });
    }

    // Two files of the fake's drive as the play list, the first current.
    QList<qint64> PlayList(const QByteArray &content)
    {
        QList<qint64> ids;
        CDirNode list;
        list.SetId(QString::number(m_folder));
        for (const QString &name : {QStringLiteral("一.mp4"), QStringLiteral("二.mp4")}) {
            const qint64 id = m_api.AddFile(name, content, m_folder);
            CFileNode file;
            file.SetId(QString::number(id));
            file.SetPickCode(m_api.PickCode(id));
            list.AddChild(&file);
            ids.append(id);
        }
        m_hub->SetPlayList(list);
        m_hub->SetCurrentFileId(QString::number(ids.first()));
        return ids;
    }

    // The play address the service hands out for the file.
    QString PlayAddress(qint64 id)
    {
        QString data;
        QString error;
        Requester::GetInstance()->GetVideoPlay(QString::number(id), &data, &error);
        QByteArray plain;
        StringEncrypt::GetInstance()->MDecode(
            data.toLatin1(), plain, QString::fromLatin1(TestCodecKeys::kPlayKeyA));
        const QJsonArray addresses
            = QJsonDocument::fromJson(plain).object().value("video_url").toArray();
        return addresses.isEmpty() ? QString()
                                   : addresses.first().toObject().value("url").toString();
    }

    bool Ended() { return m_media->GetState() == MEDIA_STOPPED; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        qputenv("http_proxy",
                QByteArray("http://127.0.0.1:") + QByteArray::number(m_api.Service().Port()));
        CAudioRenderThread::SetDeviceForTest(&m_sink);
        PlayerProfile::GetInstance()->SetSurface(&m_surface);
        m_folder = m_api.AddFolder(QStringLiteral("片"));
    }

    void init()
    {
        m_sink.Clear();
        m_surface.Clear();
        m_hub->SetSpeed(1.0f);
        m_hub->SetVolume(100);
        m_hub->SetPlayState(0, QString());
        m_hub->SetCurrentFileId(QString());
        // A case that failed midway must not leave its watch to the next one.
        m_api.Service().Edit([](FakeState &state) {
            state.Record(FakePlayerApi::kUserId).player.history.clear();
            return 0;
        });
    }

    void cleanup()
    {
        m_media->Close();
        for (const int type : {1, 2, 3, 4})
            m_registry->SetCreatorForTest(type, {});
        CAudioRenderThread::SetDeviceForTest(&m_sink);
        Clock::SetSourceForTest({});
    }

    void seekRecordsRequestAndTarget()
    {
        QString text;
        QCOMPARE(m_media->Seek(3, &text), 0LL);
        QCOMPARE(m_media->GetSeekRequest(), 3000LL);
        QCOMPARE(m_media->GetState(), int(MEDIA_SEEKING));
        QCOMPARE(text, QStringLiteral("00:00:00 / 00:00:00"));
        m_media->SetState(MEDIA_PLAYING);
        QCOMPARE(m_media->Seek(3, nullptr), 0LL); // the same target is left alone
        QCOMPARE(m_media->GetState(), int(MEDIA_SEEKING));
        QCOMPARE(m_media->Seek(-1, nullptr), -1LL);
        QCOMPARE(m_media->GetSeekRequest(), 3000LL);
        QCOMPARE(m_media->GetState(), int(MEDIA_SEEKING));
    }

    // With the decoders kept still, what the demux thread leaves after a seek.
    void seekClearsQueuesAndClocks_data()
    {
        QTest::addColumn<int>("clip");
        QTest::addColumn<int>("second");
        QTest::newRow("video and audio") << int(TestClips::H264Aac) << 6;
        QTest::newRow("audio only seeks the audio stream") << int(TestClips::AudioOnly) << 2;
    }

    void seekClearsQueuesAndClocks()
    {
        QFETCH(int, clip);
        QFETCH(int, second);
        KeepStill({ThreadManager::Decode, ThreadManager::VideoRender, ThreadManager::AudioRender});
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Kind(clip))), 0);
        m_media->Pause();
        OutAudioFrameQueue::GetInstance()->Push(av_frame_alloc());
        OutVideoFrameQueue::GetInstance()->Push(av_frame_alloc());
        m_media->SetAudioClock(500);
        m_media->SetVideoClock(500);

        const qint64 start
            = g_videoStreamIndex >= 0 ? m_media->GetVideoStart() : m_media->GetAudioStart();
        QCOMPARE(m_media->Seek(second, nullptr), (second - 5 > 0 ? second - 5 : 0) * 1000 + start);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(MEDIA_PLAYING), 20000);
        QCOMPARE(m_media->GetSeekTarget(), -1LL);
        QCOMPARE(OutAudioFrameQueue::GetInstance()->Size(), 0);
        QCOMPARE(OutVideoFrameQueue::GetInstance()->Size(), 0);
        QCOMPARE(m_media->GetAudioClock(), -1LL);
        QCOMPARE(m_media->GetVideoClock(), -1LL);
        // The asked second, not the earlier seek point.
        QCOMPARE(m_media->GetPositionMs(), second * 1000);
    }

    // Resting paused in the middle or stopped at the end, every engine thread
    // in a nap far longer than the test waits: a seek is carried out, and a
    // close ends every thread within its own wait, as the naps end on what
    // they wait for (the close's quit wakes them; their time never would).
    void restingThreadsWakeForSeekAndClose_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<bool>("seek");
        QTest::newRow("paused, seek") << false << true;
        QTest::newRow("paused, close") << false << false;
        QTest::newRow("stopped at the end, seek") << true << true;
        QTest::newRow("stopped at the end, close") << true << false;
    }

    void restingThreadsWakeForSeekAndClose()
    {
        QFETCH(bool, atEnd);
        QFETCH(bool, seek);
        const auto restore = qScopeGuard([] { EngineThread::SetNapScaleForTest(1); });
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::H264Aac)), 0);
        if (atEnd) {
            QTRY_VERIFY_WITH_TIMEOUT(m_media->IsEndReached(), 60000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_media->GetPositionMs() >= 1000, 20000);
            m_media->Pause();
        }
        EngineThread::SetNapScaleForTest(kStretch);
        QTRY_COMPARE_WITH_TIMEOUT(EngineThread::LongNapsForTest(), 4, 20000);
        if (seek) {
            m_media->Seek(3, nullptr);
            // The seek's end clears its target just before it sets the state.
            QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(MEDIA_PLAYING), 20000);
            QCOMPARE(m_media->GetSeekTarget(), -1LL);
            QVERIFY(!m_media->IsEndReached());
            return;
        }
        const int detached = m_registry->DetachedCountForTest();
        m_media->Close();
        // The close gives a thread up only after its own wait, which these
        // naps outlast: none was given up, none rests any longer.
        QCOMPARE(m_registry->DetachedCountForTest(), detached);
        QCOMPARE(EngineThread::LongNapsForTest(), 0);
        for (const auto &[type, name] : {std::pair{ThreadManager::Demux, "demux"},
                                         std::pair{ThreadManager::Decode, "decode"},
                                         std::pair{ThreadManager::VideoRender, "video"},
                                         std::pair{ThreadManager::AudioRender, "audio"}}) {
            QThread *thread = m_registry->FindForTest(type, QString::fromLatin1(name));
            QVERIFY2(!thread || thread->isFinished(), name);
        }
    }

    // The decode thread waits on an empty packet queue, its naps far longer
    // than the test waits: packets queued are decoded at once.
    void queuedPacketsEndTheDecodersWait()
    {
        KeepStill({ThreadManager::Demux, ThreadManager::AudioRender});
        const auto restore = qScopeGuard([] { EngineThread::SetNapScaleForTest(1); });
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::AudioOnly)), 0);
        EngineThread::SetNapScaleForTest(kStretch);
        // The two still threads and the decode thread (no video, no video thread).
        QTRY_COMPARE_WITH_TIMEOUT(EngineThread::LongNapsForTest(), 3, 20000);
        QCOMPARE(OutAudioFrameQueue::GetInstance()->Size(), 0);
        // The demux thread stands still: the test reads in its place. The
        // first packet's samples may all be the codec's priming.
        AVFormatContext *format = m_media->GetFormatContext();
        for (int queued = 0; queued < 3;) {
            AVPacket *packet = av_packet_alloc();
            QVERIFY(av_read_frame(format, packet) >= 0);
            if (packet->stream_index == g_audioStreamIndex
                && InputPacketQueue::GetInstance()->Push(packet, nullptr)
                       == InputPacketQueue::Queued) {
                ++queued;
                continue;
            }
            av_packet_free(&packet);
        }
        QTRY_VERIFY_WITH_TIMEOUT(OutAudioFrameQueue::GetInstance()->Size() > 0, 20000);
    }

    // The decode thread has found the end of the media and is held before it
    // marks it; a seek asked there wins: the media plays on from the asked
    // second, no end is marked nor watch recorded, and the list stays on its file.
    void seekAskedAtTheEndWins()
    {
        const QList<qint64> ids = PlayList(QByteArray("unused"));
        auto gate = std::make_shared<EndGate>();
        CDecodeThread::SetEndHookForTest([gate] { gate->Hold(); });
        const auto release = qScopeGuard([gate] {
            CDecodeThread::SetEndHookForTest({});
            gate->Open();
        });
        // In time, so that the end is found once the position has come to it.
        CAudioRenderThread::SetDeviceForTest(nullptr);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::H264Aac)), 0);
        QVERIFY(gate->arrived.tryAcquire(1, 60000));
        QCOMPARE(m_media->GetState(), int(MEDIA_PLAYING));
        m_media->Seek(2, nullptr);
        // The demux thread carries the seek out while the decode thread is held.
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(MEDIA_PLAYING), 20000);
        QCOMPARE(m_media->GetSeekTarget(), -1LL);
        QCOMPARE(m_media->GetPositionMs(), 2000);
        auto *decoder = qobject_cast<EngineThread *>(
            m_registry->FindForTest(ThreadManager::Decode, QStringLiteral("decode")));
        QVERIFY(decoder);
        const int passes = decoder->PassesForTest();
        gate->first.release();
        // Its next pass comes once the end has been marked or given up.
        QTRY_VERIFY_WITH_TIMEOUT(decoder->PassesForTest() > passes, 20000);
        QCOMPARE(m_media->GetState(), int(MEDIA_PLAYING));
        QVERIFY(!m_media->IsEndReached());
        const int position = m_media->GetPositionMs();
        QVERIFY2(position >= 2000 && position < 5000, qPrintable(QString::number(position)));
        QCOMPARE(m_hub->GetCurrentFileId(), QString::number(ids.first()));
        QVERIFY(m_api.PlayerRecord().history.isEmpty());
    }

    void seekShowsNothingBeforeTheAskedSecond()
    {
        // In time: the two seconds after the asked one play while the test looks.
        CAudioRenderThread::SetDeviceForTest(nullptr);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::H264Aac)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_surface.Shown().isEmpty(), 20000);
        m_media->Seek(6, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(m_media->GetState(), int(MEDIA_PLAYING), 20000);
        m_surface.Clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_surface.Shown().size() >= 5, 20000);
        for (const qint64 at : m_surface.Shown())
            QVERIFY2(at >= 6000, qPrintable(QString::number(at)));
        int current = 0;
        m_media->GetProgress(nullptr, &current, nullptr);
        QVERIFY(current >= 6);
    }

    // The wall clock set back a minute while the pictures play (a time sync,
    // the user setting the time): the pictures keep coming. The step falls
    // inside one of the render thread's frames when that thread reads the
    // wall clock, else the test makes it once frames have come.
    void wallClockStepKeepsThePicturesComing()
    {
        constexpr qint64 kStep = 60000;
        auto stepped = std::make_shared<std::atomic<bool>>(false);
        CAudioRenderThread::SetDeviceForTest(nullptr);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::H264Aac)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_surface.Shown().isEmpty(), 20000);
        Clock::SetSourceForTest([stepped] {
            const bool renderThread
                = dynamic_cast<CVideoRenderThread *>(QThread::currentThread()) != nullptr;
            const bool before = renderThread ? stepped->exchange(true) : stepped->load();
            return QDateTime::currentMSecsSinceEpoch() - (before ? kStep : 0);
        });
        const int shown = m_surface.Shown().size();
        QTRY_VERIFY_WITH_TIMEOUT(m_surface.Shown().size() >= shown + 2, 20000);
        stepped->store(true);
        m_surface.Clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_surface.Shown().size() >= 10, 20000);
    }

    // Played from the fake's download host to the end through the system's
    // output (here the paced null sink): the audio clock keeps time, the
    // history holds the whole duration as watched, and the list's next file
    // is current.
    void endOfStreamRecordsHistoryAndPlaysNext()
    {
        const QList<qint64> ids = PlayList(TestFiles::Read(TestClips::Path(TestClips::H264Aac)));
        const QString address = PlayAddress(ids.first());
        QVERIFY(address.startsWith("http://"));
        CAudioRenderThread::SetDeviceForTest(nullptr);
        QElapsedTimer played;
        played.start();
        QCOMPARE(m_media->Open(address), 0);
        QCOMPARE(m_media->IsVideoMaster(), 0);
        m_media->Pause();
        const int paused = m_media->GetPositionMs();
        QCOMPARE(m_media->GetState(), int(MEDIA_PAUSED));
        m_media->Resume();

        // The engine stops, then makes the next file current: the second is the sign.
        QTRY_COMPARE_WITH_TIMEOUT(m_hub->GetCurrentFileId(), QString::number(ids.at(1)), 60000);
        QVERIFY(Ended());
        // Played to its end, not broken off: nothing is to be reopened.
        QVERIFY(!m_media->IsStoppedShort());
        CAudioRenderThread::SetDeviceForTest(&m_sink);
        // The end comes within a second of the stated duration while the
        // output's buffer still plays; a slow machine only takes longer.
        QVERIFY2(played.elapsed() >= (TestClips::Seconds(TestClips::H264Aac) - 2) * 1000,
                 qPrintable(QString::number(played.elapsed())));
        QVERIFY(m_media->GetPositionMs() > paused);
        const QList<FakeWatch> history = m_api.PlayerRecord().history;
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().fileId, ids.first());
        QCOMPARE(history.first().time, TestClips::Seconds(TestClips::H264Aac));
        QVERIFY(history.first().watchEnd);
        QVERIFY(!m_surface.Shown().isEmpty());
    }

    // The bytes end 10 s before the duration the header gives: no watch is
    // recorded and the current file stays.
    void earlyEndRecordsNothing()
    {
        const QList<qint64> ids = PlayList(QByteArray("unused"));
        const int drainsBefore = CDecodeThread::DrainsForTest();
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::CutShort)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CDecodeThread::DrainsForTest() >= drainsBefore + 4, 60000);
        QCOMPARE(m_media->GetState(), int(MEDIA_PLAYING));
        QCOMPARE(m_hub->GetCurrentFileId(), QString::number(ids.first()));
        QVERIFY(m_api.PlayerRecord().history.isEmpty());
    }

    // What reaches the output: every sample, at the output rate, in tempo.
    void samplesFollowTheSpeed_data()
    {
        QTest::addColumn<int>("clip");
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("FLAC at half speed loses nothing")
            << int(TestClips::Flac) << 0.5f << 44100 << 2;
        QTest::newRow("FLAC at normal speed") << int(TestClips::Flac) << 1.0f << 44100 << 2;
        QTest::newRow("FLAC at double speed") << int(TestClips::Flac) << 2.0f << 44100 << 2;
        QTest::newRow("22.05 kHz keeps pace at 44.1 kHz")
            << int(TestClips::Audio22kMono) << 1.0f << 44100 << 1;
    }

    void samplesFollowTheSpeed()
    {
        QFETCH(int, clip);
        QFETCH(float, speed);
        QFETCH(int, rate);
        QFETCH(int, channels);
        m_hub->SetSpeed(speed);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Kind(clip))), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(), 60000);
        QCOMPARE(m_sink.sampleRate, rate);
        QCOMPARE(m_sink.channels, channels);
        QCOMPARE(int(m_sink.resets), 0);
        const double expected = TestClips::Seconds(TestClips::Kind(clip)) * rate / speed;
        // The end can be reported while the output still drains its queued tail.
        QTRY_VERIFY2_WITH_TIMEOUT(
            std::abs(m_sink.Frames() - expected) < expected * 0.05,
            qPrintable(QStringLiteral("%1 frames, %2 expected").arg(m_sink.Frames()).arg(expected)),
            20000);
        // A 1 kHz tone crosses zero 2000 times a second at every speed.
        QVERIFY2(std::abs(Crossings(m_sink.Bytes(), channels, rate) - 2000) < 60,
                 qPrintable(QString::number(Crossings(m_sink.Bytes(), channels, rate))));
    }

    void volumeZeroIsSilence()
    {
        m_hub->SetVolume(0);
        QCOMPARE(m_media->Open(TestClips::Path(TestClips::Flac)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(), 60000);
        const QByteArray bytes = m_sink.Bytes();
        QVERIFY(bytes.size() > 100000);
        QCOMPARE(bytes.count('\0'), bytes.size());
    }
};

VYN_TEST_MAIN(TestEnginePlayback)
#include "tst_engineplayback.moc"
