/*
 * Keeps one FakeMsgConnection for each accepted socket and fans sends, drops and the open count
 * out over that list. A connection joins the list when it is accepted and leaves it only in Close,
 * so one whose peer has gone is still listed and has to be asked whether it is open.
 */
#include "FakeMsgListener.h"

#include "FakeMsgConnection.h"
#include "FakeMsgShared.h"

#include <QTcpSocket>

FakeMsgListener::FakeMsgListener(FakeMsgShared *shared)
    : m_shared(shared)
{
    // The server is a member, and moveToThread takes only children along; without this parent it
    // would stay on the thread that built the listener.
    m_server.setParent(this);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeMsgListener::onNewConnection);
}

quint16 FakeMsgListener::Listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port) ? m_server.serverPort() : 0;
}

void FakeMsgListener::Close()
{
    // Listening ends first, so that no connection can join the list while it is being dropped and
    // deleted.
    m_server.close();
    Drop();
    qDeleteAll(m_connections);
    m_connections.clear();
}

void FakeMsgListener::Send(const QByteArray &bytes, int chunk)
{
    for (FakeMsgConnection *connection : qAsConst(m_connections))
        connection->Write(bytes, chunk);
}

void FakeMsgListener::Drop()
{
    for (FakeMsgConnection *connection : qAsConst(m_connections))
        connection->Drop();
}

int FakeMsgListener::OpenConnections() const
{
    int open = 0;
    for (const FakeMsgConnection *connection : m_connections)
        open += connection->IsOpen() ? 1 : 0;
    return open;
}

void FakeMsgListener::onNewConnection()
{
    // One signal may stand for several waiting sockets, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        int index = 0;
        {
            // The lock covers the counter alone. Counting up before reading makes the first index
            // 1.
            QMutexLocker lock(&m_shared->mutex);
            index = ++m_shared->accepted;
        }
        m_connections.append(new FakeMsgConnection(socket, index, m_shared, this));
    }
}
