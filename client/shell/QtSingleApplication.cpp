/*
 * Joins the single-instance channel to whichever window currently takes messages. Each message
 * from m_peer is passed on as messageReceived and also goes to onMessageReceived, which emits
 * appMsg for a registered window or queues the text in m_pending. Registering a window that
 * accepts messages schedules a replay of that queue.
 */
#include "QtSingleApplication.h"

#include "QtLocalPeer.h"

#include <QEvent>
#include <QMetaMethod>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kMaxPending = 100;
}

QtSingleApplication::QtSingleApplication(int &argc, char **argv, const QString &applicationId)
    : QApplication(argc, argv)
    , m_peer(new QtLocalPeer(this, applicationId))
{
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::onMessageReceived);
}

bool QtSingleApplication::startListening()
{
    return m_peer->StartListening();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    return m_peer->SendMessage(message, timeout);
}

QString QtSingleApplication::lockFileName() const
{
    return m_peer->LockFileName();
}

void QtSingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    // Without this, registering the same window twice would deliver each message to it twice.
    if (m_activationWindow)
        disconnect(this, SIGNAL(appMsg(QString)), m_activationWindow, SLOT(onAppMsg(QString)));
    m_activationWindow = window;
    m_activateOnMessage = window && activateOnMessage;
    if (!m_activateOnMessage)
        return;
    connect(this, SIGNAL(appMsg(QString)), window, SLOT(onAppMsg(QString)));
    // Left to the event loop, so that the caller finishes its own work first.
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &QtSingleApplication::ReplayPending);
}

void QtSingleApplication::onMessageReceived(QString message)
{
    if (m_activationWindow && m_activateOnMessage) {
        emit appMsg(message);
        return;
    }
    // Once 100 messages wait, later ones are dropped and the earliest kept.
    if (m_pending.size() < kMaxPending)
        m_pending.append(message);
}

void QtSingleApplication::ReplayPending()
{
    // Emptied before the loop, since onMessageReceived appends again if the window is gone by
    // then.
    const QStringList pending = m_pending;
    m_pending.clear();
    for (const QString &message : pending)
        onMessageReceived(message);
}

// Qt would first close every window and quit only when all closed, but the
// main window only hides on a close: the request would be dropped.
bool QtSingleApplication::event(QEvent *event)
{
    if (event->type() == QEvent::Quit
        && isSignalConnected(QMetaMethod::fromSignal(&QtSingleApplication::quitRequested))) {
        emit quitRequested();
        return true;
    }
    return QApplication::event(event);
}
