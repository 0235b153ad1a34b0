/*
 * Counts at most one hold per thread on a process-wide sleep inhibitor. A thread-local flag makes
 * repeated calls harmless and lets the thread's end release what it still holds.
 */
#include "CPowerSaveBlocker.h"

#include "common/Infor.h"
#include "common/Logger.h"
#include "platform/SleepInhibitor.h"

namespace {
// The calling thread's block; the thread's end releases it.
struct ThreadBlock
{
    bool applied = false;
    ~ThreadBlock()
    {
        if (applied)
            CPowerSaveBlocker::SharedHold().Release();
    }
};

thread_local ThreadBlock t_block;
} // namespace

CPowerSaveBlocker::CPowerSaveBlocker(QObject *parent)
    : QObject(parent)
{}

SleepInhibitor &CPowerSaveBlocker::SharedHold()
{
    // Built on first use; the language makes that initialization happen once even when threads
    // race here.
    static SleepInhibitor hold(
        QStringLiteral("idle"), QStringLiteral("Vyn"), QStringLiteral("Transfers are running"));
    return hold;
}

void CPowerSaveBlocker::ApplyBlock()
{
    Infor trace(LOG_DEBUG, "CPowerSaveBlocker::ApplyBlock");
    if (t_block.applied)
        return;
    // Set whatever Acquire returns, so every Acquire is paired with one Release, from RemoveBlock
    // or the thread's end.
    t_block.applied = true;
    if (SharedHold().Acquire())
        Logger::GetInstance()->Write(LOG_DEBUG, "ApplyBlock succeed");
    else
        Logger::GetInstance()->Write(LOG_DEBUG, "ApplyBlock failed");
}

void CPowerSaveBlocker::RemoveBlock()
{
    Infor trace(LOG_DEBUG, "CPowerSaveBlocker::RemoveBlock");
    if (!t_block.applied)
        return;
    t_block.applied = false;
    SharedHold().Release();
}
