/*
 * Turns each decoded audio frame's timestamp into milliseconds, shifts it by the user's offset and
 * appends the frame to the one shared queue.
 */
#include "OutAudioFrameQueue.h"

#include "Decoder.h"
#include "EngineProfile.h"
#include "EngineValues.h"
#include "Media.h"
#include "common/Logger.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace player {

OutAudioFrameQueue *OutAudioFrameQueue::GetInstance()
{
    static auto *instance = new OutAudioFrameQueue;
    return instance;
}

void OutAudioFrameQueue::Push(AVFrame *frame)
{
    // The user's audio sync moves the sound against the picture.
    const qint64 position = static_cast<qint64>(FrameTimestamp(frame) * g_audioMsPerTick)
                            + Media::Profile()->AudioOffset();
    Append(frame, position);
    // Past 1000 frames this only logs; the frame is already queued.
    if (Size() > 1000)
        Logger::GetInstance()->Write(LOG_DEBUG, "[Warning]---------- audio queue warning!");
}

} // namespace player
