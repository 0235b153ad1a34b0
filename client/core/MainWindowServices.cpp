/*
 * Holds the one installed window and brings calls from other threads to it. The pointer has no
 * lock, so Call reads it only on the GUI thread.
 */
#include "MainWindowServices.h"

#include <QCoreApplication>
#include <QThread>

namespace {
MainWindowServices *s_services = nullptr;

void RunWithInstalled(const std::function<void(MainWindowServices &)> &call)
{
    if (MainWindowServices *services = MainWindowServices::Instance())
        call(*services);
}
} // namespace

MainWindowServices *MainWindowServices::Instance()
{
    return s_services;
}

void MainWindowServices::SetInstance(MainWindowServices *services)
{
    s_services = services;
}

void MainWindowServices::Call(std::function<void(MainWindowServices &)> call)
{
    // Without an application object there is no GUI thread to post to, and the call is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Running directly means the call has finished when Call returns; a posted one has not.
    if (QThread::currentThread() == app->thread()) {
        RunWithInstalled(call);
        return;
    }
    // The window is looked up when the call runs: it may be gone by then.
    QMetaObject::invokeMethod(
        app, [call = std::move(call)] { RunWithInstalled(call); }, Qt::QueuedConnection);
}
