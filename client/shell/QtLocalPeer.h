#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The local channel through which a later start of the program hands its
// command line to the running one. The server lives in the user's own runtime
// folder and only the same user may connect.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    QtLocalPeer(QObject *parent, const QString &applicationId);

    bool StartListening();
    // Sends one message and waits for the receiver's "ack".
    bool SendMessage(const QString &message, int timeout);
    QString SocketName() const { return m_socketName; }
    QString LockFileName() const { return m_lockFileName; }

signals:
    void messageReceived(QString message);

private slots:
    void receiveConnection();

private:
    bool ReadMessage(QLocalSocket *socket, QByteArray *message);

    QString m_applicationId;
    QString m_socketName;
    QLocalServer *m_server;
    QString m_lockFileName;
};
