/*
 * Reads packets from the open media while it plays and pushes them into the input queue, keeping
 * at most one refused packet in m_held for the next turn. The media state picks the work of each
 * turn, and a seek or a stop discards the held packet first. A seek repositions the demuxer, then
 * empties decoders and queues and resets the clocks before the state returns to playing. Failed
 * reads and failed seeks also check whether the address has expired, which stops the media.
 */
#include "CDemuxThread.h"

#include "Decoder.h"
#include "EngineProfile.h"
#include "EngineValues.h"
#include "InputPacketQueue.h"
#include "Media.h"
#include "OutAudioFrameQueue.h"
#include "OutVideoFrameQueue.h"
#include "common/Clock.h"
#include "common/Infor.h"
#include "common/Logger.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace player {

CDemuxThread::~CDemuxThread()
{
    av_packet_free(&m_held);
}

void CDemuxThread::OnQuit()
{
    Logger::GetInstance()->Write(LOG_INFO, "CDemuxThread quit");
}

void CDemuxThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CDemuxThread::run"));
    CBaseThread::run();
    // Fetched once and used until the thread ends, so the media must be open before the thread
    // starts.
    AVFormatContext *format = Media::GetInstance()->GetFormatContext();
    if (!format) {
        Logger::GetInstance()->Write(LOG_DEBUG, "AVFormatContext is null!");
        return;
    }
    Media *media = Media::GetInstance();
    while (!IsQuitting()) {
        Pass();
        switch (media->GetState()) {
        case MEDIA_PLAYING:
            Play(format);
            break;
        case MEDIA_PAUSED:
            Nap(200);
            break;
        case MEDIA_STOPPED:
            DropHeld("stop, discard this wait packet!");
            Decoder::GetInstance()->Flush(-1);
            Nap(1000);
            break;
        case MEDIA_SEEKING:
            DropHeld("seek, discard this wait packet!");
            if (!DoSeek(format))
                return;
            break;
        default:
            // Not a state the engine sets; never spin on it.
            Nap(10);
            break;
        }
    }
}

void CDemuxThread::DropHeld(const char *why)
{
    if (!m_held)
        return;
    av_packet_free(&m_held);
    Logger::GetInstance()->Write(LOG_DEBUG, "%s", why);
}

void CDemuxThread::Play(AVFormatContext *format)
{
    // A refused packet goes again before anything new is read, which keeps the packets in their
    // read order. Clearing m_held passes ownership on to PushRead, which may store the packet
    // back.
    AVPacket *packet = m_held;
    m_held = nullptr;
    if (!packet) {
        packet = av_packet_alloc();
        Media::GetInstance()->MarkWatch(2);
        const int result = av_read_frame(format, packet);
        if (result < 0) {
            av_packet_free(&packet);
            ReadFailed(result);
            return;
        }
    }
    PushRead(packet);
}

void CDemuxThread::ReadFailed(int result)
{
    CheckUrlTimeOut();
    // Other errors are retried: after a short nap the loop reads again if the state is still
    // playing.
    if (result != AVERROR_EOF) {
        Nap(10);
        return;
    }
    Logger::GetInstance()->Write(LOG_INFO, "net stream AVERROR_EOF");
    // Empty packets drain each decoder; the decode thread turns the drained
    // decoder into the end of the media.
    for (const int index : {g_videoStreamIndex, g_audioStreamIndex}) {
        if (index < 0)
            continue;
        AVPacket *drain = av_packet_alloc();
        drain->stream_index = index;
        // A refused drain packet is freed, not held: the next read at the end comes back here and
        // pushes a new one.
        if (InputPacketQueue::GetInstance()->Push(drain, nullptr) != InputPacketQueue::Queued)
            av_packet_free(&drain);
    }
    // While the media stays at its end each turn queues drain packets again, so the nap keeps that
    // to about once a second.
    Nap(1000);
}

void CDemuxThread::PushRead(AVPacket *packet)
{
    if (packet->stream_index != g_videoStreamIndex && packet->stream_index != g_audioStreamIndex) {
        av_packet_free(&packet);
        return;
    }
    const double msPerTick
        = packet->stream_index == g_videoStreamIndex ? g_videoMsPerTick : g_audioMsPerTick;
    // Copied before the push, because a queued packet no longer belongs to this thread and the
    // decode thread may already have freed it.
    const qint64 pts = packet->pts;
    switch (InputPacketQueue::GetInstance()->Push(packet, nullptr)) {
    case InputPacketQueue::Queued:
        Media::Profile()->SetBufferedPosition(static_cast<qint64>(pts * msPerTick));
        break;
    case InputPacketQueue::TryLater:
        // The queue did not take the packet, so it stays owned here and Play offers it again after
        // the nap.
        m_held = packet;
        Nap(200);
        break;
    default:
        av_packet_free(&packet);
        break;
    }
}

bool CDemuxThread::SeekStream(
    AVFormatContext *format, int index, qint64 target, double msPerTick, int flags)
{
    // Milliseconds become stream ticks: a target of 10000 at 0.5 ms per tick gives 20000. If the
    // stream starts at 24000, the seek goes to 24000 instead. msPerTick must not be zero, which
    // DoSeek checks before calling.
    qint64 timestamp = static_cast<qint64>(target / msPerTick);
    const qint64 first = format->streams[index]->start_time;
    if (first != AV_NOPTS_VALUE && timestamp < first)
        timestamp = first;
    return av_seek_frame(format, index, timestamp, flags) >= 0;
}

bool CDemuxThread::DoSeek(AVFormatContext *format)
{
    Media *media = Media::GetInstance();
    const qint64 target = media->GetSeekTarget();
    if (target == -1) {
        // Nothing to seek to until the state changes: wait instead of spinning.
        Nap(10);
        return true;
    }
    avformat_flush(format);
    media->MarkWatch(3);
    bool done = false;
    // The backward seek comes first because it lands on a keyframe at or before the target, where
    // decoding can start; the renderer drops the pictures up to the asked time. AVSEEK_FLAG_ANY
    // also accepts other frames. Audio is the fallback when video is absent or both of its tries
    // fail.
    if (g_videoStreamIndex >= 0 && g_videoMsPerTick > 0) {
        done
            = SeekStream(format, g_videoStreamIndex, target, g_videoMsPerTick, AVSEEK_FLAG_BACKWARD)
              || SeekStream(format, g_videoStreamIndex, target, g_videoMsPerTick, AVSEEK_FLAG_ANY);
    }
    if (!done && g_audioStreamIndex >= 0 && g_audioMsPerTick > 0)
        done = SeekStream(format, g_audioStreamIndex, target, g_audioMsPerTick, AVSEEK_FLAG_ANY);
    if (g_videoStreamIndex < 0 && g_audioStreamIndex < 0) {
        Logger::GetInstance()->Write(LOG_INFO, "Can't seek!");
        return false;
    }
    if (!done) {
        Logger::GetInstance()->Write(
            LOG_INFO, "[warning]Seek failed:%lld", static_cast<long long>(target));
        media->SetState(MEDIA_PLAYING);
        // Comes after SetState, because it may set the state to stopped, which the playing state
        // would otherwise overwrite.
        CheckUrlTimeOut();
        return true;
    }
    SeekDone();
    return true;
}

void CDemuxThread::SeekDone()
{
    Media *media = Media::GetInstance();
    // The old packets and frames go while the state is still seeking, when the decode thread
    // starts no new packet. Setting the state to playing earlier would let it mix old data with
    // new.
    Decoder::GetInstance()->Flush(-1);
    InputPacketQueue::GetInstance()->Clear();
    OutAudioFrameQueue::GetInstance()->ClearFrames();
    OutVideoFrameQueue::GetInstance()->ClearFrames();
    // A negative clock makes the renderer's Drift return 0, so old times cannot delay the first
    // new pictures.
    media->SetAudioClock(-1);
    media->SetVideoClock(-1);
    // The renderer drops every frame while the seek target is not -1, so the target is reset
    // before playing resumes.
    media->Seek(-1, nullptr);
    media->SetPosition(media->GetSeekRequest());
    media->SetState(MEDIA_PLAYING);
    // A positive offset makes video the master, a negative one takes that role from it, and zero
    // leaves the choice as it was.
    const int offset = Media::Profile()->AudioOffset();
    if (offset > 0)
        media->SetVideoMaster(1);
    else if (offset < 0)
        media->SetVideoMaster(0);
    Logger::GetInstance()->Write(LOG_INFO, "--------------------seek success!");
}

bool CDemuxThread::CheckUrlTimeOut()
{
    Media *media = Media::GetInstance();
    const qint64 elapsed = Clock::NowSecs() - media->GetOpenTime();
    // In seconds since the open: 14300 still passes, 14301 counts as expired.
    if (elapsed <= 14300) {
        Logger::GetInstance()->Write(
            LOG_DEBUG, "--- differ : %lld", static_cast<long long>(elapsed));
        return false;
    }
    Logger::GetInstance()->Write(LOG_INFO, "CheckUrlTimeOut ----- url is time out");
    media->SetState(MEDIA_STOPPED);
    int current = 0;
    int duration = 0;
    media->GetProgress(nullptr, &current, &duration);
    // The progress decides just whether a line is logged; the address counts as expired either
    // way.
    if (duration - current > 3)
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     "!!! url time out, but the progress is not to the end.");
    return true;
}

} // namespace player
