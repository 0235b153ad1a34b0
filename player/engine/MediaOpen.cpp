/*
 * Opens a media address into FFmpeg contexts, starts the playback threads on them and tears both
 * down again. Open first ends any other open, resets the old media under the open mutex, blocks in
 * FFmpeg without that mutex, then takes it again to publish or drop the result. A serial raised by
 * newer opens and closes tells a returning open that it was overtaken. On the way down the threads
 * are stopped and waited for before the queues are emptied and the contexts freed.
 */
#include "Decoder.h"
#include "EngineProfile.h"
#include "EngineThread.h"
#include "EngineValues.h"
#include "InputPacketQueue.h"
#include "Media.h"
#include "OutAudioFrameQueue.h"
#include "OutVideoFrameQueue.h"
#include "ThreadManager.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/RequestRules.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

namespace player {

namespace {
// Counted after the first try, so OpenInput makes at most 11 attempts.
constexpr int kOpenRetries = 10;

// In the order of the types array in WaitSameTransferQuit, and equal to the names used to start
// and stop the threads: a worker is found by type and name together.
const char *const kEngineThreads[] = {"demux", "decode", "video", "audio"};

// 22050 becomes 44100 and 96000 becomes 48000; a rate between the bounds stays as it is.
int ClampRate(int rate)
{
    return qBound(44100, rate, 48000);
}
// A play address is signed in its query: logs keep it without.
QByteArray Logged(const QString &address)
{
    return RequestRules::LoggedUrl(QUrl(address)).toUtf8();
}
} // namespace

// One open's own state. It lives on the stack of the thread that opens, where
// FFmpeg also calls the interrupt callback, so a stop reaches this open only:
// the engine threads' reads have no run and are never cut by it.
struct Media::OpenRun
{
    // The value of m_openSerial when this open began. Once the two differ, a newer open or a close
    // has taken over.
    quint64 serial = 0;
    // Whose quit stops this open; none on the window's thread.
    const EngineThread *thread = nullptr;
    // Set by RunEnds and not taken back, so OpenInput can tell a stop from an ordinary failure.
    bool stopped = false;
    // Reaches m_openAttempts only when this open is still the newest.
    int attempts = 0;
    // The open blocking on this thread, which the interrupt callback serves.
    static thread_local OpenRun *current;
};

thread_local Media::OpenRun *Media::OpenRun::current = nullptr;

// Returns 0 once the threads are started, -1 when the open was given up, otherwise the error that
// ended it.
int Media::Open(const QString &address)
{
    // Comes before the lock below, because StopOpening takes the open mutex itself once it is past
    // its bound.
    StopOpening();
    // A media thread stopped while it waited here gives way to the one that stopped it.
    OpenRun run;
    // Null on a thread that is not an EngineThread; then only a newer serial can end this run.
    run.thread = qobject_cast<EngineThread *>(QThread::currentThread());
    if (run.thread && run.thread->IsQuitting())
        return -1;
    {
        QMutexLocker lock(&m_openMutex);
        // The serial and the reset share one lock, so no other open or close can come between
        // them.
        run.serial = ++m_openSerial;
        BeginOpen(address);
    }
    AVFormatContext *format = nullptr;
    const int result = OpenBlocking(run, address, &format);
    QMutexLocker lock(&m_openMutex);
    // Compared under the mutex that guards the raises. If this run took 7 and a close made it 8,
    // the members belong to someone else by now, so only this run's own context is closed. That
    // context may be null after a failed open, which avformat_close_input accepts.
    if (run.serial != m_openSerial) {
        Logger::GetInstance()->Write(LOG_INFO, "open given up:%s", Logged(address).constData());
        avformat_close_input(&format);
        return -1;
    }
    m_openAttempts = run.attempts;
    // Handed over on failure too: Fail closes through CloseAlone, which frees whatever m_format
    // holds.
    m_format = format;
    return result == 0 ? Publish(address) : Fail(result);
}

int Media::OpenBlocking(OpenRun &run, const QString &address, AVFormatContext **format)
{
    // Outside the open mutex, on contexts of this open alone: a newer open or
    // close never waits for these calls.
    OpenRun::current = &run;
    int result = OpenInput(run, address, format);
    if (result >= 0)
        result = avformat_find_stream_info(*format, nullptr);
    // The run lives in Open's stack frame, so the pointer must be gone before that frame is. Until
    // here it covers the stream probing as well, which also reads from the network.
    OpenRun::current = nullptr;
    return result;
}

// Raising the serial and closing happen under one lock, after the blocked opens were asked to
// stop.
int Media::Close()
{
    StopOpening();
    QMutexLocker lock(&m_openMutex);
    // An open still blocked on another thread then publishes nothing when it returns.
    ++m_openSerial;
    return CloseAlone();
}

// Asks up to 100 times, 20 ms apart, and returns as soon as there is nothing to wait for. Attempts
// 0 to 50 only ask; attempt 51, after about a second, is the first that detaches.
void Media::StopOpening()
{
    // A stop reaches the open's interrupt callback, so a stalled host lets go at once.
    constexpr int kDetachAfter = 50;
    ThreadManager *registry = ThreadManager::GetInstance();
    for (int attempt = 0; attempt < 100; ++attempt) {
        registry->CleanThread();
        if (!registry->TerminateThreadByType(ThreadManager::MediaOpen, attempt, kDetachAfter))
            return;
        // Past the bound the open was detached: given up, it must publish nothing.
        if (attempt > kDetachAfter) {
            Media *media = GetInstance();
            QMutexLocker lock(&media->m_openMutex);
            ++media->m_openSerial;
        }
        QThread::msleep(20);
    }
}

// Decides whether this open must give up, by its thread's quit flag or by a newer serial. The
// answer is latched, so the quit is logged once and later calls return at once.
bool Media::RunEnds(OpenRun &run)
{
    if (run.stopped)
        return true;
    if (run.thread && run.thread->IsQuitting()) {
        Logger::GetInstance()->Write(LOG_INFO, "receive quit flag");
        run.stopped = true;
    } else if (run.serial != m_openSerial) {
        run.stopped = true;
    }
    return run.stopped;
}

// False on a thread that is not inside OpenBlocking, since it has no current run.
bool Media::CurrentOpenEnds()
{
    return OpenRun::current && RunEnds(*OpenRun::current);
}

// Needs the open mutex held. CloseAlone comes before the assignments because it clears the address
// and resets the media's state.
void Media::BeginOpen(const QString &address)
{
    Logger::GetInstance()->Write(LOG_INFO, "before:%s", Logged(address).constData());
    CloseAlone();
    m_openAttempts = 0;
    {
        QMutexLocker lock(&m_positionMutex);
        m_openTime = 0;
    }
    m_address = address;
    Profile()->SetAudioOffset(0);
    // The reserved value is carried over from the old watch; the other fields start afresh.
    SetReadWatch({1, GetReadWatch().reserved, 0, 0});
    QMutexLocker lock(&m_watchMutex);
    m_watch.start = Clock::NowSecs();
}

// Needs the open mutex held and m_format set. One usable stream is enough to play; only when
// neither decoder opens does the open fail.
int Media::Publish(const QString &address)
{
    FindStreams();
    const bool video = OpenVideo();
    const bool audio = OpenAudio();
    if (!video)
        Logger::GetInstance()->Write(LOG_DEBUG, "[error]get video codec failed!");
    if (!audio)
        Logger::GetInstance()->Write(LOG_DEBUG, "[error]get audio codec failed!");
    if (!video && !audio)
        return Fail(-1);

    // A time base of 1/50 s gives 20 ms per tick, so tick 70 lies at 1400 ms. Set before
    // SetStartTimes, which multiplies by these values.
    g_videoMsPerTick = m_videoTimeBase * 1000;
    g_audioMsPerTick = m_audioTimeBase * 1000;
    g_videoStreamIndex = m_videoStream;
    g_audioStreamIndex = m_audioStream;
    SetStartTimes();
    InputPacketQueue::GetInstance()->SetWindow(Rules().packetWindowMs);
    SetState(MEDIA_PLAYING);
    {
        QMutexLocker lock(&m_positionMutex);
        m_openTime = Clock::NowSecs();
        // FFmpeg counts the duration in microseconds; the division cuts it to whole seconds, so
        // 125900000 becomes 125.
        m_duration = static_cast<int>(m_format->duration / AV_TIME_BASE);
        Logger::GetInstance()->Write(
            LOG_DEBUG, "play time:%lld", static_cast<long long>(m_openTime));
    }
    av_dump_format(m_format, 0, Logged(address).constData(), 0);
    // Started last, so that the threads find the indexes, tick lengths, start times and state
    // already in place.
    StartThreads(video, audio);
    m_opened = true;
    return 0;
}

// Returns the last attempt's result, or -1 if the run ended before any attempt. On success the
// caller owns *format; a failed attempt leaves it null.
int Media::OpenInput(OpenRun &run, const QString &address, AVFormatContext **format)
{
    const QByteArray url = address.toUtf8();
    int result = -1;
    for (int attempt = 0; attempt <= kOpenRetries; ++attempt) {
        if (attempt > 0 && !PauseBeforeRetry(run))
            break;
        if (RunEnds(run))
            break;
        // A failed attempt frees the context, so every attempt gets a fresh
        // one with the callback: a dead host or a stop then ends each of them.
        if (!*format) {
            *format = avformat_alloc_context();
            if (!*format)
                return -1;
            (*format)->interrupt_callback.callback = &Media::InterruptCallback;
            (*format)->interrupt_callback.opaque = this;
        }
        AVDictionary *options = nullptr;
        av_dict_set(&options, "max_delay", "500", 0);
        av_dict_set(&options, "buffer_size", "8192000", 0);
        ++run.attempts;
        result = avformat_open_input(format, url.constData(), nullptr, &options);
        // FFmpeg leaves the options it did not use in the dictionary, so it is freed and rebuilt
        // for each attempt.
        av_dict_free(&options);
        if (attempt > 0)
            Logger::GetInstance()->Write(LOG_INFO, "ret:%d, retyr:%d", result, attempt);
        // The flag may have been set while the call was blocking; retrying would then only delay
        // the stop.
        if (result >= 0 || run.stopped)
            break;
    }
    return result;
}

// Returns false when the run was ended during the pause, so the caller makes no further attempt.
bool Media::PauseBeforeRetry(OpenRun &run)
{
    // In short steps, so that a stop of the media thread ends the retries at once.
    QElapsedTimer pause;
    pause.start();
    while (!RunEnds(run) && pause.elapsed() < m_retryPauseMs)
        QThread::msleep(10);
    return !run.stopped;
}

// Keeps the container's order, and OpenVideo and OpenAudio take the first entry of their list.
void Media::FindStreams()
{
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        switch (m_format->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            m_videoStreams.append(int(i));
            break;
        case AVMEDIA_TYPE_AUDIO:
            m_audioStreams.append(int(i));
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            m_subtitleStreams.append(int(i));
            break;
        default:
            break;
        }
    }
}

// Size and time base are recorded even when the decoder did not open; the result tells only
// whether there is a decoder.
bool Media::OpenVideo()
{
    if (m_videoStreams.isEmpty())
        return false;
    m_videoStream = m_videoStreams.first();
    OpenCodec(&m_videoCodec, m_format, m_videoStream);
    if (m_videoCodec) {
        // Either mark is enough: BT.2020 primaries or the SMPTE 2084 transfer curve.
        m_hdr = m_videoCodec->color_primaries == AVCOL_PRI_BT2020
                        || m_videoCodec->color_trc == AVCOL_TRC_SMPTE2084
                    ? 1
                    : 0;
    }
    const AVStream *stream = m_format->streams[m_videoStream];
    int width = stream->codecpar->width;
    // Rounds up to a multiple of 8: 1918 / 8 * 8 + 8 is 1912 + 8 = 1920, while 1920 stays.
    // XVideoWidget rounds the same way when it compares a frame with its own width.
    if (width % 8 != 0) {
        width = width / 8 * 8 + 8;
        Logger::GetInstance()->Write(LOG_DEBUG, "!!!ajust width:%d", width);
    }
    g_videoWidth = width;
    g_videoHeight = stream->codecpar->height;
    m_videoTimeBase = av_q2d(stream->time_base);
    return m_videoCodec != nullptr;
}

bool Media::OpenAudio()
{
    if (m_audioStreams.isEmpty())
        return false;
    m_audioStream = m_audioStreams.first();
    OpenCodec(&m_audioCodec, m_format, m_audioStream);
    const AVStream *stream = m_format->streams[m_audioStream];
    const int channels = stream->codecpar->ch_layout.nb_channels;
    Logger::GetInstance()->Write(
        LOG_DEBUG, "sampleRate:%d channel:%d", stream->codecpar->sample_rate, channels);
    g_audioOutRate = ClampRate(stream->codecpar->sample_rate);
    // Mono and stereo are kept; other layouts, such as six channels, are put out as two.
    g_audioOutChannels = channels == 1 || channels == 2 ? channels : 2;
    m_audioTimeBase = av_q2d(stream->time_base);
    return m_audioCodec != nullptr;
}

// Sets the position in milliseconds at which each stream begins, or zero for both when the rules
// ask for absolute times.
void Media::SetStartTimes()
{
    if (Rules().absoluteTimes) {
        {
            QMutexLocker lock(&m_audioMutex);
            m_audioStart = 0;
        }
        QMutexLocker lock(&m_videoMutex);
        m_videoStart = 0;
        return;
    }
    // From microseconds to milliseconds: 1400000 becomes 1400. A container without a start time
    // counts as 0.
    const qint64 containerStart
        = m_format->start_time == AV_NOPTS_VALUE ? 0 : m_format->start_time / 1000;
    // With 20 ms per tick a stream starting at tick 70 begins at 1400 ms. An unknown or negative
    // start falls back to the container's, and a stream that does not exist gives 0.
    const auto startOf = [&](int index, double msPerTick) -> qint64 {
        if (index < 0)
            return 0;
        const qint64 first = m_format->streams[index]->start_time;
        const qint64 start = first == AV_NOPTS_VALUE ? -1 : static_cast<qint64>(first * msPerTick);
        return start < 0 ? containerStart : start;
    };
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioStart = startOf(m_audioStream, g_audioMsPerTick);
    }
    QMutexLocker lock(&m_videoMutex);
    m_videoStart = startOf(m_videoStream, g_videoMsPerTick);
}

void Media::StartThreads(bool video, bool audio)
{
    ThreadManager *registry = ThreadManager::GetInstance();
    registry->StartThread(ThreadManager::Demux, QStringLiteral("demux"));
    registry->StartThread(ThreadManager::Decode, QStringLiteral("decode"));
    if (video) {
        registry->StartThread(ThreadManager::VideoRender, QStringLiteral("video"));
        SetVideoMaster(1);
    }
    // Comes after the video branch on purpose of order: with both streams the master flag ends at
    // 0, and it stays 1 only for a picture without sound.
    if (audio) {
        registry->StartThread(ThreadManager::AudioRender, QStringLiteral("audio"));
        SetVideoMaster(0);
    }
}

// Needs the open mutex held. The address is logged first, because CloseAlone clears it; the error
// passes through unchanged.
int Media::Fail(int result)
{
    Logger::GetInstance()->Write(LOG_INFO, "url:%s", Logged(m_address).constData());
    g_videoStreamIndex = -1;
    g_audioStreamIndex = -1;
    g_videoMsPerTick = 0;
    g_audioMsPerTick = 0;
    // XVideoWidget takes a width and height of zero as not yet known and fills them from the next
    // frame it cannot show.
    g_videoWidth = 0;
    g_videoHeight = 0;
    char text[1024] = {};
    av_strerror(result, text, sizeof(text) - 1);
    Logger::GetInstance()->Write(LOG_DEBUG, "[error]:%s", text);
    CloseAlone();
    // After the close, whose reset clears it: the window finds the mark.
    g_openFailed = -1;
    return result;
}

// Leaves *out null on each failure, so callers test only the pointer. On success the caller owns
// the context.
void Media::OpenCodec(AVCodecContext **out, AVFormatContext *format, int streamIndex)
{
    *out = nullptr;
    if (!format || streamIndex < 0 || streamIndex >= int(format->nb_streams))
        return;
    const AVCodecParameters *parameters = format->streams[streamIndex]->codecpar;
    if (!parameters)
        return;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return;
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context)
        return;
    // Must be set before avcodec_open2, which sets up the decoder's threads.
    context->thread_count = 6;
    if (avcodec_parameters_to_context(context, parameters) < 0
        || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return;
    }
    *out = context;
}

// Needs the open mutex held. All four threads are asked to stop before the wait, so they wind down
// side by side rather than one after another.
int Media::CloseAlone()
{
    Infor scope(LOG_DEBUG, "Media::Close");
    m_address.clear();
    Profile()->SetAudioOffset(0);
    ThreadManager *registry = ThreadManager::GetInstance();
    registry->StopThread(ThreadManager::Demux, QStringLiteral("demux"));
    registry->StopThread(ThreadManager::Decode, QStringLiteral("decode"));
    registry->StopThread(ThreadManager::VideoRender, QStringLiteral("video"));
    registry->StopThread(ThreadManager::AudioRender, QStringLiteral("audio"));
    WaitSameTransferQuit();

    // Emptied only after the wait, since a thread still at work could fill the queues again.
    Decoder::GetInstance()->Flush(-1);
    InputPacketQueue::GetInstance()->Clear();
    OutAudioFrameQueue::GetInstance()->ClearFrames();
    OutVideoFrameQueue::GetInstance()->ClearFrames();
    SetAudioClock(-1);
    SetVideoClock(-1);
    {
        QMutexLocker lock(&m_seekMutex);
        m_seekTarget = -1;
        SetState(MEDIA_SEEKING);
    }
    SetState(MEDIA_PLAYING);
    FreeContexts();
    Profile()->CleanVideo();
    Reset();
    m_opened = false;
    return 0;
}

// The decoders are opened from m_format, so without it there is nothing to free. The FFmpeg calls
// null the pointers, which makes a second close harmless.
void Media::FreeContexts()
{
    if (!m_format)
        return;
    if (m_threadsLeftRunning) {
        // A detached engine thread may still be inside these contexts: they are
        // given up rather than freed under it.
        Logger::GetInstance()->Write(LOG_INFO, "engine thread still running, contexts left");
        m_format = nullptr;
        m_videoCodec = m_audioCodec = nullptr;
        return;
    }
    avcodec_free_context(&m_videoCodec);
    avcodec_free_context(&m_audioCodec);
    avformat_close_input(&m_format);
}

// Asks up to 100 times, 100 ms apart, about ten seconds in all, and leaves as soon as no thread is
// reported.
void Media::WaitSameTransferQuit()
{
    Infor scope(LOG_DEBUG, "Media::WaitSameTransferQuit");
    ThreadManager *registry = ThreadManager::GetInstance();
    const int types[] = {ThreadManager::Demux,
                         ThreadManager::Decode,
                         ThreadManager::VideoRender,
                         ThreadManager::AudioRender};
    m_threadsLeftRunning = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        registry->CleanThread();
        bool waiting = false;
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(kEngineThreads[i]);
            if (registry->TerminateThread(types[i], name, attempt, 50)) {
                waiting = true;
                // The same bound as in AskStopping: from attempt 51 on, a thread reported here was
                // detached and may still use the contexts. The flag stays set for the rest of the
                // wait, and FreeContexts reads it.
                m_threadsLeftRunning = m_threadsLeftRunning || attempt > 50;
            }
        }
        if (!waiting)
            return;
        QThread::msleep(100);
    }
    // Reached only if each round found a thread, so m_threadsLeftRunning is set by now.
    Logger::GetInstance()->Write(LOG_INFO, "wait thread quit time out");
}

} // namespace player
