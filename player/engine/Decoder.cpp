/*
 * Routes packets to the video or audio decoder that Media holds and fetches decoded frames back,
 * choosing the codec by stream index on each call. One mutex covers both the lookup and the codec
 * call, so sends, receives and flushes from different threads take turns. A decoder that was
 * drained takes packets again only after Flush.
 */
#include "Decoder.h"

#include "Media.h"

#include <QMutexLocker>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace player {

Decoder *Decoder::GetInstance()
{
    static auto *instance = new Decoder;
    return instance;
}

int Decoder::SendPacket(const AVPacket *packet)
{
    QMutexLocker lock(&m_mutex);
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext *video = Media::GetInstance()->GetVideoCodec(&videoIndex);
    AVCodecContext *audio = Media::GetInstance()->GetAudioCodec(&audioIndex);
    // An empty packet (null data, size 0) drains its decoder. Its stream_index must still be set,
    // because that picks which of the two is drained.
    const bool drain = !packet->data && packet->size == 0;
    if (packet->size <= 0 && !drain)
        return 0;
    AVCodecContext *context = nullptr;
    if (packet->stream_index == videoIndex)
        context = video;
    else if (packet->stream_index == audioIndex)
        context = audio;
    if (!context)
        return 0;
    return avcodec_send_packet(context, drain ? nullptr : packet);
}

int Decoder::ReceiveFrame(int streamIndex, AVFrame **frame)
{
    *frame = nullptr;
    QMutexLocker lock(&m_mutex);
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext *video = Media::GetInstance()->GetVideoCodec(&videoIndex);
    AVCodecContext *audio = Media::GetInstance()->GetAudioCodec(&audioIndex);
    AVCodecContext *context = nullptr;
    if (streamIndex == videoIndex)
        context = video;
    else if (streamIndex == audioIndex)
        context = audio;
    if (!context || streamIndex < 0)
        return 0;
    *frame = av_frame_alloc();
    // The frame stays allocated when the decoder answers EAGAIN or an error, so the caller has to
    // free it then too.
    return avcodec_receive_frame(context, *frame);
}

void Decoder::Flush(int streamIndex)
{
    QMutexLocker lock(&m_mutex);
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext *video = Media::GetInstance()->GetVideoCodec(&videoIndex);
    AVCodecContext *audio = Media::GetInstance()->GetAudioCodec(&audioIndex);
    if (video && (streamIndex == -1 || streamIndex == videoIndex))
        avcodec_flush_buffers(video);
    if (audio && (streamIndex == -1 || streamIndex == audioIndex))
        avcodec_flush_buffers(audio);
}

qint64 FrameTimestamp(const AVFrame *frame)
{
    return frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
}

} // namespace player
