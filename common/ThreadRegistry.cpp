/*
 * Keeps worker threads in two lists guarded by one mutex: the registered ones, which matchers can
 * find, and the detached ones, which just wait to be deleted. A thread enters through Start, is
 * asked to quit by Stop or AskStopping, and is freed by DeleteFinished once it reports that it has
 * finished. Nothing here frees a thread by itself, so the owner has to call DeleteFinished from
 * time to time.
 */
#include "ThreadRegistry.h"

#include "CBaseThread.h"
#include "Logger.h"

#include <QMutexLocker>

CBaseThread *
ThreadRegistry::Start(int type, const QVariant &id, const std::function<CBaseThread *()> &create)
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        // A thread marked invalid by Stop does not block its type and id, so a successor can start
        // while the old one is still winding down.
        if (thread->GetType() == type && thread->GetId() == id && thread->IsValid()) {
            Logger::GetInstance()->Write(LOG_INFO, "exist the same valid thread");
            return nullptr;
        }
    }
    CBaseThread *thread = create ? create() : nullptr;
    if (!thread)
        return nullptr;
    // Type and id are in place before the thread is listed and started, so neither a matcher nor
    // the running thread meets it without them.
    thread->SetType(type);
    thread->SetId(id);
    m_threads.append(thread);
    thread->start(QThread::InheritPriority);
    return thread;
}

void ThreadRegistry::Stop(const Match &match, const std::function<void(CBaseThread *)> &found)
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (!match(thread))
            continue;
        if (found)
            found(thread);
        thread->Quit();
        // The entry stays in the list, where AskStopping can still find it, until DeleteFinished
        // removes it.
        thread->SetValid(false);
    }
}

bool ThreadRegistry::AskStopping(const Match &match,
                                 bool detach,
                                 const std::function<void(CBaseThread *)> &found,
                                 bool stoppedOnly)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_threads.size(); ++i) {
        CBaseThread *thread = m_threads.at(i);
        if ((stoppedOnly && thread->IsValid()) || thread->isFinished() || !match(thread))
            continue;
        thread->Quit();
        if (found)
            found(thread);
        if (detach) {
            // Terminating could leave a mutex held or a library's state half
            // changed, so the thread is left to end by itself and no longer
            // blocks its caller.
            m_threads.removeAt(i);
            thread->SetForced(true);
            m_detached.append(thread);
        }
        // Returning here keeps the removal above from upsetting the index. With detach, calling
        // again reaches the next match; without it, the same thread is found until it finishes.
        return true;
    }
    return false;
}

void ThreadRegistry::DeleteFinished(QList<CBaseThread *> *threads, bool logEach)
{
    // Runs backwards so that removeAt moves entries already checked: with three threads and the
    // middle one finished, entry 2 slides to 1 and the loop goes on to 0.
    for (int i = threads->size() - 1; i >= 0; --i) {
        CBaseThread *thread = threads->at(i);
        if (!thread->isFinished())
            continue;
        if (logEach) {
            Logger::GetInstance()->Write(LOG_DEBUG,
                                         "[Thread]destroy id:%lld",
                                         static_cast<long long>(thread->GetThreadId()));
        }
        threads->removeAt(i);
        // isFinished() can turn true while the thread is still in its last steps, and deleting a
        // running QThread aborts the program; wait() closes that gap.
        thread->wait();
        delete thread;
    }
}

void ThreadRegistry::DeleteFinished(bool logEach)
{
    QMutexLocker lock(&m_mutex);
    // The private overload takes no lock, because this mutex is not recursive and is already held
    // here.
    DeleteFinished(&m_threads, logEach);
    DeleteFinished(&m_detached, logEach);
}

void ThreadRegistry::ForEach(const Visit &visit)
{
    QMutexLocker lock(&m_mutex);
    for (CBaseThread *thread : qAsConst(m_threads)) {
        if (!visit(thread))
            return;
    }
}

int ThreadRegistry::DetachedCount()
{
    QMutexLocker lock(&m_mutex);
    return m_detached.size();
}
