#pragma once

#include <QList>
#include <QMutex>
#include <QVariant>

#include <functional>

class CBaseThread;

// The stop, reap and detach core shared by the programs' worker registries.
// Threads are never terminated: one that will not stop is detached, no longer
// found by its type and id, and deleted once it has ended on its own. Every
// operation holds the registry's lock for its whole run; a matcher or visitor
// runs under it and must not call back into the registry.
class ThreadRegistry
{
public:
    using Match = std::function<bool(CBaseThread *)>;
    // Returns false to end the walk.
    using Visit = std::function<bool(CBaseThread *)>;

    ThreadRegistry() = default;
    ThreadRegistry(const ThreadRegistry &) = delete;
    ThreadRegistry &operator=(const ThreadRegistry &) = delete;

    // Starts what create makes, unless a valid thread of the same type and
    // an equal id is registered ("exist the same valid thread") or create
    // gives nothing.
    CBaseThread *Start(int type, const QVariant &id, const std::function<CBaseThread *()> &create);
    // Asks every match to quit and marks it invalid; found runs first for each.
    void Stop(const Match &match, const std::function<void(CBaseThread *)> &found = {});
    // Asks the first unfinished match that was stopped (or any, without
    // stoppedOnly) to quit; found runs for it before it is detached when
    // detach is set. False when there is none.
    bool AskStopping(const Match &match,
                     bool detach,
                     const std::function<void(CBaseThread *)> &found = {},
                     bool stoppedOnly = true);
    // Deletes the finished threads, detached ones included.
    void DeleteFinished(bool logEach);
    // Walks the registered threads in creation order.
    void ForEach(const Visit &visit);
    int DetachedCount();

private:
    void DeleteFinished(QList<CBaseThread *> *threads, bool logEach);

    QList<CBaseThread *> m_threads;
    QList<CBaseThread *> m_detached;
    QMutex m_mutex;
};
