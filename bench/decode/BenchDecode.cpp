// Decoded frames per second of a 20 s 1080p30 H.264 clip through the demux
// thread, the input queue and the decode thread (6 codec threads) into a
// sink that drains at once, beside `ffmpeg -threads 6` on the same clip in
// the same run; prints both rates, their ratio and the peak memory.
#include "player/engine/EngineThread.h"
#include "player/engine/Media.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "player/engine/ThreadManager.h"
#include "testing/media/TestClips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace player;

namespace {
constexpr int kSeconds = 20;
constexpr int kFrames = kSeconds * 30;
std::atomic<int> s_drained{0};

// Takes every decoded picture at once; the clocks stay unset, so nothing is paced.
class DrainThread : public EngineThread
{
protected:
    void run() override
    {
        while (!IsQuitting()) {
            void *item = nullptr;
            if (OutVideoFrameQueue::GetInstance()->PopFront(&item, nullptr) != 1) {
                usleep(200);
                continue;
            }
            auto *frame = static_cast<AVFrame *>(item);
            av_frame_free(&frame);
            ++s_drained;
        }
    }
};

double EngineFps(const QString &clip)
{
    ThreadManager::GetInstance()->SetCreatorForTest(ThreadManager::VideoRender,
                                                    [] { return new DrainThread; });
    QElapsedTimer timer;
    timer.start();
    if (Media::GetInstance()->Open(clip) != 0)
        return 0;
    while (s_drained < kFrames && timer.elapsed() < 600000)
        QThread::msleep(1);
    const qint64 ms = timer.elapsed();
    Media::GetInstance()->Close();
    return s_drained * 1000.0 / qMax<qint64>(1, ms);
}

double FfmpegFps(const QString &clip)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-threads", "6", "-benchmark", "-i", clip, "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return 0;
    return kFrames * 1000.0 / qMax<qint64>(1, timer.elapsed());
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString clip = TestClips::Benchmark1080p(kSeconds);
    if (clip.isEmpty()) {
        std::fprintf(stderr, "could not make the clip with ffmpeg\n");
        return 1;
    }
    const double reference = FfmpegFps(clip);
    const double engine = EngineFps(clip);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("engine: %.1f frames/s\n", engine);
    std::printf("ffmpeg: %.1f frames/s\n", reference);
    std::printf("ratio: %.2f (target at least 0.9)\n", reference > 0 ? engine / reference : 0.0);
    std::printf("peak memory: %ld MB\n", usage.ru_maxrss / 1024);
    return engine > 0 && reference > 0 ? 0 : 1;
}
