/*
 * Keeps the workers in one list under one mutex, from their start until ClearFinishedThreads
 * deletes them. Stopping only asks: a stopped worker stays in the list, so StopAllAndWait can
 * still wait for it.
 */
#include "ThreadManager.h"

#include "CMainAppDetectThread.h"
#include "CNetWorkDetectThread.h"
#include "ClientThread.h"
#include "common/Logger.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace support {
namespace {
CBaseThread *Create(int type)
{
    switch (type) {
    case ThreadManager::LongConnect:
        return new ClientThread;
    case ThreadManager::NetworkDetect:
        return new CNetWorkDetectThread;
    case ThreadManager::MainAppDetect:
        return new CMainAppDetectThread;
    default:
        return nullptr;
    }
}

// The cast holds because the list only receives what Create returned.
CBaseThread *Worker(QThread *thread)
{
    return static_cast<CBaseThread *>(thread);
}
} // namespace

ThreadManager *ThreadManager::GetInstance()
{
    static ThreadManager *instance = new ThreadManager;
    return instance;
}

ThreadManager::ThreadManager() = default;

ThreadManager::~ThreadManager() = default;

QThread *ThreadManager::StartThread(int type, QVariant id)
{
    QMutexLocker lock(&m_mutex);
    for (QThread *thread : qAsConst(m_threads)) {
        CBaseThread *worker = Worker(thread);
        // A worker marked invalid by StopThread no longer counts, so its replacement can start
        // while it is still ending.
        if (worker->GetType() == type && worker->GetId() == id && worker->IsValid()) {
            Logger::GetInstance()->Write(LOG_INFO, "exist the same valid thread");
            return nullptr;
        }
    }
    CBaseThread *worker = Create(type);
    if (!worker)
        return nullptr;
    // Set before the start, since the new thread may run at once.
    worker->SetType(type);
    worker->SetId(id);
    m_threads.append(worker);
    worker->start();
    return worker;
}

void ThreadManager::StopThread(int type, QVariant id)
{
    QMutexLocker lock(&m_mutex);
    // No break after a match: an ending worker and its replacement can share type and identifier.
    for (QThread *thread : qAsConst(m_threads)) {
        CBaseThread *worker = Worker(thread);
        if (worker->GetType() != type || worker->GetId() != id)
            continue;
        Logger::GetInstance()->Write(LOG_DEBUG, "found main thread");
        worker->Quit();
        worker->SetValid(false);
    }
}

void ThreadManager::StopAll()
{
    QMutexLocker lock(&m_mutex);
    for (QThread *thread : qAsConst(m_threads))
        Worker(thread)->Quit();
}

bool ThreadManager::StopAllAndWait(int timeoutMs)
{
    // Called before locking here, as StopAll takes the same non-recursive mutex.
    StopAll();
    // One deadline for all waits: of 5000 ms, a first worker that takes 3000 leaves 2000 to the
    // rest.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    for (QThread *thread : qAsConst(m_threads)) {
        if (!thread->wait(deadline)) {
            Logger::GetInstance()->Write(LOG_ERROR, "a worker did not end in time");
            return false;
        }
    }
    return true;
}

void ThreadManager::ClearFinishedThreads()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // Deleting a QThread that still runs is fatal, so running ones stay for a later call.
        if ((*it)->isFinished()) {
            delete *it;
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

int ThreadManager::Count()
{
    QMutexLocker lock(&m_mutex);
    return m_threads.size();
}

} // namespace support
