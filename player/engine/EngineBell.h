#pragma once

#include <QtGlobal>

#include <atomic>

namespace player {

// What an engine thread's nap waits for besides its time and its quit: the
// play state with the seek target, or the items of one queue. A ring ends at
// once every nap waiting on the bell; a bell nobody waits on only counts.
class EngineBell
{
public:
    // Rung at every change of the play state and at every seek asked.
    static EngineBell *PlayState();

    void Ring();
    quint64 Rings() const { return m_rings; }

    // Sleeps up to ms until quit is set, or the play state's bell or items
    // (when given) has rung past the count seen; then the counts seen are the
    // bells' counts.
    static void Wait(qint64 ms,
                     const std::atomic<bool> &quit,
                     quint64 *seenState,
                     EngineBell *items,
                     quint64 *seenItems);
    // Lets every waiter look at its quit flag.
    static void WakeAll();

private:
    // Both changed under the waits' mutex.
    std::atomic<quint64> m_rings{0};
    int m_waiters = 0;
};

} // namespace player
