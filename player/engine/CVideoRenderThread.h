#pragma once

#include "EngineThread.h"

#include <functional>

struct AVFrame;

namespace player {

class CPowerSaveBlocker;

// Shows the decoded pictures in time: drops those a seek made obsolete,
// advances the video clock, and sleeps between frames after their duration,
// the speed and the distance to the audio clock.
class CVideoRenderThread : public EngineThread
{
    Q_OBJECT
public:
    CVideoRenderThread();

    // Replaces the clock (ms) and the sleep of every render thread; empty restores them.
    static void SetClockForTest(std::function<qint64()> nowMs, std::function<void(qint64)> sleep);

    // The sleep after a frame; negative when the loop is behind.
    static qint64 Delay(qint64 frameMs, float speed, qint64 spentMs, qint64 drift);
    // Video ahead of audio by at least 100 ms is waited for; less counts as in step.
    static qint64 Drift(qint64 videoClock, qint64 audioClock, bool videoMaster);

protected:
    void run() override;
    void OnQuit() override;

private:
    // The frame's duration in ms; -1 when it was dropped.
    qint64 Show(AVFrame *frame, qint64 position);
    void Idle(CPowerSaveBlocker &blocker);
    // orFrame: a frame queued ends it too.
    void Pause(qint64 ms, bool orFrame = false);

    qint64 m_drift = 0;
    bool m_behind = false;
};

} // namespace player
