/*
 * Creates, stops and clears out the engine's worker threads, which a ThreadRegistry holds. To be
 * rid of a worker, a caller asks it to stop, then repeats CleanThread and a Terminate call with a
 * rising count until that returns false. Once the count passes the limit, the worker is detached
 * instead of waited for.
 */
#include "ThreadManager.h"

#include "CAudioRenderThread.h"
#include "CDecodeThread.h"
#include "CDemuxThread.h"
#include "CMediaThread.h"
#include "CVideoRenderThread.h"
#include "common/CBaseThread.h"
#include "common/Logger.h"

#include <QMutexLocker>
#include <QThread>

namespace player {

ThreadManager *ThreadManager::GetInstance()
{
    static auto *instance = new ThreadManager;
    return instance;
}

// A test creator takes precedence over the built-in class; an unknown type gives null.
CBaseThread *ThreadManager::CreateThread(int type)
{
    {
        QMutexLocker lock(&m_mutex);
        const Creator creator = m_testCreators.value(type);
        // Runs with m_mutex held, so a creator must not call SetCreatorForTest.
        if (creator)
            return creator();
    }
    switch (type) {
    case Demux:
        return new CDemuxThread;
    case Decode:
        return new CDecodeThread;
    case VideoRender:
        return new CVideoRenderThread;
    case AudioRender:
        return new CAudioRenderThread;
    case MediaOpen:
        return new CMediaThread;
    default:
        return nullptr;
    }
}

void ThreadManager::SetCreatorForTest(int type, Creator creator)
{
    QMutexLocker lock(&m_mutex);
    if (creator)
        m_testCreators.insert(type, creator);
    else
        m_testCreators.remove(type);
}

// Creation goes in as a callback, which leaves it to the registry whether a new worker is built.
QThread *ThreadManager::StartThread(int type, QVariant param)
{
    return m_registry.Start(type, param, [this, type] { return CreateThread(type); });
}

// Type and name must both match, so the name has to be the one given to StartThread.
void ThreadManager::StopThread(int type, QVariant param)
{
    m_registry.Stop(
        [&](CBaseThread *thread) { return thread->GetType() == type && thread->GetId() == param; },
        [](CBaseThread *) { Logger::GetInstance()->Write(LOG_DEBUG, "found thread"); });
}

bool ThreadManager::AskStopping(const ThreadRegistry::Match &match,
                                int count,
                                int limit,
                                bool stoppedOnly)
{
    // With a limit of 50, count 50 still waits and count 51 detaches.
    const bool detach = limit < count;
    return m_registry.AskStopping(
        match,
        detach,
        [detach](CBaseThread *thread) {
            // Only valid workers block a new one of the same type and name, so the marked one no
            // longer stands in its way.
            thread->SetValid(false);
            Logger::GetInstance()->Write(LOG_DEBUG, "invalid main thread is exist");
            if (detach)
                Logger::GetInstance()->Write(LOG_INFO, "!!! over time, detach invalid main thread");
        },
        stoppedOnly);
}

bool ThreadManager::TerminateThread(int type, QVariant param, int count, int limit)
{
    // An empty name means nothing to wait for, so the caller's loop ends at once.
    if (param.toString().isEmpty())
        return false;
    return AskStopping(
        [&](CBaseThread *thread) { return thread->GetType() == type && thread->GetId() == param; },
        count,
        limit,
        true);
}

// Passes false for stoppedOnly, unlike TerminateThread, because StopOpening calls it without a
// StopThread before.
bool ThreadManager::TerminateThreadByType(int type, int count, int limit)
{
    // A thread never waits for itself: the media thread's own open passes over it.
    QThread *caller = QThread::currentThread();
    return AskStopping(
        [type, caller](CBaseThread *thread) {
            return thread->GetType() == type && thread != caller;
        },
        count,
        limit,
        false);
}

// True when no worker of the type is registered; with several, the first one found decides.
bool ThreadManager::IsThreadFinished(int type)
{
    bool finished = true;
    m_registry.ForEach([&](CBaseThread *thread) {
        if (thread->GetType() != type)
            return true;
        finished = thread->isFinished();
        return false;
    });
    return finished;
}

// The dump comes before the deletion, so a finished worker still appears in the log once more.
void ThreadManager::CleanThread()
{
    m_registry.ForEach([this](CBaseThread *thread) {
        DumpThread(thread);
        return true;
    });
    m_registry.DeleteFinished(true);
}

QThread *ThreadManager::FindForTest(int type, const QVariant &param)
{
    QThread *found = nullptr;
    m_registry.ForEach([&](CBaseThread *thread) {
        if (thread->GetType() == type && thread->GetId() == param)
            found = thread;
        return !found;
    });
    return found;
}

// Passes over null and threads that are not a CBaseThread.
void ThreadManager::DumpThread(QThread *thread)
{
    auto *worker = qobject_cast<CBaseThread *>(thread);
    if (!worker)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "[Thread]name:%s tId:%lld running:%u valid:%d",
                                 worker->metaObject()->className(),
                                 static_cast<long long>(worker->GetThreadId()),
                                 static_cast<unsigned>(worker->isRunning()),
                                 static_cast<int>(worker->IsValid()));
}

} // namespace player
