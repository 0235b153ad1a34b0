#include "EngineThread.h"

namespace player {

void EngineThread::Quit()
{
    OnQuit();
    m_quit = true;
}

std::string EngineThread::ScopeName(const char *function) const
{
    return std::string(metaObject()->className()) + "_" + function;
}

void EngineThread::Nap(int ms)
{
    constexpr int kStepMs = 10;
    for (int slept = 0; slept < ms && !m_quit; slept += kStepMs)
        msleep(static_cast<unsigned long>(qMin(kStepMs, ms - slept)));
}

} // namespace player
