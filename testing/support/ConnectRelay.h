#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

#include <memory>

// An HTTP proxy in front of the fake service's two listeners: a CONNECT
// tunnels to the TLS port; any other request, when a plain port is given,
// goes unchanged to the plain listener. It runs on the thread that made it.
class ConnectRelay
{
public:
    bool Start(quint16 tlsPort, quint16 plainPort = 0);
    quint16 Port() const { return m_server.serverPort(); }
    // The "host:port" of every CONNECT, in order.
    QStringList Targets() const { return m_targets; }

private:
    void Accept();
    void Route(QTcpSocket *client, QTcpSocket *upstream, const std::shared_ptr<QByteArray> &header);

    QTcpServer m_server;
    quint16 m_tlsPort = 0;
    quint16 m_plainPort = 0;
    QStringList m_targets;
};
