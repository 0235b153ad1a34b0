/*
 * Queues decoded video frames in one shared instance, with their timestamps turned from stream
 * ticks into milliseconds.
 */
#include "OutVideoFrameQueue.h"

#include "Decoder.h"
#include "EngineValues.h"
#include "common/Logger.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace player {

OutVideoFrameQueue *OutVideoFrameQueue::GetInstance()
{
    static auto *instance = new OutVideoFrameQueue;
    return instance;
}

void OutVideoFrameQueue::Push(AVFrame *frame)
{
    Append(frame, static_cast<qint64>(FrameTimestamp(frame) * g_videoMsPerTick));
    // Only logged: the frame is already queued.
    if (Size() > 200)
        Logger::GetInstance()->Write(LOG_DEBUG, "[Warning]---------- video queue warning!");
}

} // namespace player
