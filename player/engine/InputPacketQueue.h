#pragma once

#include "CQueue.h"

#include <atomic>

struct AVPacket;

namespace player {

// Packets from the demux thread to the decode thread, kept within a window
// ahead of the playback clocks so that memory stays bounded.
class InputPacketQueue : public CQueue
{
    Q_OBJECT
public:
    enum PushResult { Queued = 1, TryLater = 2, Refused = 3 };
    enum PopResult { Delivered = 1, NotYet = 2, Empty = 3 };

    static InputPacketQueue *GetInstance();
    ~InputPacketQueue() override;

    int Push(AVPacket *packet, qint64 *position);
    int Pop(AVPacket **packet);
    void SetWindow(int ms);
    int Window() const { return m_window; }
    void Clear();

private:
    InputPacketQueue() = default;
    // Push under the queue's mutex.
    int Queue(AVPacket *packet, qint64 *position);
    qint64 PositionOf(const AVPacket *packet) const;

    std::atomic<int> m_window{3000};
};

} // namespace player
