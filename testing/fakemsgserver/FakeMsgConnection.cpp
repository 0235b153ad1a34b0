/*
 * Serves one client of the fake message server. Bytes gather in m_in, TakeFrame cuts whole frames
 * from its front by their leading magic, and a frame is recorded in the shared state before it is
 * answered. Logins and queries that open store their codec client under the connection's index,
 * and Reply encodes with it. Answers leave through Write, at once or piece by piece on a timer.
 * The shared mutex guards the frames, clients, queues and answer settings.
 */
#include "FakeMsgConnection.h"

#include "FakeMessages.h"
#include "FakeMsgShared.h"
#include "FakeMsgWire.h"

#include <QTcpSocket>

using namespace FakeMsgWire;

FakeMsgConnection::FakeMsgConnection(QTcpSocket *socket,
                                     int index,
                                     FakeMsgShared *shared,
                                     QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_index(index)
    , m_shared(shared)
{
    m_socket->setParent(this);
    // Turns off the joining of small writes, which would otherwise merge the pieces sent by
    // onWriteTick.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeMsgConnection::onReadyRead);
    m_writer.setInterval(1);
    connect(&m_writer, &QTimer::timeout, this, &FakeMsgConnection::onWriteTick);
}

bool FakeMsgConnection::IsOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void FakeMsgConnection::Write(const QByteArray &bytes, int chunk)
{
    if (!IsOpen())
        return;
    // The direct path needs an empty queue; otherwise these bytes would overtake an answer still
    // going out in pieces.
    if (chunk <= 0 && m_out.isEmpty()) {
        m_socket->write(bytes);
        m_socket->flush();
        return;
    }
    m_out += bytes;
    // At least 1, since pieces of 0 bytes would never empty the queue. The newest size also
    // applies to bytes already queued.
    m_chunk = qMax(chunk, 1);
    if (!m_writer.isActive())
        m_writer.start();
}

void FakeMsgConnection::onWriteTick()
{
    // Eight bytes in pieces of 3 take ticks of 3, 3 and 2; the fourth tick finds the queue empty
    // and stops the timer.
    if (m_out.isEmpty() || !IsOpen()) {
        m_writer.stop();
        return;
    }
    m_socket->write(m_out.left(m_chunk));
    m_socket->flush();
    m_out.remove(0, m_chunk);
}

void FakeMsgConnection::Drop()
{
    m_writer.stop();
    m_out.clear();
    m_socket->abort();
}

void FakeMsgConnection::onReadyRead()
{
    m_in += m_socket->readAll();
    // One read may hold several frames. The loop ends when the rest is incomplete or the
    // connection was dropped.
    while (IsOpen() && TakeFrame()) {
    }
}

bool FakeMsgConnection::TakeFrame()
{
    if (m_in.size() < 4)
        return false;
    const quint32 magic = Le32(m_in, 0);
    if (magic == kLogin)
        return TakeLogin();
    if (magic == kQuery)
        return TakeQuery();
    FakeMsgFrame frame;
    frame.connection = m_index;
    if (magic == kHeartbeat) {
        m_in.remove(0, 4);
        frame.kind = FakeMsgFrame::Heartbeat;
        Record(frame);
        Answer(frame);
        return true;
    }
    // No frame starts here: the stream is lost, as the real server would drop it.
    frame.text = m_in;
    m_in.clear();
    Record(frame);
    Drop();
    return false;
}

bool FakeMsgConnection::TakeLogin()
{
    if (m_in.size() < kLoginHead)
        return false;
    const quint32 length = Le32(m_in, 76);
    // Checked before the length is cast and added, and before waiting for the body. A frame over
    // the limit is dropped without being recorded.
    if (length > quint32(kMaxBody)) {
        Drop();
        return false;
    }
    // Nothing has been removed yet, so the next read parses the same head again with more bytes
    // behind it.
    if (m_in.size() < kLoginHead + int(length))
        return false;
    FakeMsgFrame frame;
    frame.kind = FakeMsgFrame::Login;
    frame.connection = m_index;
    frame.version = Le16(m_in, 4);
    frame.code = quint8(m_in[6]);
    frame.idLow = Le32(m_in, 8);
    frame.idHigh = Le32(m_in, 12);
    frame.userId = Le32(m_in, 16);
    frame.sequence = Le32(m_in, 20);
    frame.token = m_in.mid(24, 48);
    const QByteArray body = m_in.mid(kLoginHead, int(length));
    m_in.remove(0, kLoginHead + int(length));
    QByteArray plain;
    EcService::Client client;
    // The plain text must hold at least the 4-byte command. A login that fails here is still
    // recorded, with opened false, but gets no answer.
    frame.opened
        = m_shared->codec.DecodeLoginFrame(frame.userId, frame.token, body, &plain, &client)
          && plain.size() >= 4;
    if (frame.opened) {
        frame.command = Le32(plain, 0);
        frame.text = plain.mid(4);
        // The query head carries no user id, so later queries on this connection take it from
        // here.
        m_userId = frame.userId;
        // Released at the end of this block, before Record locks the same mutex.
        QMutexLocker lock(&m_shared->mutex);
        m_shared->clients.insert(m_index, client);
    }
    Record(frame);
    Answer(frame);
    return true;
}

bool FakeMsgConnection::TakeQuery()
{
    if (m_in.size() < kQueryHead)
        return false;
    const quint32 length = Le32(m_in, 12);
    if (length > quint32(kMaxBody)) {
        Drop();
        return false;
    }
    if (m_in.size() < kQueryHead + int(length))
        return false;
    FakeMsgFrame frame;
    frame.kind = FakeMsgFrame::Query;
    frame.connection = m_index;
    frame.sequence = Le32(m_in, 4);
    frame.userId = m_userId;
    const QByteArray body = m_in.mid(kQueryHead, int(length));
    m_in.remove(0, kQueryHead + int(length));
    QByteArray plain;
    EcService::Client client;
    frame.opened = m_shared->codec.DecodeFrame(body, &plain, &client) && plain.size() >= 4;
    if (frame.opened) {
        frame.command = Le32(plain, 0);
        frame.text = plain.mid(4);
        QMutexLocker lock(&m_shared->mutex);
        // Replaces the client stored by an earlier frame, so the answer is encoded for the one
        // that sent this query.
        m_shared->clients.insert(m_index, client);
    }
    Record(frame);
    Answer(frame);
    return true;
}

void FakeMsgConnection::Record(const FakeMsgFrame &frame)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->frames.append(frame);
    // Wakes threads waiting on the condition for a new frame.
    m_shared->recorded.wakeAll();
}

void FakeMsgConnection::Answer(const FakeMsgFrame &frame)
{
    QByteArray plain;
    {
        QMutexLocker lock(&m_shared->mutex);
        switch (frame.kind) {
        case FakeMsgFrame::Heartbeat:
            if (m_shared->echoHeartbeats)
                Write(Heartbeat(), m_shared->replyChunk);
            return;
        case FakeMsgFrame::Login:
            if (!frame.opened || !m_shared->answerLogins)
                return;
            plain = QByteArrayLiteral(R"({"code":0,"state":true})");
            break;
        case FakeMsgFrame::Query:
            if (!frame.opened || !m_shared->answerQueries)
                return;
            // Taking the queue empties it: these messages are delivered once, and the next query
            // gets an empty list unless more were queued. With query answers switched off, the
            // queue stays as it is.
            plain = FakeMessages::List(m_shared->queues.take(m_userId));
            break;
        default:
            return;
        }
    }
    // Called after the inner block has released the mutex, because Reply locks it again and QMutex
    // is not recursive.
    Reply(frame.sequence, plain);
}

void FakeMsgConnection::Reply(quint32 sequence, const QByteArray &plain)
{
    EcService::Client client;
    bool compress = false;
    int chunk = 0;
    {
        QMutexLocker lock(&m_shared->mutex);
        // The client and settings are copied under the lock, so encoding and writing run without
        // holding it.
        client = m_shared->clients.value(m_index);
        compress = m_shared->compress;
        chunk = m_shared->replyChunk;
    }
    Write(Response(m_shared->codec, client, sequence, plain, compress), chunk);
}
