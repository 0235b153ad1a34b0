#pragma once

#include "common/CBaseThread.h"

#include <atomic>
#include <string>

namespace player {

class EngineBell;

// Base of the engine's worker threads: the quit flag their loops read every
// pass, and naps that end as soon as what the thread waits for happens (a
// quit, a change of the play state or a seek, new items in its queue), so
// that neither a close nor a seek waits out an idle pause, and a resting
// thread wakes only at the end of its pause.
class EngineThread : public CBaseThread
{
    Q_OBJECT
public:
    // items: the bell of the queue the thread takes from, when it waits for one.
    explicit EngineThread(EngineBell *items = nullptr);

    void Quit() override;
    bool IsQuitting() const { return m_quit; }
    int PassesForTest() const { return m_passes; }
    // Every nap from now on lasts factor times its length (1 restores them),
    // so that a test sees a wait end by what it waits for, not by its time.
    static void SetNapScaleForTest(int factor);
    // The engine threads napping now in naps so lengthened.
    static int LongNapsForTest();

protected:
    // The scope name "<class>_<function>" of the run logs.
    std::string ScopeName(const char *function) const;
    // Sleeps ms at most: a quit, or a ring of the play state's bell since the
    // pass began or the last nap ended, ends it at once.
    void Nap(int ms);
    // The same, and new items in the thread's queue end it too.
    void NapForItems(int ms);
    // Counts one pass of the thread's loop; a ring from here on ends its next nap.
    void Pass();
    // Runs first in Quit, on the stopping thread.
    virtual void OnQuit() {}

private:
    void Wait(int ms, EngineBell *items);

    EngineBell *const m_items;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_passes{0};
    // The bells' counts at the start of the pass or the end of the last nap.
    quint64 m_seenState = 0;
    quint64 m_seenItems = 0;
};

} // namespace player
