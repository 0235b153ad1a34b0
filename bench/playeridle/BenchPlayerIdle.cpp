// CPU time of the engine's four threads (demux, decode, video, audio) while
// the player rests: 10 s paused in the middle of a clip and 10 s stopped at
// its end, beside the same threads playing the clip (the anchor); prints each
// as a share of one core and the ratio of rest to playing. The sound goes to
// the system's output, as in the player.
#include "common/CBaseThread.h"
#include "player/engine/CAudioRenderThread.h"
#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/ThreadManager.h"
#include "testing/media/TestClips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <functional>
#include <pthread.h>

using namespace player;

namespace {
constexpr int kRestMs = 10000;
constexpr int kPlayMs = 5000;
constexpr int kWaitLimitMs = 60000;

// The CPU clocks of the running engine threads.
QList<clockid_t> EngineClocks()
{
    QList<clockid_t> clocks;
    const QList<QPair<int, const char *>> threads{{ThreadManager::Demux, "demux"},
                                                  {ThreadManager::Decode, "decode"},
                                                  {ThreadManager::VideoRender, "video"},
                                                  {ThreadManager::AudioRender, "audio"}};
    for (const auto &thread : threads) {
        auto *found = qobject_cast<CBaseThread *>(ThreadManager::GetInstance()->FindForTest(
            thread.first, QString::fromLatin1(thread.second)));
        clockid_t clock = 0;
        // The registry keeps the handle Qt reports, which is the pthread on Linux.
        if (found
            && pthread_getcpuclockid(static_cast<pthread_t>(found->GetThreadId()), &clock) == 0)
            clocks.append(clock);
    }
    return clocks;
}

double ClockMs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return time.tv_sec * 1000.0 + time.tv_nsec / 1e6;
}

double Sum(const QList<clockid_t> &clocks)
{
    double ms = 0;
    for (const clockid_t clock : clocks)
        ms += ClockMs(clock);
    return ms;
}

struct Share
{
    double engine = 0;  // % of one core, the engine's threads
    double process = 0; // % of one core, the whole process
};

// The CPU the engine's threads and the process use over the next ms, as a share of one core.
Share Measure(int ms)
{
    const QList<clockid_t> clocks = EngineClocks();
    if (clocks.size() != 4)
        return {-1, -1};
    QElapsedTimer wall;
    const double engineBefore = Sum(clocks);
    const double processBefore = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    wall.start();
    QThread::msleep(static_cast<unsigned long>(ms));
    const double engine = Sum(clocks) - engineBefore;
    const double process = ClockMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const double elapsed = qMax<qint64>(1, wall.elapsed());
    return {engine * 100 / elapsed, process * 100 / elapsed};
}

bool WaitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kWaitLimitMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

int PositionMs()
{
    return Media::GetInstance()->GetPositionMs();
}

void Print(const char *what, const Share &share, const Share &anchor)
{
    std::printf("%-28s engine threads %6.2f %% of a core   process %6.2f %%   ratio to playing "
                "%.3f\n",
                what,
                share.engine,
                share.process,
                anchor.engine > 0 ? share.engine / anchor.engine : 0.0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString clip = TestClips::Path(TestClips::H264Aac);
    if (clip.isEmpty()) {
        std::fprintf(stderr, "could not make the clip with ffmpeg\n");
        return 1;
    }
    Media *media = Media::GetInstance();
    CAudioRenderThread::SetDeviceForTest(nullptr);
    if (media->Open(clip) != 0) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(clip));
        return 1;
    }
    // Playing, from the first second on: the anchor.
    if (!WaitFor([] { return PositionMs() >= 1000; }))
        return 1;
    const Share playing = Measure(kPlayMs);
    media->Pause();
    QThread::msleep(300);
    const Share paused = Measure(kRestMs);
    media->Resume();
    // Played to its end, then the last second out of the queues.
    if (!WaitFor([media] { return media->IsEndReached(); }) || !WaitFor([] {
            return OutAudioFrameQueue::GetInstance()->Size() == 0
                   && OutVideoFrameQueue::GetInstance()->Size() == 0;
        }))
        return 1;
    QThread::msleep(1000);
    const Share stopped = Measure(kRestMs);
    media->Close();
    if (playing.engine < 0 || paused.engine < 0 || stopped.engine < 0) {
        std::fprintf(stderr, "the engine's threads were not found\n");
        return 1;
    }
    Print("playing (anchor)", playing, playing);
    Print("paused", paused, playing);
    Print("stopped at the end", stopped, playing);
    const bool met = paused.engine <= 1.0 && stopped.engine <= 1.0;
    std::printf("target: at rest the engine threads use at most 1 %% of a core%s\n",
                met ? "" : "  ABOVE TARGET");
    return 0;
}
