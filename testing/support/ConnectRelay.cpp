/*
 * Passes local connections on to one of two local ports, chosen by the first header each client
 * sends. Accept gives every client an upstream socket and gathers bytes until Route sees the whole
 * header and connects the upstream; after that, bytes pass both ways unread. All of it runs in
 * signal handlers, so the thread needs a running event loop.
 */
#include "ConnectRelay.h"

#include <QTcpSocket>

#include <memory>

bool ConnectRelay::Start(quint16 tlsPort, quint16 plainPort)
{
    m_tlsPort = tlsPort;
    m_plainPort = plainPort;
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    // No port is given, so the system picks a free one, which Port then tells.
    return m_server.listen(QHostAddress::LocalHost);
}

void ConnectRelay::Accept()
{
    // One signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // As the client's child, the upstream is deleted along with it.
        auto *upstream = new QTcpSocket(client);
        auto header = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [=] {
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(client->readAll());
                return;
            }
            header->append(client->readAll());
            Route(client, upstream, header);
        });
        QObject::connect(
            upstream, &QTcpSocket::readyRead, client, [=] { client->write(upstream->readAll()); });
        QObject::connect(
            upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

// Once the request's header is whole: a tunnel answers "established" and then
// carries bytes both ways; a plain request is handed on with its header.
void ConnectRelay::Route(QTcpSocket *client,
                         QTcpSocket *upstream,
                         const std::shared_ptr<QByteArray> &header)
{
    // The second test keeps bytes that arrive during the connecting from starting another
    // connection and recording the target twice.
    if (!header->contains("\r\n\r\n") || upstream->state() != QAbstractSocket::UnconnectedState)
        return;
    const bool tunnel = header->startsWith("CONNECT ");
    if (!tunnel && m_plainPort == 0) {
        client->disconnectFromHost();
        return;
    }
    // "CONNECT host:443 HTTP/1.1" gives "host:443".
    if (tunnel)
        m_targets << QString::fromLatin1(header->split(' ').value(1));
    // What arrives while the upstream connects (a request's body) joins the
    // header and goes with it.
    QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, tunnel, header] {
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        else
            upstream->write(*header);
        header->clear();
    });
    // The host that the client named is recorded at most, never dialled.
    upstream->connectToHost(QHostAddress::LocalHost, tunnel ? m_tlsPort : m_plainPort);
}
