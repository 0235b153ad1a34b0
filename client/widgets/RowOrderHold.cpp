/*
 * Runs a timer from the pointer's arrival over the list and, while it is active, sorts refreshed
 * entries into their present order. A filter on the list sees the pointer come and go; a second
 * one on the application, installed only in between, sees presses on child widgets, each of which
 * restarts the timer.
 */
#include "RowOrderHold.h"

#include "client/records/CNode.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

#include <algorithm>

RowOrderHold::RowOrderHold(QWidget *list)
    : QObject(list)
    , m_list(list)
    , m_delay(this)
{
    list->installEventFilter(this);
    connect(&m_delay, &DelayTimer::timeout, this, &RowOrderHold::released);
}

RowOrderHold::~RowOrderHold()
{
    if (m_inside)
        qApp->removeEventFilter(this);
}

QList<CNode *> RowOrderHold::Arrange(const QList<CNode *> &listed, const QList<CNode *> &next) const
{
    if (!IsHeld())
        return next;
    QHash<const CNode *, int> places;
    places.reserve(listed.size());
    for (int i = 0; i < listed.size(); ++i)
        places.insert(listed.at(i), i);
    QList<CNode *> arranged = next;
    const int unlisted = listed.size();
    // Unlisted entries share one place past the end, and the stable sort keeps them in next's
    // order. Listed A, B, C and next C, D, A give places 2, 3, 0 and so A, C, D. Entries are
    // matched by pointer.
    std::stable_sort(arranged.begin(), arranged.end(), [&](const CNode *a, const CNode *b) {
        return places.value(a, unlisted) < places.value(b, unlisted);
    });
    return arranged;
}

bool RowOrderHold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Enter) {
        Enter();
    } else if (watched == m_list && event->type() == QEvent::Leave) {
        Leave();
    } else if (event->type() == QEvent::MouseButtonPress && m_inside) {
        // The row buttons take their presses: the list sees none of them.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (widget == m_list || m_list->isAncestorOf(widget)))
            m_delay.Start(kHoldMs);
    }
    return QObject::eventFilter(watched, event);
}

void RowOrderHold::Enter()
{
    if (!m_inside)
        qApp->installEventFilter(this);
    m_inside = true;
    m_delay.Start(kHoldMs);
}

void RowOrderHold::Leave()
{
    if (m_inside)
        qApp->removeEventFilter(this);
    m_inside = false;
    Release();
}

void RowOrderHold::Release()
{
    // While both filters are installed the list's Leave event passes through here twice; the
    // second call finds the timer stopped and emits nothing.
    if (!m_delay.IsActive())
        return;
    m_delay.Stop();
    emit released();
}
