#pragma once

#include "RecordAssembler.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <unordered_map>

class QLocalServer;
class QLocalSocket;

// A companion's end of its local channel to the main client: a server under the
// program's id in the user's runtime folder. It hands on every chunk it reads,
// unframed, or whole records. A reply goes back on the connection whose record
// it answers; what the program sends of its own goes to the connection that
// last delivered a whole record (until one did, the newest). Only peers that
// run as the same user are accepted, and only so many at a time.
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
    // From now on readyRead carries whole records of recordSize bytes, each
    // with a user id (a record whose first byte is empty is dropped). Every
    // connection assembles its own and forgets its partial record when it
    // goes away, so that a peer that broke off mid-record, or a stray second
    // connection, never shifts the records of the next one.
    void FrameRecords(int recordSize);
    // One call writes one whole record or document; nothing without a client.
    // Written while a record is handed on, it answers that record.
    void Write(const QByteArray &bytes);
    void sendMessage(const QByteArray &msg) { Write(msg); }
    void Close();
    // The message client logs the size of every chunk and message.
    void SetLogTraffic(bool on) { m_logTraffic = on; }
    QString ServerPath() const { return m_path; }
    bool HasClient() const { return Current() != nullptr; }

    // Each connection may hold a partial record of the largest size.
    static constexpr int kMaxConnections = 32;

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
    QLocalSocket *Current() const;
    void MakeRoom();
    void Forget(QLocalSocket *socket);
    void Deliver(QLocalSocket *socket, const QList<QByteArray> &messages);

    QLocalServer *m_server;
    // In the order they came.
    QList<QLocalSocket *> m_connections;
    QPointer<QLocalSocket> m_newest;
    // The last connection that delivered a whole record, and the one whose
    // record is being handed on.
    QPointer<QLocalSocket> m_client;
    QPointer<QLocalSocket> m_answering;
    // Those that delivered a whole record.
    QSet<QLocalSocket *> m_delivered;
    int m_recordSize = 0;
    std::unordered_map<QLocalSocket *, RecordAssembler> m_assemblers;
    QString m_path;
    bool m_logTraffic = false;
};
