/*
 * Gives worker loops their quit flag and naps that EngineBell can cut short. A loop calls Pass
 * first, then reads the shared state, then naps, so a change made during the pass ends the next
 * nap.
 */
#include "EngineThread.h"

#include "EngineBell.h"

namespace player {

namespace {
std::atomic<int> s_napScale{1};
std::atomic<int> s_longNaps{0};
} // namespace

EngineThread::EngineThread(EngineBell *items)
    : m_items(items)
{
    m_seenState = EngineBell::PlayState()->Rings();
    if (m_items)
        m_seenItems = m_items->Rings();
}

void EngineThread::Quit()
{
    OnQuit();
    // Set before WakeAll, so that a woken thread finds it true.
    m_quit = true;
    EngineBell::WakeAll();
}

void EngineThread::SetNapScaleForTest(int factor)
{
    s_napScale = qMax(1, factor);
}

int EngineThread::LongNapsForTest()
{
    return s_longNaps;
}

std::string EngineThread::ScopeName(const char *function) const
{
    return std::string(metaObject()->className()) + "_" + function;
}

void EngineThread::Pass()
{
    ++m_passes;
    m_seenState = EngineBell::PlayState()->Rings();
    if (m_items)
        m_seenItems = m_items->Rings();
}

void EngineThread::Nap(int ms)
{
    Wait(ms, nullptr);
}

void EngineThread::NapForItems(int ms)
{
    Wait(ms, m_items);
}

void EngineThread::Wait(int ms, EngineBell *items)
{
    // Read once, so that the counter's rise and fall stay paired if the factor changes during the
    // nap.
    const int scale = s_napScale;
    if (scale > 1)
        ++s_longNaps;
    EngineBell::Wait(qint64(ms) * scale, m_quit, &m_seenState, items, &m_seenItems);
    if (scale > 1)
        --s_longNaps;
}

} // namespace player
