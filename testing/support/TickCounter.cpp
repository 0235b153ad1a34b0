/*
 * Listens to the timer events of its parent through an event filter and remembers the last timer's
 * id to send another on demand.
 */
#include "TickCounter.h"

#include <QCoreApplication>
#include <QTimerEvent>

TickCounter::TickCounter(QObject *watched)
    : QObject(watched)
    , m_watched(watched)
{
    watched->installEventFilter(this);
}

void TickCounter::Tick()
{
    if (m_timerId == 0)
        return;
    QTimerEvent event(m_timerId);
    QCoreApplication::sendEvent(m_watched, &event);
}

bool TickCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Timer) {
        m_timerId = static_cast<QTimerEvent *>(event)->timerId();
        ++m_count;
    }
    // The event still reaches the watched object.
    return false;
}
