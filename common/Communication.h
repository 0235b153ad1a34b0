#pragma once

#include "RecordAssembler.h"

#include <QObject>
#include <QPointer>

#include <unordered_map>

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
    // From now on readyRead carries whole records of recordSize bytes, each
    // with a user id (a record whose first byte is empty is dropped). Every
    // connection assembles its own and forgets its partial record when it
    // goes away, so that a peer that broke off mid-record, or a stray second
    // connection, never shifts the records of the next one.
    void FrameRecords(int recordSize);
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
    int m_recordSize = 0;
    std::unordered_map<QLocalSocket *, RecordAssembler> m_assemblers;
    QString m_path;
    bool m_logTraffic = false;
};
