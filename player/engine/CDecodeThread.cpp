/*
 * Moves one packet per loop turn from the input queue to its decoder while the media plays, then
 * hands the finished frames to the video or audio queue. The length of the video queue holds the
 * work back: it delays the next pop and sets the input queue's window. A decoder that reports its
 * end is flushed, and its end counts as the end of the media once the progress is within a second
 * of the duration or, under the endWhenDrained rule, once the queued audio has been taken.
 * EndReached has the last word before the next file starts.
 */
#include "CDecodeThread.h"

#include "Decoder.h"
#include "EngineProfile.h"
#include "EngineValues.h"
#include "InputPacketQueue.h"
#include "Media.h"
#include "OutAudioFrameQueue.h"
#include "OutVideoFrameQueue.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace player {

namespace {
std::atomic<int> s_drains{0};
QMutex s_testMutex;
std::function<void()> s_endHook;
} // namespace

CDecodeThread::CDecodeThread()
    : EngineThread(InputPacketQueue::GetInstance()->Bell())
{}

int CDecodeThread::DrainsForTest()
{
    return s_drains;
}

void CDecodeThread::SetEndHookForTest(std::function<void()> hook)
{
    QMutexLocker lock(&s_testMutex);
    s_endHook = std::move(hook);
}

void CDecodeThread::HoldForTest()
{
    // The hook is copied under the lock and called after its release, so a hook that itself calls
    // SetEndHookForTest does not deadlock on the non-recursive mutex.
    std::function<void()> hook;
    {
        QMutexLocker lock(&s_testMutex);
        hook = s_endHook;
    }
    if (hook)
        hook();
}

void CDecodeThread::OnQuit()
{
    Logger::GetInstance()->Write(LOG_INFO, "CDecodeThread quit");
}

void CDecodeThread::run()
{
    Infor scope(LOG_DEBUG, ScopeName("CDecodeThread::run"));
    CBaseThread::run();
    Media *media = Media::GetInstance();
    while (!IsQuitting()) {
        Pass();
        switch (media->GetState()) {
        case MEDIA_PLAYING:
            DecodeOne();
            break;
        case MEDIA_SEEKING:
            Nap(40);
            break;
        case MEDIA_PAUSED:
            Nap(200);
            break;
        default:
            Nap(1000);
            break;
        }
    }
}

// With 32 queued frames decoding goes on, with 33 it waits. False means a quit or a state other
// than playing, and then no packet has been popped yet, so none is lost.
bool CDecodeThread::WaitForRoom()
{
    // Decoded pictures are large: bound them by count, not only by the packet window.
    while (OutVideoFrameQueue::GetInstance()->Size() > kMaxVideoFrames) {
        if (IsQuitting() || Media::GetInstance()->GetState() != MEDIA_PLAYING)
            return false;
        Nap(5);
    }
    return true;
}

void CDecodeThread::DecodeOne()
{
    if (!WaitForRoom())
        return;
    AVPacket *packet = nullptr;
    const int popped = InputPacketQueue::GetInstance()->Pop(&packet);
    if (popped != InputPacketQueue::Delivered) {
        // An empty queue waits for the demux thread's next packet, a held one for the clocks.
        if (popped == InputPacketQueue::Empty)
            NapForItems(20);
        else
            Nap(20);
        return;
    }
    const int result = Send(packet);
    // Read before av_packet_free, which frees the packet and nulls the pointer; the index is still
    // needed to receive the frames.
    const int streamIndex = packet->stream_index;
    av_packet_free(&packet);
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "[warning]send packet decode failed!");
        Nap(5);
    }
    if (streamIndex >= 0)
        ReceiveAll(streamIndex);
}

int CDecodeThread::Send(const AVPacket *packet)
{
    int result = Decoder::GetInstance()->SendPacket(packet);
    // A full decoder gives its frames first; dropping the packet would break the picture.
    while (result == AVERROR(EAGAIN) && !IsQuitting()) {
        // True from ReceiveAll means the decoder answered EAGAIN, so it has given its frames and
        // wants input again. On false the EAGAIN goes back to DecodeOne, which logs it and goes
        // on.
        if (!ReceiveAll(packet->stream_index))
            return result;
        result = Decoder::GetInstance()->SendPacket(packet);
    }
    return result;
}

bool CDecodeThread::ReceiveAll(int streamIndex)
{
    while (!IsQuitting()) {
        AVFrame *frame = nullptr;
        const int result = Decoder::GetInstance()->ReceiveFrame(streamIndex, &frame);
        // Also reached by a success without a frame; av_frame_free accepts a null frame, so both
        // cases share this exit.
        if (result != 0 || !frame) {
            av_frame_free(&frame);
            if (result == AVERROR_EOF)
                EndOfStream(streamIndex);
            return result == AVERROR(EAGAIN);
        }
        if (streamIndex == g_videoStreamIndex) {
            OutVideoFrameQueue::GetInstance()->Push(frame);
            // Counted after the push: 21 queued frames set the window to 1000, 20 set it to 3000.
            InputPacketQueue::GetInstance()->SetWindow(
                OutVideoFrameQueue::GetInstance()->Size() > 20 ? 1000 : 3000);
        } else if (streamIndex == g_audioStreamIndex) {
            OutAudioFrameQueue::GetInstance()->Push(frame);
        } else {
            // Neither queue takes a frame of another stream, so it is freed here.
            av_frame_free(&frame);
            return false;
        }
    }
    return false;
}

void CDecodeThread::EndOfStream(int streamIndex)
{
    ++s_drains;
    // Done ahead of every return below, because a drained libavcodec decoder accepts no packets
    // until it has been flushed.
    Decoder::GetInstance()->Flush(streamIndex);
    Media *media = Media::GetInstance();
    if (Media::Rules().endWhenDrained) {
        EndWhenDrained(streamIndex);
        return;
    }
    int current = 0;
    int duration = 0;
    media->GetProgress(nullptr, &current, &duration);
    if (current <= 0)
        return;
    // In whole seconds: 118 of 120 leaves 2 and is no end, 119 leaves 1 and is one.
    if (duration - current > 1) {
        Logger::GetInstance()->Write(LOG_DEBUG, "AVERROR_EOF, but the progress is not to the end.");
        return;
    }
    End(current, duration);
}

void CDecodeThread::End(int seenSecs, int durationSecs)
{
    HoldForTest();
    // A seek asked since the end was seen wins over it.
    if (!Media::GetInstance()->EndReached(seenSecs)) {
        Logger::GetInstance()->Write(LOG_DEBUG, "AVERROR_EOF, but the media moved on.");
        return;
    }
    Media::Profile()->RecordWatchedToEnd(durationSecs);
    Media::Profile()->PlayNext();
}

void CDecodeThread::EndWhenDrained(int streamIndex)
{
    // A stated duration beyond the last frame must not keep the media from ending.
    if (streamIndex != g_audioStreamIndex)
        return;
    Media *media = Media::GetInstance();
    // The decoder finishes before the sound does, since decoded frames still wait in the queue.
    // The end is held until the last one is taken, and leaving the playing state gives up the
    // wait.
    while (OutAudioFrameQueue::GetInstance()->Size() > 0) {
        if (IsQuitting() || media->GetState() != MEDIA_PLAYING)
            return;
        Nap(20);
    }
    int current = 0;
    int duration = 0;
    media->GetProgress(nullptr, &current, &duration);
    End(current, duration);
}

} // namespace player
