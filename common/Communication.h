#pragma once

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

// A companion's end of its local channel to the main client: a server under the
// program's id in the user's runtime folder. It hands on every chunk it reads,
// unframed, and writes whole replies to the newest connection. Only peers that
// run as the same user are accepted.
class Communication : public QObject
{
    Q_OBJECT
public:
    // Connects connected(), readyRead(QByteArray) and disconnected() to the
    // owner's onConnected(), onReadyRead(QByteArray) and onDisconnected() where
    // the owner has them.
    Communication(QObject *owner, const char *appId);
    ~Communication() override;

    // Removes a socket left by an instance that did not end cleanly, then listens.
    bool Listen();
    // One call writes one whole record or document; nothing without a client.
    void Write(const QByteArray &bytes);
    void sendMessage(const QByteArray &msg) { Write(msg); }
    void Close();
    // The message client logs the size of every chunk and message.
    void SetLogTraffic(bool on) { m_logTraffic = on; }
    QString ServerPath() const { return m_path; }
    bool HasClient() const { return !m_client.isNull(); }

signals:
    void connected();
    void readyRead(QByteArray msg);
    void disconnected();

public slots:
    void OnReadyRead();
    void onDisConnected();
    void onSocketConnected();

private:
    void ConnectOwner(QObject *owner, const char *signal, const char *slot);

    QLocalServer *m_server;
    QPointer<QLocalSocket> m_client;
    QString m_path;
    bool m_logTraffic = false;
};
