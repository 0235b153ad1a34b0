#pragma once

#include "CQueue.h"

struct AVFrame;

namespace player {

// Decoded video frames from the decode thread to the video render thread.
class OutVideoFrameQueue : public CQueue
{
    Q_OBJECT
public:
    static OutVideoFrameQueue *GetInstance();

    // Always queued.
    void Push(AVFrame *frame);

private:
    OutVideoFrameQueue() = default;
};

} // namespace player
