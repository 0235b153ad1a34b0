/*
 * Runs a single-shot delay either on a QTimer or on a test clock shared by all instances. Start
 * chooses by the clock's state at that moment, and both ways end in Fire. The clock holds plain
 * pointers to the delays waiting on it, so Stop and the destructor must take them out.
 */
#include "DelayTimer.h"

#include <QList>

namespace {
struct TestClock
{
    bool on = false;
    qint64 now = 0;
    QList<DelayTimer *> live;
};

TestClock &TheTestClock()
{
    static TestClock clock;
    return clock;
}
} // namespace

DelayTimer::DelayTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DelayTimer::Fire);
}

DelayTimer::~DelayTimer()
{
    TheTestClock().live.removeAll(this);
}

void DelayTimer::Start(int ms)
{
    Stop();
    m_interval = ms;
    TestClock &clock = TheTestClock();
    if (clock.on) {
        m_due = clock.now + ms;
        clock.live.append(this);
    } else {
        m_timer.start(ms);
    }
}

void DelayTimer::Stop()
{
    m_timer.stop();
    m_due = -1;
    TheTestClock().live.removeAll(this);
}

bool DelayTimer::IsActive() const
{
    return m_timer.isActive() || m_due >= 0;
}

void DelayTimer::Fire()
{
    // Stopping first lets a slot call Start again without losing the new delay, and takes this one
    // off the list that AdvanceTestClock searches, which would otherwise pick it forever.
    Stop();
    emit timeout();
}

void DelayTimer::UseTestClock(bool on)
{
    TestClock &clock = TheTestClock();
    // Pending test delays are dropped without a timeout; those already running on a QTimer go on.
    for (DelayTimer *timer : clock.live)
        timer->m_due = -1;
    clock.live.clear();
    clock.on = on;
    clock.now = 0;
}

void DelayTimer::AdvanceTestClock(int ms)
{
    TestClock &clock = TheTestClock();
    const qint64 end = clock.now + ms;
    // A delay fired here may start another that also falls due.
    for (;;) {
        DelayTimer *next = nullptr;
        for (DelayTimer *timer : clock.live) {
            // The strict comparison lets the delay started first win a tie.
            if (timer->m_due <= end && (!next || timer->m_due < next->m_due))
                next = timer;
        }
        if (!next)
            break;
        // The clock stops at each due time, so a 20 ms delay started by one firing at 30 falls due
        // at 50.
        clock.now = next->m_due;
        next->Fire();
    }
    clock.now = end;
}
