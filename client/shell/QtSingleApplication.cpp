#include "QtSingleApplication.h"

#include "QtLocalPeer.h"

#include <QWidget>

QtSingleApplication::QtSingleApplication(int &argc, char **argv, const QString &applicationId)
    : QApplication(argc, argv)
    , m_peer(new QtLocalPeer(this, applicationId))
{
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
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
    if (m_activationWindow) {
        disconnect(
            m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::onMessageReceived);
        disconnect(this, SIGNAL(appMsg(QString)), m_activationWindow, SLOT(onAppMsg(QString)));
    }
    m_activationWindow = window;
    if (window && activateOnMessage) {
        connect(
            m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::onMessageReceived);
        connect(this, SIGNAL(appMsg(QString)), window, SLOT(onAppMsg(QString)));
    }
}

void QtSingleApplication::onMessageReceived(QString message)
{
    emit appMsg(message);
}
