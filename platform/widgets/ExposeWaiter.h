#pragma once

#include <QObject>

#include <functional>

class QWidget;
class QWindow;

// Runs a job once a window is on the screen. A window shown a moment ago is
// mapped by the window manager in its own time, and a window opened over it
// before then may end up under it or lose the focus to it.
class ExposeWaiter : public QObject
{
public:
    // Runs the job now when the window is exposed, else at its next expose.
    // The job goes with the window or with the returned waiter, if either is
    // deleted first.
    static ExposeWaiter *Run(QWidget *window, std::function<void()> job);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ExposeWaiter(QWindow *handle, std::function<void()> job);

    std::function<void()> m_job;
};
