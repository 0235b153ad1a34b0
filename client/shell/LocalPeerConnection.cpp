#include "LocalPeerConnection.h"

#include "common/PeerCredentials.h"

#include <QLocalSocket>
#include <QtEndian>

namespace {
// A later start writes its whole frame right after connecting: a second for
// the first byte and one from there are plenty, and a peer that holds a
// connection without sending frees it soon.
constexpr int kFrameMs = 1000;
constexpr int kSilenceMs = 1000;
// Long enough for the "ack" to leave before the socket goes.
constexpr int kCloseMs = 1000;
const QByteArray kAck = "ack";
} // namespace

LocalPeerConnection::LocalPeerConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_peerProcess(PeerCredentials::ProcessId(socket->socketDescriptor()))
{
    m_socket->setParent(this);
    m_silence.setSingleShot(true);
    m_frameTimer.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { Fail(QStringLiteral("timed out")); });
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("message incomplete"));
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &LocalPeerConnection::ReadAvailable);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        ReadAvailable(); // a sender may write its frame and close at once
        if (!m_done)
            Fail(QStringLiteral("closed before the message was whole"));
        deleteLater();
    });
    m_silence.start(kSilenceMs);
    // Bytes may have come with the connection already.
    QMetaObject::invokeMethod(this, &LocalPeerConnection::ReadAvailable, Qt::QueuedConnection);
}

void LocalPeerConnection::ReadAvailable()
{
    if (m_done)
        return;
    while (m_socket->bytesAvailable() > 0 && m_frame.size() < m_wanted) {
        if (m_frame.isEmpty()) {
            m_silence.stop();
            m_frameTimer.start(kFrameMs);
        }
        m_frame += m_socket->read(m_wanted - m_frame.size());
        if (m_frame.size() == 4 && m_wanted == 4) {
            const quint32 length = qFromBigEndian<quint32>(m_frame.constData());
            if (length > kMaxMessageBytes) {
                Fail(QStringLiteral("message too long"));
                return;
            }
            m_wanted = 4 + qint64(length);
        }
    }
    if (m_frame.size() == m_wanted)
        Finish();
}

// Quietly: under a flood a warning each time would fill the error output,
// and a program writing to a full pipe stops.
void LocalPeerConnection::Evict()
{
    if (!m_done)
        Drop();
}

void LocalPeerConnection::Finish()
{
    m_done = true;
    m_silence.stop();
    m_frameTimer.stop();
    m_socket->write(kAck);
    m_socket->flush();
    Close();
    // The connection lingers until the answer is out; the message need not.
    const QByteArray message = m_frame.mid(4);
    m_frame.clear();
    emit messageRead(message);
}

void LocalPeerConnection::Fail(const QString &reason)
{
    if (m_done)
        return;
    Drop();
    emit failed(reason);
}

void LocalPeerConnection::Drop()
{
    m_done = true;
    m_silence.stop();
    m_frameTimer.stop();
    m_socket->abort();
    deleteLater();
}

// Closes once the answer is written; a peer that never reads it does not keep
// the connection.
void LocalPeerConnection::Close()
{
    m_socket->disconnectFromServer();
    if (m_socket->state() == QLocalSocket::UnconnectedState)
        deleteLater();
    else
        QTimer::singleShot(kCloseMs, this, &QObject::deleteLater);
}
