/*
 * Runs the local server and sorts its traffic by connection. A new socket passes the user check,
 * gets room in the list and is announced; OnReadyRead then passes its bytes, whole or through its
 * own assembler, to Deliver, which emits them to the owner. Deliver also sets the pointers that
 * Current reads to choose where Write sends. A socket leaves through Forget, which clears every
 * trace of it.
 */
#include "Communication.h"

#include "Infor.h"
#include "LockFiles.h"
#include "Logger.h"
#include "OwnRuntimeFiles.h"
#include "PeerCredentials.h"

#include <QLocalServer>
#include <QLocalSocket>

Communication::Communication(QObject *owner, const char *appId)
    : QObject(owner)
    , m_server(new QLocalServer(this))
    , m_path(LocalServerPath(appId))
{
    // Takes effect on listen, so it must be set before Listen is called.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &Communication::onSocketConnected);
    ConnectOwner(owner, SIGNAL(connected()), SLOT(onConnected()));
    ConnectOwner(owner, SIGNAL(readyRead(QByteArray)), SLOT(onReadyRead(QByteArray)));
    ConnectOwner(owner, SIGNAL(disconnected()), SLOT(onDisconnected()));
}

Communication::~Communication()
{
    Close();
}

void Communication::ConnectOwner(QObject *owner, const char *signal, const char *slot)
{
    // SLOT() prefixes the signature with the slot marker.
    if (owner && owner->metaObject()->indexOfSlot(slot + 1) >= 0)
        connect(this, signal, owner, slot);
}

bool Communication::Listen()
{
    QLocalServer::removeServer(m_path);
    if (m_server->listen(m_path)) {
        OwnRuntimeFiles::AddServer(m_server);
        return true;
    }
    Logger::GetInstance()->Write(LOG_ERROR,
                                 "Application Error: failed to start listening to %s server, "
                                 "error %d",
                                 qPrintable(m_path),
                                 int(m_server->serverError()));
    return false;
}

void Communication::FrameRecords(int recordSize)
{
    m_recordSize = recordSize;
}

QLocalSocket *Communication::Current() const
{
    // A reply in progress wins over the last client that delivered, and that one over the newest
    // connection.
    if (m_answering)
        return m_answering;
    return m_client ? m_client.data() : m_newest.data();
}

void Communication::Write(const QByteArray &bytes)
{
    QLocalSocket *target = Current();
    if (!target)
        return;
    if (m_logTraffic)
        Logger::GetInstance()->Write(
            LOG_DEBUG, "Communication::sendMessage %d bytes", int(bytes.size()));
    target->write(bytes);
    // Sends what it can at once instead of waiting for the event loop.
    target->flush();
}

void Communication::Close()
{
    // Makes a second call do nothing, so the destructor may follow an explicit Close.
    if (!m_server->isListening())
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "local server close");
    m_client = nullptr;
    m_newest = nullptr;
    m_answering = nullptr;
    m_connections.clear();
    m_delivered.clear();
    m_assemblers.clear();
    m_server->close();
}

void Communication::onSocketConnected()
{
    Infor trace(LOG_DEBUG, "Communication::onSocketConnected");
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The check comes before the socket is listed or announced, so a refused peer causes no
        // signal and takes no one's place.
        if (!PeerCredentials::IsSameUser(socket->socketDescriptor())) {
            Logger::GetInstance()->Write(LOG_ERROR, "local peer of another user refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Runs before the append, so the list stays within kMaxConnections.
        MakeRoom();
        m_connections.append(socket);
        m_newest = socket;
        emit connected();
        connect(socket, &QLocalSocket::readyRead, this, &Communication::OnReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &Communication::onDisConnected);
    }
}

// At the bound the oldest connection that never delivered a whole record
// goes, so that a flood of idle or babbling peers never keeps the main
// client's reconnection out; failing that, the oldest but the current one.
void Communication::MakeRoom()
{
    if (m_connections.size() < kMaxConnections)
        return;
    QLocalSocket *victim = nullptr;
    // With A and B having delivered, B being the client, and C silent, C goes although it is the
    // youngest; without C, A goes.
    for (QLocalSocket *socket : qAsConst(m_connections)) {
        if (!m_delivered.contains(socket)) {
            victim = socket;
            break;
        }
        if (!victim && socket != m_client)
            victim = socket;
    }
    if (!victim)
        return;
    Logger::GetInstance()->Write(LOG_INFO, "local channel full, oldest idle connection closed");
    Forget(victim);
    // Cut before abort, whose disconnected signal would otherwise run onDisConnected for a socket
    // already forgotten.
    victim->disconnect(this);
    victim->abort();
    victim->deleteLater();
}

void Communication::OnReadyRead()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    const QByteArray chunk = socket->readAll();
    if (chunk.isEmpty())
        return;
    // Sizes only: the chunks carry the login cookie.
    if (m_logTraffic)
        Logger::GetInstance()->Write(
            LOG_DEBUG, "Communication::OnReadyRead %d bytes", int(chunk.size()));
    // Without framing any chunk counts as a delivery, so its sender becomes the current client.
    if (m_recordSize <= 0) {
        Deliver(socket, {chunk});
        return;
    }
    auto assembler = m_assemblers.find(socket);
    // The record size is fixed when a connection's first chunk arrives; a later FrameRecords does
    // not change an assembler that exists.
    if (assembler == m_assemblers.end())
        assembler = m_assemblers.try_emplace(socket, m_recordSize, true).first;
    // Taken out first: a record's handler may close the channel.
    const QList<QByteArray> records = assembler->second.Append(chunk);
    // A chunk that completes no record leaves the current client as it was.
    if (!records.isEmpty())
        Deliver(socket, records);
}

void Communication::Deliver(QLocalSocket *socket, const QList<QByteArray> &messages)
{
    m_delivered.insert(socket);
    m_client = socket;
    // A handler that runs an event loop may hand on another connection's records meanwhile.
    const QPointer<QLocalSocket> outer = m_answering;
    // Turns null if a handler's event loop deletes the socket, where a plain pointer would dangle.
    const QPointer<QLocalSocket> from = socket;
    for (const QByteArray &message : messages) {
        // Set again for each message, because a handler may have cleared it through Close or
        // Forget.
        m_answering = from;
        emit readyRead(message);
    }
    // If B's record arrives while A's is being handled, replies go to B during the inner call and
    // to A again after it.
    m_answering = outer;
}

void Communication::Forget(QLocalSocket *socket)
{
    // The containers are keyed by address. An entry left behind could pass its partial record or
    // delivered state to a later socket allocated at the same address.
    m_connections.removeOne(socket);
    m_delivered.remove(socket);
    m_assemblers.erase(socket);
    if (m_client == socket)
        m_client = nullptr;
    if (m_newest == socket)
        m_newest = nullptr;
    if (m_answering == socket)
        m_answering = nullptr;
}

void Communication::onDisConnected()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    // Must be asked before Forget, which clears the pointers Current reads.
    const bool wasCurrent = socket == Current();
    Forget(socket);
    socket->deleteLater();
    // Another connection going away leaves the current one as it was.
    if (!wasCurrent)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "local socket disconnected");
    emit disconnected();
}
