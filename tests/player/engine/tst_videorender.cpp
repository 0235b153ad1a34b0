/*
 * Checks the pacing sums on their own, then runs a real render thread over hand-made frames to see
 * the same numbers arrive as sleeps. The thread gets a fixed clock and a sleep function that
 * records the time asked for, so a result does not depend on how fast the machine is. The thread
 * tests share the media, the frame queue and the tick length with the rest of the process, so they
 * set these before starting a thread, then quit it and wait before comparing what it left.
 */
#include "RecordingSurface.h"
#include "player/DataCenter.h"
#include "player/engine/CVideoRenderThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/PlayerProfile.h"
#include "testing/support/TestMain.h"

#include <QMutex>
#include <QMutexLocker>

extern "C" {
#include <libavutil/frame.h>
}

using namespace player;

// How the render thread paces pictures: frame duration over speed, less the
// time spent, plus the distance to the audio clock when it is 100 ms or more.
class TestVideoRender : public QObject
{
    Q_OBJECT

    RecordingSurface m_surface;
    Media *m_media = Media::GetInstance();
    // Guards m_sleeps: the render thread appends to it while the test polls it.
    QMutex m_mutex;
    QList<qint64> m_sleeps;

    // Returns a copy made under the lock, so the caller can look through it while the thread goes
    // on appending.
    QList<qint64> Sleeps()
    {
        QMutexLocker lock(&m_mutex);
        return m_sleeps;
    }

private slots:
    void initTestCase()
    {
        PlayerProfile::GetInstance()->SetSurface(&m_surface);
        // A frozen clock: no time passes between pop and display.
        CVideoRenderThread::SetClockForTest([] { return 1000000LL; },
                                            [this](qint64 ms) {
                                                QMutexLocker lock(&m_mutex);
                                                m_sleeps.append(ms);
                                                // However long the wait asked for, the thread rests
                                                // one real millisecond: enough to keep its idle
                                                // polling from spinning.
                                                QThread::msleep(1);
                                            });
    }

    void delay_data()
    {
        QTest::addColumn<qint64>("frameMs");
        QTest::addColumn<float>("speed");
        QTest::addColumn<qint64>("spentMs");
        QTest::addColumn<qint64>("drift");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("double speed halves a 40 ms frame") << 40LL << 2.0f << 0LL << 0LL << 20LL;
        // Time spent is not divided by the speed: 40 / 2.0 - 7 = 13.
        QTest::newRow("time spent showing is taken off") << 40LL << 2.0f << 7LL << 0LL << 13LL;
        QTest::newRow("video ahead waits for the audio") << 40LL << 1.0f << 0LL << 150LL << 190LL;
        // 40 - 10 - 200 = -170: the result is not raised to zero.
        QTest::newRow("behind: a negative delay") << 40LL << 1.0f << 10LL << -200LL << -170LL;
    }

    void delay()
    {
        QFETCH(qint64, frameMs);
        QFETCH(float, speed);
        QFETCH(qint64, spentMs);
        QFETCH(qint64, drift);
        QFETCH(qint64, expected);
        QCOMPARE(CVideoRenderThread::Delay(frameMs, speed, spentMs, drift), expected);
    }

    void drift_data()
    {
        QTest::addColumn<qint64>("video");
        QTest::addColumn<qint64>("audio");
        QTest::addColumn<bool>("videoMaster");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("150 ms ahead") << 1150LL << 1000LL << false << 150LL;
        // The limit is inclusive: 99 ms counts as no drift, while the 100 ms of the next row is
        // returned whole, with its sign.
        QTest::newRow("99 ms ahead is in step") << 1099LL << 1000LL << false << 0LL;
        QTest::newRow("100 ms behind") << 900LL << 1000LL << false << -100LL;
        // An audio clock of -1 means there is none; taken as a time it would give a drift of 1151.
        QTest::newRow("no audio") << 1150LL << -1LL << false << 0LL;
        QTest::newRow("video drives the position") << 1150LL << 1000LL << true << 0LL;
    }

    void drift()
    {
        QFETCH(qint64, video);
        QFETCH(qint64, audio);
        QFETCH(bool, videoMaster);
        QFETCH(qint64, expected);
        QCOMPARE(CVideoRenderThread::Drift(video, audio, videoMaster), expected);
    }

    // One 40 ms picture through the thread, on the injected clock.
    void threadSleepsAfterEachFrame_data()
    {
        QTest::addColumn<qint64>("framePosition");
        QTest::addColumn<qint64>("audioClock");
        QTest::addColumn<float>("speed");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("speed 2.0") << 1000LL << 1000LL << 2.0f << 20LL;
        QTest::newRow("150 ms ahead of the audio") << 1150LL << 1000LL << 1.0f << 190LL;
        QTest::newRow("99 ms ahead") << 1099LL << 1000LL << 1.0f << 40LL;
        QTest::newRow("no audio") << 1150LL << -1LL << 1.0f << 40LL;
    }

    void threadSleepsAfterEachFrame()
    {
        QFETCH(qint64, framePosition);
        QFETCH(qint64, audioClock);
        QFETCH(float, speed);
        QFETCH(qint64, expected);
        m_media->Reset();
        m_media->SetState(MEDIA_PLAYING);
        m_media->SetAudioClock(audioClock);
        // With one tick per millisecond, pts and pkt_duration below read directly as milliseconds.
        g_videoMsPerTick = 1.0;
        DataCenter::GetInstance()->SetSpeed(speed);
        {
            // The rows share one list; sleeps left from the row before would be taken for this
            // frame's.
            QMutexLocker lock(&m_mutex);
            m_sleeps.clear();
        }
        m_surface.Clear();
        AVFrame *frame = av_frame_alloc();
        frame->pts = framePosition;
        frame->pkt_duration = 40;
        // Pushed before the thread starts, so that the first recorded sleep belongs to the frame
        // and not to an idle poll.
        OutVideoFrameQueue::GetInstance()->Push(frame);

        CVideoRenderThread thread;
        thread.start();
        // The frame's sleep, then the idle polls of an empty queue (40 ms).
        QTRY_VERIFY_WITH_TIMEOUT(Sleeps().size() >= 2, 20000);
        thread.Quit();
        // The thread is a local object, and a QThread must have finished before it is destroyed.
        QVERIFY(thread.wait(20000));
        QCOMPARE(m_surface.Shown(), QList<qint64>{framePosition});
        QCOMPARE(Sleeps().first(), expected);
        QCOMPARE(Sleeps().at(1), 40LL);
        QCOMPARE(m_media->GetVideoClock(), framePosition);
    }

    void framesBeforeTheAskedSecondAreDropped()
    {
        m_media->Reset();
        m_media->SetState(MEDIA_PLAYING);
        g_videoMsPerTick = 1.0;
        m_media->Seek(100, nullptr);
        m_media->Seek(-1, nullptr); // the demux thread's part: the target is done
        m_media->SetState(MEDIA_PLAYING);
        m_surface.Clear();
        // The target is 100 s, or 100000 ms: 95000 and 99960 lie before it and are dropped, 100000
        // itself is shown.
        for (const qint64 at : {95000LL, 99960LL, 100000LL, 100040LL}) {
            AVFrame *frame = av_frame_alloc();
            frame->pts = at;
            frame->pkt_duration = 40;
            OutVideoFrameQueue::GetInstance()->Push(frame);
        }
        CVideoRenderThread thread;
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(OutVideoFrameQueue::GetInstance()->Size(), 0, 20000);
        // An empty queue only says that the last frame was taken out, not that it was shown, hence
        // the second wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_surface.Shown().size(), 2, 20000);
        thread.Quit();
        QVERIFY(thread.wait(20000));
        QCOMPARE(m_surface.Shown(), (QList<qint64>{100000, 100040}));
        QVERIFY(m_surface.cleaned > 0);
    }
};

VYN_TEST_MAIN(TestVideoRender)
#include "tst_videorender.moc"
