#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LocalPeerConnection;
class QLocalServer;

// The local channel through which a later start of the program hands its
// command line to the running one. The server lives in the user's own runtime
// folder and only the same user may connect. Connections are read as their
// bytes come (LocalPeerConnection), so no peer can hold up the thread.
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
    // One message at a time, in the order they were read: a handler that runs
    // an event loop of its own gets the next one after it returns.
    void messageReceived(QString message);

private slots:
    void receiveConnection();

private:
    // Keeps the number of open connections to its bound.
    void MakeRoom(LocalPeerConnection *accepted);
    void Deliver(const QByteArray &message);

    QString m_applicationId;
    QString m_socketName;
    QLocalServer *m_server;
    QString m_lockFileName;
    QStringList m_queue;
    bool m_delivering = false;
};
