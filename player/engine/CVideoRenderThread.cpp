/*
 * Takes one picture per loop turn from the video queue, shows or drops it, and sleeps for what is
 * left of its duration. Show moves the video clock and works out the drift from the audio clock;
 * run turns duration, speed, time spent and drift into the next sleep. A negative sleep marks the
 * loop as behind, which lets the following Show skip a picture. Without a frame, Idle waits and
 * may take the master role from a video that lags far behind.
 */
#include "CVideoRenderThread.h"

#include "EngineProfile.h"
#include "EngineValues.h"
#include "Media.h"
#include "OutVideoFrameQueue.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "player/CPowerSaveBlocker.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

extern "C" {
#include <libavutil/frame.h>
}

namespace player {

namespace {
QMutex s_testMutex;
std::function<qint64()> s_nowMs;
std::function<void(qint64)> s_sleep;

// The time spent on a frame comes from a steady clock: a step of the wall
// clock (a time sync, the user setting the time) must not freeze the picture.
qint64 NowMs()
{
    // The timer starts at the first call and is shared by all callers; its readings serve for
    // differences, not as times of day.
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    QMutexLocker lock(&s_testMutex);
    // A replaced clock runs with the mutex held, so it must not call NowMs or SetClockForTest
    // itself.
    return s_nowMs ? s_nowMs() : steady.elapsed();
}
} // namespace

void CVideoRenderThread::SetClockForTest(std::function<qint64()> nowMs,
                                         std::function<void(qint64)> sleep)
{
    QMutexLocker lock(&s_testMutex);
    s_nowMs = std::move(nowMs);
    s_sleep = std::move(sleep);
}

CVideoRenderThread::CVideoRenderThread()
    : EngineThread(OutVideoFrameQueue::GetInstance()->Bell())
{}

void CVideoRenderThread::Pause(qint64 ms, bool orFrame)
{
    std::function<void(qint64)> sleep;
    {
        // Copied so that the sleep runs without the lock; otherwise NowMs on another thread would
        // block for its whole length.
        QMutexLocker lock(&s_testMutex);
        sleep = s_sleep;
    }
    if (sleep)
        sleep(ms);
    else if (orFrame)
        NapForItems(static_cast<int>(ms));
    else
        Nap(static_cast<int>(ms));
}

qint64 CVideoRenderThread::Delay(qint64 frameMs, float speed, qint64 spentMs, qint64 drift)
{
    // A 40 ms frame at speed 2 lasts 20 ms; with 5 ms spent and no drift the sleep is 15. A drift
    // of -120 makes it -105, so the loop is behind. The speed must not be zero.
    return static_cast<qint64>(static_cast<float>(frameMs) / speed) - spentMs + drift;
}

qint64 CVideoRenderThread::Drift(qint64 videoClock, qint64 audioClock, bool videoMaster)
{
    if (videoMaster || videoClock < 0 || audioClock < 0)
        return 0;
    // Video at 5000 and audio at 4850 give 150, a longer sleep; video at 4800 and audio at 5000
    // give -200, a shorter one. A gap of 50 gives 0, as does a clock still at -1 after a seek.
    const qint64 drift = videoClock - audioClock;
    return qAbs(drift) >= 100 ? drift : 0;
}

void CVideoRenderThread::OnQuit()
{
    Logger::GetInstance()->Write(LOG_INFO, "CVideoRenderThread receive quit flag");
}

void CVideoRenderThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CVideoRenderThread::run"));
    CBaseThread::run();
    CPowerSaveBlocker blocker;
    Media *media = Media::GetInstance();
    while (!IsQuitting()) {
        Pass();
        // Checked before the pop, so the next picture stays in the queue during a pause.
        if (media->GetState() == MEDIA_PAUSED) {
            blocker.RemoveBlock();
            Nap(100);
            continue;
        }
        // Taken before the pop, so the time spent covers both fetching and showing the picture.
        const qint64 t0 = NowMs();
        void *item = nullptr;
        qint64 position = 0;
        const bool got = OutVideoFrameQueue::GetInstance()->PopFront(&item, &position) == 1;
        const qint64 t1 = NowMs();
        qint64 frameMs = 0;
        qint64 t = t1;
        if (got) {
            blocker.ApplyBlock();
            frameMs = Show(static_cast<AVFrame *>(item), position);
            // A dropped picture gets no sleep, so the loop runs quickly through those a seek left
            // behind.
            if (frameMs < 0)
                continue;
            t = NowMs();
        } else {
            // t keeps the reading from before this call, so the wait inside Idle is not counted as
            // time spent on a frame.
            Idle(blocker);
        }
        const qint64 delay = Delay(frameMs, Media::Profile()->Speed(), t - t0, m_drift);
        m_behind = delay < 0;
        if (delay > 0)
            Pause(delay);
    }
    if (IsQuitting())
        Media::Profile()->CleanVideo();
    blocker.RemoveBlock();
}

qint64 CVideoRenderThread::Show(AVFrame *frame, qint64 position)
{
    Media *media = Media::GetInstance();
    const qint64 rel = qMax<qint64>(0, position - media->GetVideoStart());
    if (media->GetSeekTarget() != -1) {
        Logger::GetInstance()->Write(
            LOG_INFO, "*************** video:%lld", static_cast<long long>(rel));
        av_frame_free(&frame);
        return -1;
    }
    const qint64 request = media->GetSeekRequest();
    if (rel < request) {
        // The seek point lies before the asked second: those pictures are decoded, not shown.
        Logger::GetInstance()->Write(LOG_INFO,
                                     ">>>>>>>>>>>>> video:%lld  display:%lld",
                                     static_cast<long long>(rel),
                                     static_cast<long long>(request));
        av_frame_free(&frame);
        return -1;
    }
    const bool videoMaster = media->IsVideoMaster() == 1;
    if (media->GetState() != MEDIA_SEEKING && rel > 0) {
        media->SetVideoClock(rel);
        if (videoMaster)
            media->SetPosition(rel);
    }
    // Read while the frame is still owned here; it is freed below.
    const qint64 frameMs = static_cast<qint64>(frame->pkt_duration * g_videoMsPerTick);
    // When behind, a picture is skipped if at least three more are queued. The video clock has
    // already moved on above, so skipping saves the drawing time without losing the position.
    if (!m_behind || OutVideoFrameQueue::GetInstance()->Size() < 3)
        Media::Profile()->ShowFrame(frame);
    av_frame_free(&frame);
    m_drift = Drift(media->GetVideoClock(), media->GetAudioClock(), videoMaster);
    return frameMs;
}

void CVideoRenderThread::Idle(CPowerSaveBlocker &blocker)
{
    Media *media = Media::GetInstance();
    const qint64 videoClock = media->GetVideoClock();
    const qint64 audioClock = media->GetAudioClock();
    // Drift is always 0 while video is the master, so a lag would never be made up. With audio at
    // 9000 and video at 6000 the role is taken from video, and the drift counts again.
    if (media->IsVideoMaster() == 1 && audioClock - videoClock >= 3000) {
        Logger::GetInstance()->Write(
            LOG_INFO, "!!! video progess < audio , %d", int(audioClock - videoClock));
        media->SetVideoMaster(0);
    }
    switch (media->GetState()) {
    case MEDIA_PAUSED:
        blocker.RemoveBlock();
        Pause(200);
        break;
    case MEDIA_STOPPED:
        blocker.RemoveBlock();
        Pause(1000);
        break;
    default:
        // Waits for the next picture, up to 40 ms.
        Pause(40, true);
        break;
    }
}

} // namespace player
