#pragma once

#include "CQueue.h"

struct AVFrame;

namespace player {

// Decoded audio frames from the decode thread to the audio render thread.
class OutAudioFrameQueue : public CQueue
{
    Q_OBJECT
public:
    static OutAudioFrameQueue *GetInstance();

    // Always queued.
    void Push(AVFrame *frame);

private:
    OutAudioFrameQueue() = default;
};

} // namespace player
