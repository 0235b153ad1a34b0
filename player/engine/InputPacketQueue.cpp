/*
 * Buffers demuxed packets of both streams in one first-in, first-out list and meters them against
 * the playback clocks. Push limits how far ahead of its stream's clock a packet may be stored, and
 * Pop holds the head back until it falls within the decode window. A queued packet belongs to the
 * queue until Pop hands it over or Clear frees it; on any other push result it stays with the
 * caller.
 */
#include "InputPacketQueue.h"

#include "EngineProfile.h"
#include "EngineValues.h"
#include "Media.h"
#include "OutAudioFrameQueue.h"
#include "OutVideoFrameQueue.h"
#include "common/Logger.h"

#include <QMutexLocker>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

namespace player {

namespace {
// An unknown position or a clock of -1 always passes. With clock 3000 and limit 3000, position
// 5000 passes, while 6500 (too far ahead) and 2900 (already behind) do not.
bool WithinAhead(qint64 position, qint64 clock, qint64 limit)
{
    return position == AV_NOPTS_VALUE || clock == -1
           || (position - clock >= 0 && position - clock <= limit);
}
} // namespace

InputPacketQueue *InputPacketQueue::GetInstance()
{
    static auto *instance = new InputPacketQueue;
    return instance;
}

InputPacketQueue::~InputPacketQueue()
{
    Clear();
}

qint64 InputPacketQueue::PositionOf(const AVPacket *packet) const
{
    if (packet->dts == AV_NOPTS_VALUE || packet->dts < 0)
        return AV_NOPTS_VALUE;
    Media *media = Media::GetInstance();
    // For example, pts 500 at 2 ms per tick with a stream start of 100 gives position 900.
    if (packet->stream_index == g_videoStreamIndex)
        return static_cast<qint64>(packet->pts * g_videoMsPerTick) - media->GetVideoStart();
    return static_cast<qint64>(packet->pts * g_audioMsPerTick) - media->GetAudioStart();
}

int InputPacketQueue::Push(AVPacket *packet, qint64 *position)
{
    const int result = Queue(packet, position);
    // Rung after Queue has released the mutex, so a woken thread can take the packet without
    // blocking on it.
    if (result == Queued)
        m_bell.Ring();
    return result;
}

int InputPacketQueue::Queue(AVPacket *packet, qint64 *position)
{
    QMutexLocker lock(&m_mutex);
    if (!packet
        || (packet->stream_index != g_videoStreamIndex
            && packet->stream_index != g_audioStreamIndex))
        return Refused;
    const qint64 at = PositionOf(packet);
    if (position)
        *position = at;
    Media *media = Media::GetInstance();
    const bool video = packet->stream_index == g_videoStreamIndex;
    const qint64 clock = video ? media->GetVideoClock() : media->GetAudioClock();
    // An empty queue takes the packet wherever it lies, so a jump in timestamps cannot leave the
    // consumer with nothing.
    if (WithinAhead(at, clock, Media::Rules().aheadLimitMs) || m_nodes.isEmpty()) {
        m_nodes.append({packet, at});
        return Queued;
    }
    const qint64 videoClock = media->GetVideoClock();
    const qint64 audioClock = media->GetAudioClock();
    // While an open stream's clock is still negative, holding packets back could keep that clock
    // from ever starting.
    if ((g_audioStreamIndex >= 0 && audioClock < 0)
        || (g_videoStreamIndex >= 0 && videoClock < 0)) {
        m_nodes.append({packet, at});
        Logger::GetInstance()->Write(LOG_INFO,
                                     "video and audio is not synchronization , V:%lld A:%lld",
                                     static_cast<long long>(videoClock),
                                     static_cast<long long>(audioClock));
        return Queued;
    }
    return at < clock ? Refused : TryLater;
}

int InputPacketQueue::Pop(AVPacket **packet)
{
    *packet = nullptr;
    QMutexLocker lock(&m_mutex);
    if (m_nodes.isEmpty())
        return Empty;
    const QueueNode &node = m_nodes.first();
    const auto *first = static_cast<const AVPacket *>(node.item);
    const bool video = first->stream_index == g_videoStreamIndex;
    Media *media = Media::GetInstance();
    const qint64 clock = video ? media->GetVideoClock() : media->GetAudioClock();
    if (!WithinAhead(node.position, clock, m_window)) {
        CQueue *frames = video ? static_cast<CQueue *>(OutVideoFrameQueue::GetInstance())
                               : static_cast<CQueue *>(OutAudioFrameQueue::GetInstance());
        // With fewer than three decoded frames left, the head goes out early, because waiting for
        // the clock could run the output dry.
        if (frames->Size() >= 3)
            return NotYet;
        Logger::GetInstance()->Write(
            LOG_INFO, "avoid out queue is empty...stream:%d", video ? 0 : 1);
    }
    *packet = static_cast<AVPacket *>(m_nodes.takeFirst().item);
    return Delivered;
}

void InputPacketQueue::SetWindow(int ms)
{
    m_window = ms;
}

void InputPacketQueue::Clear()
{
    QMutexLocker lock(&m_mutex);
    for (QueueNode &node : m_nodes) {
        auto *packet = static_cast<AVPacket *>(node.item);
        av_packet_free(&packet);
    }
    m_nodes.clear();
}

} // namespace player
