#pragma once

#include "common/RecordAssembler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalSocket;
class QTimer;

// The main client's end of the local channel to one companion (the
// companions' own end is common/Communication). It connects to the server
// named by the program's id only when that server runs as the same user, and
// hands on whole messages: fixed-size records, or JSON objects on the message
// client's channel. The sender of a message is the channel it came on.
// Connecting never waits; a send that finds no server is queued and retried
// on a timer, in order, so the GUI thread never sleeps for a companion.
class CompanionChannel : public QObject
{
    Q_OBJECT
public:
    // recordSize 0: the channel carries JSON objects.
    CompanionChannel(const char *appId, int recordSize, QObject *parent);
    ~CompanionChannel() override;

    // True when the channel is up; a connect still in progress comes up later.
    bool ConnectServer();
    bool isConnected() const { return m_connected; }
    // Drops the connection, what was queued and any partial message.
    void Close();
    // Writes at once when connected; otherwise logs the socket state and
    // sends nothing.
    bool sendMessage(const QByteArray &data);
    // Writes at once when the channel is or comes up now (true). Otherwise the
    // data waits behind earlier queued sends while the connect is retried up
    // to kRetries times; sent() reports how each queued send ended (false).
    bool SendWithRetry(const QByteArray &data);
    // Waits until what was written has left, for the records sent at exit.
    void FlushWritten(int timeoutMs);
    QString ServerName() const { return m_appId; }
    int Pending() const { return int(m_pending.size()); }
    // Tests shorten the pause between tries.
    void SetRetryInterval(int ms);

    static constexpr int kRetries = 100;
    static constexpr int kRetryIntervalMs = 100;

signals:
    // One whole record or JSON object.
    void readyRead(QByteArray message, QString appId);
    void socketDisconnected();
    void sent(bool ok);

private slots:
    void OnReadyRead();
    void onDisConnected();
    void OnSocketConnected();
    void OnRetry();

private:
    bool AcceptPeer();
    void Write(const QByteArray &data);
    void FlushPending();

    QLocalSocket *m_socket;
    QString m_appId;
    QString m_path;
    RecordAssembler m_assembler;
    QTimer *m_retry;
    QList<QByteArray> m_pending;
    int m_tries = 0;
    bool m_connected = false;
};
