/*
 * Plays decoded audio on a thread of its own. The run loop pops a frame, and Play converts it to
 * 16-bit samples, changes the speed, scales the volume, writes to the device and finally moves the
 * audio clock. m_converted carries the samples through all these steps, with lengths in bytes.
 * Seek state, clocks and the choice of audio or video as master are shared through Media. Open
 * must come before the first frame, and Release undoes it.
 */
#include "CAudioRenderThread.h"

#include "CXAudioPlay.h"
#include "EngineProfile.h"
#include "EngineValues.h"
#include "Media.h"
#include "OutAudioFrameQueue.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "player/CPowerSaveBlocker.h"

#include <atomic>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <sonic.h>
}

namespace player {

namespace {
// Only the starting size of both sample buffers; Convert and ChangeSpeed enlarge them when a frame
// needs more.
constexpr int kBufferBytes = 1024 * 1024;
// Naps of 1 ms in a row without free room, so about three seconds or more, before WriteAll gives
// up.
constexpr int kMaxWaits = 3000;
std::atomic<XAudioPlay *> s_testDevice{nullptr};
} // namespace

CAudioRenderThread::CAudioRenderThread()
    : EngineThread(OutAudioFrameQueue::GetInstance()->Bell())
{}

CAudioRenderThread::~CAudioRenderThread()
{
    // Usually run has released everything already; a second call finds null members and does
    // nothing.
    Release();
}

void CAudioRenderThread::SetDeviceForTest(XAudioPlay *device)
{
    s_testDevice = device;
}

void CAudioRenderThread::OnQuit()
{
    Logger::GetInstance()->Write(LOG_INFO, "CAudioDecodeThread receive quit flag");
}

bool CAudioRenderThread::InitResample(const AVFrame *frame)
{
    // The converter is made from the first frame and kept until Release.
    if (m_resample)
        return true;
    // Zeroed first: av_channel_layout_copy uninitialises its destination,
    // which frees whatever an uninitialised custom map seems to point at.
    AVChannelLayout out = {};
    av_channel_layout_default(&out, g_audioOutChannels);
    AVChannelLayout in = {};
    // A frame may state only a channel count. The default layout for that count is used then, for
    // example stereo for 2.
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    const int result = swr_alloc_set_opts2(&m_resample,
                                           &out,
                                           AV_SAMPLE_FMT_S16,
                                           g_audioOutRate,
                                           &in,
                                           static_cast<AVSampleFormat>(frame->format),
                                           frame->sample_rate,
                                           0,
                                           nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (result < 0 || !m_resample) {
        Logger::GetInstance()->Write(LOG_DEBUG, "[warning]swr_alloc_set_opts failed!");
        return false;
    }
    if (swr_init(m_resample) < 0) {
        // Freed so that m_resample is null again. Otherwise the check at the top would accept a
        // converter that was never initialised.
        swr_free(&m_resample);
        Logger::GetInstance()->Write(LOG_DEBUG, "[warning]swr_init failed!");
        return false;
    }
    return true;
}

void CAudioRenderThread::Open()
{
    // A test device, if set, takes the place of the real one.
    m_device = s_testDevice ? s_testDevice.load() : CXAudioPlay::Instance();
    m_channels = g_audioOutChannels;
    m_device->sampleRate = g_audioOutRate;
    m_device->channels = m_channels;
    if (!m_device->Open())
        Logger::GetInstance()->Write(LOG_DEBUG, "[warning]audio device don't support!");
    m_sonic = sonicCreateStream(g_audioOutRate, m_channels);
    // Without a stream, ChangeSpeed hands samples through unchanged, so playback goes on at normal
    // speed.
    if (!m_sonic) {
        Logger::GetInstance()->Write(LOG_DEBUG, "[warning]create sonic stream failed!");
        return;
    }
    sonicSetSpeed(m_sonic, 1.0f);
    sonicSetPitch(m_sonic, 1.0f);
    sonicSetRate(m_sonic, 1.0f);
}

void CAudioRenderThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CAudioRenderThread::run"));
    CBaseThread::run();
    CPowerSaveBlocker blocker;
    // Points at a local of run, so it must be null again before run returns. Release and NoFrame
    // reach the blocker through it.
    m_blocker = &blocker;
    m_speed.resize(kBufferBytes);
    m_converted.resize(kBufferBytes);
    Open();
    Media *media = Media::GetInstance();
    while (!IsQuitting()) {
        Pass();
        // While paused nothing is popped, so the queued frames are still there on resume.
        if (media->GetState() == MEDIA_PAUSED) {
            blocker.RemoveBlock();
            Nap(100);
            continue;
        }
        void *item = nullptr;
        qint64 position = 0;
        // Read before the pop: a clear that falls between the two then shows up as a changed count
        // in Play. Read afterwards, it would be missed and an old frame could move the clock.
        const quint64 clears = OutAudioFrameQueue::GetInstance()->Clears();
        if (OutAudioFrameQueue::GetInstance()->PopFront(&item, &position) != 1) {
            NoFrame();
            continue;
        }
        blocker.ApplyBlock();
        auto *frame = static_cast<AVFrame *>(item);
        // Time counts from the start of the audio: position 5200 with start 200 gives 5000, and
        // earlier frames become 0. Play only borrows the frame, so its early returns need no
        // cleanup.
        Play(frame, qMax<qint64>(0, position - media->GetAudioStart()), clears);
        av_frame_free(&frame);
    }
    Release();
    m_blocker = nullptr;
}

void CAudioRenderThread::Release()
{
    if (m_sonic) {
        sonicDestroyStream(m_sonic);
        m_sonic = nullptr;
    }
    swr_free(&m_resample);
    if (m_device) {
        m_device->Close();
        m_device = nullptr;
    }
    if (m_blocker)
        m_blocker->RemoveBlock();
}

void CAudioRenderThread::NoFrame()
{
    Media *media = Media::GetInstance();
    const qint64 videoClock = media->GetVideoClock();
    const qint64 audioClock = media->GetAudioClock();
    // Audio that has run dry must not hold back the video. With the video clock at 10000 and audio
    // at 7000 or less, the video becomes master; AdvanceClock can reverse this.
    if (media->IsVideoMaster() == 0 && videoClock - audioClock >= 3000) {
        Logger::GetInstance()->Write(
            LOG_INFO, "!!! audio progess < video , %d", int(videoClock - audioClock));
        media->SetVideoMaster(1);
    }
    switch (media->GetState()) {
    case MEDIA_PAUSED:
        m_blocker->RemoveBlock();
        Nap(200);
        break;
    case MEDIA_STOPPED:
        m_blocker->RemoveBlock();
        Nap(1000);
        break;
    // Frames may arrive at any moment here, so the wait is short and the power-save block stays.
    default:
        NapForItems(40);
        break;
    }
}

void CAudioRenderThread::Play(AVFrame *frame, qint64 time, quint64 clears)
{
    Media *media = Media::GetInstance();
    // A seek is still waiting to be carried out, so this frame belongs to the old position and is
    // dropped.
    if (media->GetSeekTarget() >= 0) {
        Logger::GetInstance()->Write(
            LOG_INFO, "################## audio:%lld", static_cast<long long>(time));
        return;
    }
    const qint64 display = media->GetSeekRequest();
    // After a seek, decoding can begin before the requested point. For a request of 60000, a frame
    // at 59500 is skipped and one at 60000 is played.
    if (time < display) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "............. audio:%lld  display:%lld",
                                     static_cast<long long>(time),
                                     static_cast<long long>(display));
        return;
    }
    // A length of zero or less passes through the following steps untouched and writes nothing,
    // but the clock still advances by this frame.
    int length = Convert(frame);
    EngineProfile *profile = Media::Profile();
    const int volume = profile->Volume();
    const float speed = profile->Speed();
    length = ChangeSpeed(length, speed);
    ApplyVolume(length, volume);
    WriteAll(m_converted.constData(), length);
    // A seek that landed while the samples were written has set the clock and
    // the position anew; this frame came from before it.
    if (OutAudioFrameQueue::GetInstance()->Clears() == clears)
        AdvanceClock(time);
}

int CAudioRenderThread::Convert(const AVFrame *frame)
{
    if (!InitResample(frame))
        return -1;
    // Room for everything the converter can give, or up-sampling would build a backlog.
    const int room = swr_get_out_samples(m_resample, frame->nb_samples);
    // Two bytes per sample and channel, so 1024 stereo samples make 4096 bytes.
    const int bytesPerFrame = 2 * m_channels;
    if (room * bytesPerFrame > m_converted.size())
        m_converted.resize(room * bytesPerFrame);
    auto *out = reinterpret_cast<uint8_t *>(m_converted.data());
    const int samples = swr_convert(m_resample,
                                    &out,
                                    room,
                                    const_cast<const uint8_t **>(frame->extended_data),
                                    frame->nb_samples);
    return samples <= 0 ? samples : samples * bytesPerFrame;
}

int CAudioRenderThread::ChangeSpeed(int length, float speed)
{
    if (!m_sonic || length <= 0)
        return length;
    const int bytesPerFrame = 2 * m_channels;
    sonicSetSpeed(m_sonic, speed);
    // Sonic counts samples per channel, hence the division: 4096 stereo bytes are 1024. It may
    // hold samples back until it has enough, so a call can return 0 and the sound comes out with a
    // later frame.
    sonicWriteShortToStream(
        m_sonic, reinterpret_cast<short *>(m_converted.data()), length / bytesPerFrame);
    const int available = sonicSamplesAvailable(m_sonic) * bytesPerFrame;
    if (available <= 0)
        return 0;
    // Slowing down makes more output than input, about double at speed 0.5, so both buffers may
    // have to grow.
    if (available > m_speed.size())
        m_speed.resize(available);
    const int frames = sonicReadShortFromStream(
        m_sonic, reinterpret_cast<short *>(m_speed.data()), available / bytesPerFrame);
    const int read = frames * bytesPerFrame;
    if (read <= 0)
        return 0;
    if (read > m_converted.size())
        m_converted.resize(read);
    // Copied back because ApplyVolume and WriteAll work on m_converted.
    memcpy(m_converted.data(), m_speed.constData(), static_cast<size_t>(read));
    return read;
}

void CAudioRenderThread::ApplyVolume(int length, int volume)
{
    // Volume only attenuates: 100 and above leave the samples as they are, while 50 turns 20000
    // into 10000.
    if (length <= 0 || volume >= 100)
        return;
    auto *samples = reinterpret_cast<qint16 *>(m_converted.data());
    for (int i = 0; i < length / 2; ++i)
        samples[i] = static_cast<qint16>(qBound(-32768, samples[i] * volume / 100, 32767));
}

void CAudioRenderThread::WriteAll(const char *data, int length)
{
    // In pieces of the free room: a chunk larger than the device's buffer
    // (a long frame slowed down) would otherwise never fit.
    const int bytesPerFrame = 2 * m_channels;
    int waits = 0;
    while (!IsQuitting() && length > 0) {
        // Rounded down to whole frames so that channels never get split: 1023 free bytes in stereo
        // become 1020.
        const int free = m_device->GetFree() / bytesPerFrame * bytesPerFrame;
        if (free > 0) {
            const int piece = qMin(free, length);
            m_device->Write(data, piece);
            data += piece;
            length -= piece;
            // Only waits in a row count, so a slow device that still takes data is not reset.
            waits = 0;
            continue;
        }
        if (++waits > kMaxWaits) {
            // The device has stopped draining, so it is reset and the rest of this chunk is
            // dropped rather than blocking the thread.
            m_device->Reset();
            return;
        }
        msleep(1);
    }
}

void CAudioRenderThread::AdvanceClock(qint64 time)
{
    Media *media = Media::GetInstance();
    // During a seek the clock must not be moved by an old frame. Time 0 also covers frames clamped
    // in run, which give no usable position.
    if (media->GetState() == MEDIA_SEEKING || time == 0)
        return;
    media->SetAudioClock(time);
    if (media->IsVideoMaster() == 0) {
        // Only the master moves the playing position; otherwise audio just keeps its own clock.
        media->SetPosition(time);
    } else if (qAbs(media->GetVideoClock() - time) <= 3000) {
        // Audio takes the lead back once the clocks are close: video at 10000 and audio at 7500
        // differ by 2500, so the next frame sets the position again.
        media->SetVideoMaster(0);
    }
}

} // namespace player
