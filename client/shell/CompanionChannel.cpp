/*
 * Links the main client to one companion over a local socket and keeps sends in order while the
 * server is away. ConnectServer starts a connect, and AcceptPeer, the one place that sets
 * m_connected, lets it count only after the user check, whether it completes inside the call or
 * later through OnSocketConnected. SendWithRetry writes directly or queues in m_pending, which
 * OnRetry or OnSocketConnected empties through FlushPending. Incoming bytes pass through
 * m_assembler, which is cleared whenever the connection changes, so that half a message never
 * joins the next stream.
 */
#include "CompanionChannel.h"

#include "common/LockFiles.h"
#include "common/Logger.h"
#include "common/PeerCredentials.h"

#include <QLocalSocket>
#include <QSignalBlocker>
#include <QTimer>

CompanionChannel::CompanionChannel(const char *appId, int recordSize, QObject *parent)
    : QObject(parent)
    , m_socket(new QLocalSocket(this))
    , m_appId(QLatin1String(appId))
    , m_path(LocalServerPath(appId))
    , m_assembler(recordSize > 0 ? RecordAssembler(recordSize, false) : RecordAssembler::ForJson())
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(kRetryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, &CompanionChannel::OnRetry);
    connect(m_socket, &QLocalSocket::disconnected, this, &CompanionChannel::onDisConnected);
    connect(m_socket, &QLocalSocket::connected, this, &CompanionChannel::OnSocketConnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &CompanionChannel::OnReadyRead);
}

CompanionChannel::~CompanionChannel()
{
    // The slots are cut off before the socket closes; otherwise its disconnected signal would run
    // onDisConnected on an object being destroyed.
    m_connected = false;
    m_socket->disconnect(this);
    m_socket->disconnectFromServer();
}

void CompanionChannel::SetRetryInterval(int ms)
{
    m_retry->setInterval(ms);
}

bool CompanionChannel::ConnectServer()
{
    if (m_connected)
        return true;
    // An attempt in progress is left alone, since the abort below would start it over on each
    // retry; OnSocketConnected takes it up when it completes.
    if (m_socket->state() == QLocalSocket::ConnectingState)
        return false;
    m_socket->abort();
    m_assembler.Clear();
    m_socket->connectToServer(m_path, QIODevice::ReadWrite);
    if (m_socket->state() == QLocalSocket::ConnectedState)
        return AcceptPeer();
    return false;
}

// The channel carries the login cookie: a server of another user that took
// the name gets nothing.
bool CompanionChannel::AcceptPeer()
{
    // A connect that completes inside connectToServer may already have come here through
    // OnSocketConnected; ConnectServer's own call then just gets the same answer.
    if (m_connected)
        return true;
    if (!PeerCredentials::IsSameUser(m_socket->socketDescriptor())) {
        Logger::GetInstance()->Write(
            LOG_INFO, "refused the server of %s: another user", qPrintable(m_appId));
        m_socket->abort();
        return false;
    }
    m_connected = true;
    return true;
}

void CompanionChannel::OnSocketConnected()
{
    if (AcceptPeer() && !m_pending.isEmpty())
        FlushPending();
}

void CompanionChannel::Close()
{
    m_connected = false;
    m_retry->stop();
    m_pending.clear();
    m_assembler.Clear();
    if (m_socket->state() != QLocalSocket::UnconnectedState) {
        // The abort would otherwise signal a disconnect, and the owner would treat a deliberate
        // close as a dropped companion.
        QSignalBlocker quiet(m_socket);
        m_socket->abort();
    }
}

bool CompanionChannel::sendMessage(const QByteArray &data)
{
    if (!m_connected || m_socket->state() != QLocalSocket::ConnectedState) {
        Logger::GetInstance()->Write(LOG_INFO,
                                     "Communication::sendMessage local socket state is %d",
                                     int(m_socket->state()));
        return false;
    }
    Write(data);
    return true;
}

void CompanionChannel::Write(const QByteArray &data)
{
    Logger::GetInstance()->Write(LOG_DEBUG, "send data size:%d", int(data.size()));
    m_socket->write(data);
    m_socket->flush();
}

bool CompanionChannel::SendWithRetry(const QByteArray &data)
{
    // With sends already waiting, a direct write would overtake them, so the data joins the queue
    // even if the server is there by now.
    if (m_pending.isEmpty() && ConnectServer()) {
        Write(data);
        return true;
    }
    m_pending.append(data);
    if (!m_retry->isActive()) {
        // The count belongs to the timer run, not to the message: one queued during a run shares
        // the tries that are left.
        m_tries = 0;
        m_retry->start();
    }
    return false;
}

void CompanionChannel::OnRetry()
{
    if (ConnectServer()) {
        FlushPending();
        return;
    }
    // At the default 100 tries 100 ms apart, the queue is given up after about 10 seconds.
    if (++m_tries < kRetries)
        return;
    m_retry->stop();
    Logger::GetInstance()->Write(LOG_INFO, "connect sub app failed !!!");
    const int dropped = int(m_pending.size());
    // Emptied before the signals go out, so a handler that sends again starts a fresh queue and
    // timer run.
    m_pending.clear();
    for (int i = 0; i < dropped; ++i)
        emit sent(false);
}

void CompanionChannel::FlushPending()
{
    m_retry->stop();
    const QList<QByteArray> pending = m_pending;
    m_pending.clear();
    for (const QByteArray &data : pending) {
        Write(data);
        emit sent(true);
    }
}

void CompanionChannel::FlushWritten(int timeoutMs)
{
    // The timeout holds for each wait, not for the whole loop, which goes on as long as bytes keep
    // leaving.
    while (m_connected && m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(timeoutMs))
            break;
    }
}

// A handler may run a synchronous request: the socket does not signal again
// for what arrives meanwhile, so read until nothing is left.
void CompanionChannel::OnReadyRead()
{
    while (m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->readAll();
        for (const QByteArray &message : m_assembler.Append(chunk))
            emit readyRead(message, m_appId);
    }
}

void CompanionChannel::onDisConnected()
{
    // Queued sends stay in m_pending here, unlike in Close(), and their retry goes on.
    m_connected = false;
    m_assembler.Clear();
    emit socketDisconnected();
}
