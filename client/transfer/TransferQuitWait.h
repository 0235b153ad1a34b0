#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Waits for stopped transfer manager threads (ids "<task>_<direction>") to
// end, asking them again on every pass. Threads are never killed: a thread
// ended under a store mutex or in a database write would leave the store
// locked or broken.
class TransferQuitWait
{
public:
    // The first two give up after 100 passes.
    static void WaitAll(const QStringList &threadIds);
    static void Wait(const QString &threadId);
    // A new manager's wait for an earlier one of its id, until it is gone or
    // stopRequested says the new one is to quit itself.
    static void WaitSame(const QString &threadId, const std::function<bool()> &stopRequested);
    // Whether no thread of that id (nor one of its block threads) is left.
    static bool IsQuit(const QString &threadId);
    // The pause between passes; 0 restores 100 ms.
    static void SetPassMsForTest(int ms);
};
