#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QLocalSocket;

// One later start's connection to the running instance: reads the message
// frame (a 32-bit big-endian length and that many bytes) as its bytes come,
// never waiting on the peer, answers "ack" and closes. A peer that stays
// silent for a second, stalls within its frame or announces too much is cut
// off. The connection deletes itself when it is done.
class LocalPeerConnection : public QObject
{
    Q_OBJECT
public:
    // Takes the socket over.
    LocalPeerConnection(QLocalSocket *socket, QObject *parent);

    // The longest message taken; command lines with many paths stay far below it.
    static constexpr quint32 kMaxMessageBytes = 1024 * 1024;

    // Still reading, silent or within its frame: it holds one of the slots.
    bool IsOpen() const { return !m_done; }
    // Cuts the connection off to make room for a newer one.
    void Evict();
    qint64 PeerProcess() const { return m_peerProcess; }

signals:
    // The whole message, after the "ack" went out.
    void messageRead(QByteArray message);
    void failed(QString reason);

private:
    void ReadAvailable();
    void Finish();
    void Fail(const QString &reason);
    void Drop();
    void Close();

    QLocalSocket *m_socket;
    qint64 m_peerProcess;
    QByteArray m_frame;
    qint64 m_wanted = 4; // the length first, then the whole frame
    bool m_done = false;
    QTimer m_silence;
    QTimer m_frameTimer;
};
