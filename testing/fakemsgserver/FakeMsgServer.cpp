/*
 * Runs the fake message server for callers on other threads, in two ways. Settings, queues and
 * recorded frames are read and written directly in FakeMsgShared under its mutex, while work on
 * sockets goes through OnNetworkThread to the listener, which lives on m_thread. Start creates
 * that listener and Stop destroys it; in between, the shared state outlives both, so frames and
 * settings are still there after a Stop.
 */
#include "FakeMsgServer.h"

#include "FakeMsgListener.h"
#include "FakeMsgShared.h"
#include "FakeMsgWire.h"
#include "testing/keys/TestCodecKeys.h"

#include <QDeadlineTimer>
#include <QMetaObject>

FakeMsgServer::FakeMsgServer()
    : FakeMsgServer(QByteArray(TestCodecKeys::kServicePrivateKey))
{}

FakeMsgServer::FakeMsgServer(const QByteArray &privateKeyHex)
    : m_shared(std::make_unique<FakeMsgShared>(privateKeyHex))
{
    m_thread.setObjectName(QStringLiteral("fake message server"));
}

FakeMsgServer::~FakeMsgServer()
{
    Stop();
}

// Blocks until the callback has run on the listener's thread, which is why callbacks may capture
// the caller's locals by reference. Without a listener it does nothing. It must not be called from
// the network thread itself, which would wait for itself, nor with the shared mutex held, since
// that thread takes the same mutex when it accepts a connection.
template<typename Fn>
void FakeMsgServer::OnNetworkThread(Fn &&fn) const
{
    if (m_listener)
        QMetaObject::invokeMethod(m_listener, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
}

bool FakeMsgServer::Start(quint16 port)
{
    // Until Stop, a second call ignores its port and repeats the outcome of the first, a failure
    // included.
    if (m_listener)
        return m_port != 0;
    m_listener = new FakeMsgListener(m_shared.get());
    // The listener is built without a parent because Qt moves only parentless objects to another
    // thread.
    m_listener->moveToThread(&m_thread);
    m_thread.start();
    OnNetworkThread([this, port] { m_port = m_listener->Listen(port); });
    return m_port != 0;
}

QString FakeMsgServer::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void FakeMsgServer::Stop()
{
    if (!m_listener)
        return;
    // The sockets belong to the network thread, so they are closed and deleted there, while its
    // event loop still runs. The pointer is cleared only once this blocking call has returned.
    OnNetworkThread([this] {
        m_listener->Close();
        delete m_listener;
    });
    m_listener = nullptr;
    m_thread.quit();
    m_thread.wait();
    m_port = 0;
}

void FakeMsgServer::QueueMessage(quint32 userId, const QJsonObject &entry)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->queues[userId].append(entry);
}

void FakeMsgServer::SetCompressReplies(bool compress)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->compress = compress;
}

void FakeMsgServer::SetAnswerLogins(bool answer)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->answerLogins = answer;
}

void FakeMsgServer::SetAnswerQueries(bool answer)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->answerQueries = answer;
}

void FakeMsgServer::SetEchoHeartbeats(bool echo)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->echoHeartbeats = echo;
}

void FakeMsgServer::SetReplyChunkSize(int bytes)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->replyChunk = bytes;
}

void FakeMsgServer::Push(quint32 noticeId, quint32 upperHalf)
{
    Send(NoticeFrame(noticeId, upperHalf));
}

void FakeMsgServer::Send(const QByteArray &bytes, int chunkSize)
{
    OnNetworkThread([this, bytes, chunkSize] { m_listener->Send(bytes, chunkSize); });
}

void FakeMsgServer::DropConnections()
{
    OnNetworkThread([this] { m_listener->Drop(); });
}

QByteArray FakeMsgServer::ResponseFrame(int connection,
                                        quint32 sequence,
                                        const QByteArray &plain,
                                        bool compress) const
{
    EcService::Client client;
    {
        // Only the copy of the client is made under the lock; the encoding runs without it. A
        // connection with no recorded client gives a default-constructed one.
        QMutexLocker lock(&m_shared->mutex);
        client = m_shared->clients.value(connection);
    }
    return FakeMsgWire::Response(m_shared->codec, client, sequence, plain, compress);
}

QByteArray FakeMsgServer::NoticeFrame(quint32 noticeId, quint32 upperHalf)
{
    return FakeMsgWire::Notice(noticeId, upperHalf);
}

QByteArray FakeMsgServer::HeartbeatFrame()
{
    return FakeMsgWire::Heartbeat();
}

QList<FakeMsgFrame> FakeMsgServer::Frames() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->frames;
}

QList<FakeMsgFrame> FakeMsgServer::FramesOf(FakeMsgFrame::Kind kind) const
{
    QList<FakeMsgFrame> frames;
    // Frames takes the mutex and returns a copy. Locking here as well would deadlock, as the mutex
    // is not recursive.
    for (const FakeMsgFrame &frame : Frames()) {
        if (frame.kind == kind)
            frames.append(frame);
    }
    return frames;
}

void FakeMsgServer::ClearFrames()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->frames.clear();
}

bool FakeMsgServer::WaitForFrames(int count, int timeoutMs) const
{
    // One deadline spans all the wake-ups, so frames that trickle in do not extend the timeout.
    // The count covers the frames recorded since the last ClearFrames, not since this call.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->frames.size() < count) {
        // The wait releases the mutex while it sleeps and holds it again on return. After a
        // timeout the size is checked once more, as a frame may have arrived before the mutex was
        // regained.
        if (!m_shared->recorded.wait(&m_shared->mutex, deadline))
            return m_shared->frames.size() >= count;
    }
    return true;
}

int FakeMsgServer::AcceptedConnections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->accepted;
}

int FakeMsgServer::OpenConnections() const
{
    // Stays 0 when the server is not running, since the callback is then skipped.
    int open = 0;
    OnNetworkThread([this, &open] { open = m_listener->OpenConnections(); });
    return open;
}
