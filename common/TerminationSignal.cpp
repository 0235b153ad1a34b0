/*
 * Turns termination signals into a Qt signal. A handler's byte wakes the notifier, OnReadable
 * empties the pipe, and Request emits received or remembers the request until connectNotify sees a
 * receiver. The pipe and the signal table are file-wide because a signal handler gets no object to
 * work on.
 */
#include "TerminationSignal.h"

#include <QMetaMethod>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int s_pipe[2] = {-1, -1};

struct Handled
{
    int number;
    // Whether an ignored disposition at start is kept.
    bool keepIgnored;
    // Set only when the handler was installed, so the destructor restores just those signals.
    bool taken;
    struct sigaction previous;
};

Handled s_signals[] = {
    {SIGTERM, false, false, {}},
    {SIGINT, true, false, {}},
    {SIGHUP, true, false, {}},
};

void OnSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
}

void Take(Handled &handled)
{
    struct sigaction current = {};
    ::sigaction(handled.number, nullptr, &current);
    if (handled.keepIgnored && current.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls that SA_RESTART covers resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    handled.taken = ::sigaction(handled.number, &action, &handled.previous) == 0;
}
} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    // Non-blocking at both ends: the handler must not hang on a full pipe, and the reading loop
    // must stop at an empty one. If this fails, the signals keep their former effect.
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::OnReadable);
    for (Handled &handled : s_signals)
        Take(handled);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    // The old dispositions come back before the pipe closes, so the handler cannot write to a
    // closed descriptor.
    for (Handled &handled : s_signals) {
        if (handled.taken)
            ::sigaction(handled.number, &handled.previous, nullptr);
        handled.taken = false;
    }
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void TerminationSignal::OnReadable()
{
    char buffer[16];
    // Bytes left behind would wake the notifier again; signals that arrived together become one
    // request.
    while (::read(s_pipe[0], buffer, sizeof buffer) > 0) {
    }
    Request();
}

void TerminationSignal::Request()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TerminationSignal::received)))
        emit received();
    else
        m_pending = true;
}

void TerminationSignal::connectNotify(const QMetaMethod &signal)
{
    if (!m_pending || signal != QMetaMethod::fromSignal(&TerminationSignal::received))
        return;
    // Cleared first, so a second connection does not deliver the same request again.
    m_pending = false;
    // After the connecting code is done with its set-up.
    QMetaObject::invokeMethod(
        this, [this] { emit received(); }, Qt::QueuedConnection);
}
