#include "StoreLock.h"

#include <QThread>

#include <cstdint>

namespace {
// How many threads began to wait for a mutex, and how many of them stopped
// waiting (they took it, or gave up), counted from the start.
struct Turns
{
    std::atomic<quint64> asked{0};
    std::atomic<quint64> served{0};
};

// A slot per mutex, by its address: two mutexes that share one only make a
// hand-off wait for the other's waiters too, within its bound.
Turns s_turns[256];

Turns &TurnsOf(const QMutex *mutex)
{
    const auto address = quint64(reinterpret_cast<std::uintptr_t>(mutex));
    return s_turns[(address * Q_UINT64_C(0x9E3779B97F4A7C15)) >> 56];
}
} // namespace

bool StoreLock::Wait(QMutex *mutex, int waitMs)
{
    Turns &turns = TurnsOf(mutex);
    turns.asked.fetch_add(1);
    bool taken = true;
    if (waitMs < 0)
        mutex->lock();
    else
        taken = mutex->tryLock(waitMs);
    turns.served.fetch_add(1);
    return taken;
}

void StoreLock::LetWaitersIn(QMutex *mutex)
{
    const Turns &turns = TurnsOf(mutex);
    const quint64 asked = turns.asked.load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOffMs);
    while (turns.served.load() < asked && std::chrono::steady_clock::now() < until)
        QThread::usleep(50);
}

int StoreLock::WaitingForTest(const QMutex *mutex)
{
    const Turns &turns = TurnsOf(mutex);
    return int(turns.asked.load() - turns.served.load());
}
