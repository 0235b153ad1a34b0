/*
 * Sends the engine's pauses and piece marks through two replaceable functions in one mutex-guarded
 * object. With none set, Pause sleeps and ChunkDone does nothing.
 */
#include "TransferPacing.h"

#include "platform/DiskActivity.h"

#include <QMutex>
#include <QThread>

namespace {
struct Hooks
{
    QMutex mutex;
    std::function<void(int, const char *)> pause;
    std::function<void(const TransferElementInfo &)> chunk;
};

Hooks &TheHooks()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

void TransferPacing::Pause(int ms, const char *reason)
{
    std::function<void(int, const char *)> pause;
    {
        // Copied under the lock but called after its release, so a long pause blocks no other
        // thread and the function may set hooks itself without locking the mutex twice.
        QMutexLocker lock(&TheHooks().mutex);
        pause = TheHooks().pause;
    }
    // Without qMax a negative ms would become a huge unsigned sleep; -5 sleeps 0.
    if (pause)
        pause(ms, reason);
    else
        QThread::msleep(static_cast<unsigned long>(qMax(0, ms)));
}

void TransferPacing::SetPauseForTest(std::function<void(int, const char *)> pause)
{
    QMutexLocker lock(&TheHooks().mutex);
    TheHooks().pause = std::move(pause);
}

void TransferPacing::ChunkDone(const TransferElementInfo &element)
{
    std::function<void(const TransferElementInfo &)> hook;
    {
        QMutexLocker lock(&TheHooks().mutex);
        hook = TheHooks().chunk;
    }
    if (hook)
        hook(element);
}

void TransferPacing::SetChunkHookForTest(std::function<void(const TransferElementInfo &)> hook)
{
    QMutexLocker lock(&TheHooks().mutex);
    TheHooks().chunk = std::move(hook);
}

QString TransferPacing::DriveText(const QString &path)
{
    return DiskActivity::SampleName(DiskActivity::DiskForPath(path));
}
