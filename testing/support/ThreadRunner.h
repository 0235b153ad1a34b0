#pragma once

#include <QObject>
#include <QThread>

#include <functional>

// A thread of its own that runs the functions it is given, one at a time,
// while the calling thread keeps serving its events (fake D-Bus services, for one).
class ThreadRunner
{
public:
    ThreadRunner();
    ~ThreadRunner();
    ThreadRunner(const ThreadRunner &) = delete;
    ThreadRunner &operator=(const ThreadRunner &) = delete;

    // Runs fn on the thread and waits for it; false when it did not end in time.
    bool Run(const std::function<void()> &fn);
    // Ends the thread; later runs fail.
    void Stop();

private:
    QThread m_thread;
    QObject m_context;
};
