/*
 * Puts off a job until a window's native handle is exposed. Run decides between calling the job at
 * once and making a waiter, which filters the handle's events and removes itself after one job.
 * The waiter is a child of the handle.
 */
#include "ExposeWaiter.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

ExposeWaiter::ExposeWaiter(QWindow *handle, std::function<void()> job)
    : QObject(handle)
    , m_job(std::move(job))
{
    handle->installEventFilter(this);
}

ExposeWaiter *ExposeWaiter::Run(QWidget *window, std::function<void()> job)
{
    QWindow *handle = window->windowHandle();
    if (!handle || handle->isExposed()) {
        job();
        return nullptr;
    }
    return new ExposeWaiter(handle, std::move(job));
}

bool ExposeWaiter::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = static_cast<QWindow *>(watched);
    if (event->type() != QEvent::Expose || !handle->isExposed() || !m_job)
        return false;
    handle->removeEventFilter(this);
    // Queued: the window handles its expose first, as do the events the
    // window manager sent with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The job moves to a local first, so it stays alive while it runs even if it deletes
            // the window and this waiter with it.
            const std::function<void()> job = std::move(m_job);
            deleteLater();
            if (job)
                job();
        },
        Qt::QueuedConnection);
    return false;
}
