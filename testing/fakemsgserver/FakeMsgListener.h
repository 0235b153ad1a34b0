#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>

class FakeMsgConnection;
struct FakeMsgShared;

// The fake message server's listening socket and its connections, on the
// server's network thread.
class FakeMsgListener : public QObject
{
    Q_OBJECT
public:
    explicit FakeMsgListener(FakeMsgShared *shared);

    // The port listened on, 0 when listening failed.
    quint16 Listen(quint16 port);
    void Close();
    void Send(const QByteArray &bytes, int chunk);
    void Drop();
    int OpenConnections() const;

private:
    void onNewConnection();

    FakeMsgShared *m_shared;
    QTcpServer m_server;
    QList<FakeMsgConnection *> m_connections;
};
