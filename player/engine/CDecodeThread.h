#pragma once

#include "EngineThread.h"

#include <functional>

struct AVPacket;

namespace player {

// Moves packets from the input queue through the decoders into the two
// frame queues, and turns the end of the media into the next file.
class CDecodeThread : public EngineThread
{
    Q_OBJECT
public:
    CDecodeThread();

    // Above this many queued video frames the thread waits for the renderer.
    static constexpr int kMaxVideoFrames = 32;
    // How often a decoder of any decode thread has been drained to its end.
    static int DrainsForTest();
    // Runs on the decode thread once it has found the end of the media, before
    // it marks it; empty removes it.
    static void SetEndHookForTest(std::function<void()> hook);

protected:
    void run() override;
    void OnQuit() override;

private:
    void DecodeOne();
    bool WaitForRoom();
    // The send result after retrying a full decoder.
    int Send(const AVPacket *packet);
    // False once receiving has to stop.
    bool ReceiveAll(int streamIndex);
    void EndOfStream(int streamIndex);
    void EndWhenDrained(int streamIndex);
    // Marks the end seen at seenSecs; only then the watch and the next file follow.
    void End(int seenSecs, int durationSecs);
    static void HoldForTest();
};

} // namespace player
