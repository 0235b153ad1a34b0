#pragma once

#include <atomic>

namespace player {

// Stream values of the open media. Media::Open writes them before the engine
// threads start and after they have stopped, so the threads read them
// without a lock; the frame size is also recorded by the video widget from
// the render thread, hence atomic like the two flags.
extern int g_videoStreamIndex;
extern int g_audioStreamIndex;
extern double g_videoMsPerTick;
extern double g_audioMsPerTick;
extern std::atomic<int> g_videoWidth;
extern std::atomic<int> g_videoHeight;
extern int g_audioOutRate;
extern int g_audioOutChannels;
// -1 after a failed open, until the next reset.
extern std::atomic<int> g_openFailed;

// Play states of Media.
constexpr int MEDIA_PLAYING = 1;
constexpr int MEDIA_PAUSED = 2;
constexpr int MEDIA_STOPPED = 3;
constexpr int MEDIA_SEEKING = 4;

} // namespace player
