#include "WindowNotices.h"

#include <QCoreApplication>
#include <QThread>

namespace {
void RunWithInstalled(const std::function<void(WindowNotices &)> &call)
{
    if (WindowNotices *notices = WindowNotices::Instance())
        call(*notices);
}
} // namespace

void WindowNotices::Call(std::function<void(WindowNotices &)> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        RunWithInstalled(call);
        return;
    }
    // The window is looked up when the call runs: it may be gone by then.
    QMetaObject::invokeMethod(
        app, [call = std::move(call)] { RunWithInstalled(call); }, Qt::QueuedConnection);
}
