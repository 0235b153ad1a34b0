#pragma once

#include "common/CBaseThread.h"

#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <functional>

// Opens and loads both transfer stores and has their tasks queued, then
// every cycle loads a store that could not be read before, trims the rows of
// finished tasks, saves the running blocks' progress and samples memory,
// disk and CPU.
class CSaveDBThread : public CBaseThread
{
    Q_OBJECT
public:
    CSaveDBThread();

    void Quit() override;
    // Trims the element, block and segment rows (and for uploads the hash
    // and target rows) of each finished task once per run.
    void CleanFinishedTasks(int direction);
    // The pause between cycles; 0 restores 5 s.
    static void SetCycleMsForTest(int ms);
    // Called on this thread once a store has loaded, before its tasks are queued.
    static void SetLoadedHookForTest(std::function<void(int direction)> hook);
    // Called on this thread at the end of each cycle.
    static void SetCycleHookForTest(std::function<void()> hook);

protected:
    void run() override;

private:
    // Loads each store not loaded yet and queues its tasks.
    void LoadStores();
    void Cycle();

    std::atomic<bool> m_stop{false};
    // Released by Quit, so that the pause ends at once.
    QSemaphore m_wake;
    QStringList m_cleaned;
};
