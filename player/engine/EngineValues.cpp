/*
 * Defines the shared stream values, all zero until written; zero in g_openFailed means no failed
 * open.
 */
#include "EngineValues.h"

namespace player {

int g_videoStreamIndex = 0;
int g_audioStreamIndex = 0;
double g_videoMsPerTick = 0;
double g_audioMsPerTick = 0;
std::atomic<int> g_videoWidth{0};
std::atomic<int> g_videoHeight{0};
int g_audioOutRate = 0;
int g_audioOutChannels = 0;
std::atomic<int> g_openFailed{0};

} // namespace player
