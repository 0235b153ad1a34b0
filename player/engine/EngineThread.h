#pragma once

#include "common/CBaseThread.h"

#include <atomic>
#include <string>

namespace player {

// Base of the engine's worker threads: the quit flag their loops read every
// pass, and sleeps that a quit cuts short, so that a close never waits out a
// whole idle pause.
class EngineThread : public CBaseThread
{
    Q_OBJECT
public:
    void Quit() override;
    bool IsQuitting() const { return m_quit; }
    int PassesForTest() const { return m_passes; }

protected:
    // The scope name "<class>_<function>" of the run logs.
    std::string ScopeName(const char *function) const;
    void Nap(int ms);
    // Counts one pass of the thread's loop.
    void Pass() { ++m_passes; }
    // Runs first in Quit, on the stopping thread.
    virtual void OnQuit() {}

private:
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_passes{0};
};

} // namespace player
