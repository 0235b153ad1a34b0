#include "ClientTcpSocket.h"

#include <QNetworkProxy>
#include <QTimer>

namespace support {

ClientTcpSocket::ClientTcpSocket(QObject *parent)
    : QTcpSocket(parent)
{
    // The server list names the message server itself; an HTTP proxy in the
    // system's settings is for the web requests.
    setProxy(QNetworkProxy::NoProxy);
}

void ClientTcpSocket::StartTimer(int periodMs)
{
    DiscardTimer();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ClientTcpSocket::timer);
    m_timer->start(periodMs);
}

void ClientTcpSocket::disconnectFromHost()
{
    DiscardTimer();
    QTcpSocket::disconnectFromHost();
}

void ClientTcpSocket::DiscardTimer()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
}

} // namespace support
