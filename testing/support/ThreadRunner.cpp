#include "ThreadRunner.h"

#include <QTest>

#include <atomic>
#include <memory>

ThreadRunner::ThreadRunner()
{
    m_context.moveToThread(&m_thread);
    m_thread.start();
}

ThreadRunner::~ThreadRunner()
{
    Stop();
}

bool ThreadRunner::Run(const std::function<void()> &fn)
{
    if (!m_thread.isRunning())
        return false;
    auto done = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        &m_context,
        [fn, done] {
            fn();
            *done = true;
        },
        Qt::QueuedConnection);
    return QTest::qWaitFor([&done] { return done->load(); }, 20000);
}

void ThreadRunner::Stop()
{
    m_thread.quit();
    // The thread's end runs its thread-local destructors, which may call
    // services on this thread: keep serving events until it is over.
    const bool ended = QTest::qWaitFor([this] { return m_thread.isFinished(); }, 20000);
    Q_UNUSED(ended) // the wait below has no bound either way
    m_thread.wait();
}
