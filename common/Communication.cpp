#include "Communication.h"

#include "Infor.h"
#include "LockFiles.h"
#include "Logger.h"
#include "PeerCredentials.h"

#include <QLocalServer>
#include <QLocalSocket>

Communication::Communication(QObject *owner, const char *appId)
    : QObject(owner)
    , m_server(new QLocalServer(this))
    , m_path(LocalServerPath(appId))
{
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
    if (m_server->listen(m_path))
        return true;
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

void Communication::Write(const QByteArray &bytes)
{
    if (!m_client)
        return;
    if (m_logTraffic)
        Logger::GetInstance()->Write(
            LOG_DEBUG, "Communication::sendMessage %d bytes", int(bytes.size()));
    m_client->write(bytes);
    m_client->flush();
}

void Communication::Close()
{
    if (!m_server->isListening())
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "local server close");
    m_client = nullptr;
    m_assemblers.clear();
    m_server->close();
}

void Communication::onSocketConnected()
{
    Infor trace(LOG_DEBUG, "Communication::onSocketConnected");
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!PeerCredentials::IsSameUser(socket->socketDescriptor())) {
            Logger::GetInstance()->Write(LOG_ERROR, "local peer of another user refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        emit connected();
        connect(socket, &QLocalSocket::readyRead, this, &Communication::OnReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &Communication::onDisConnected);
    }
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
    if (m_recordSize <= 0) {
        emit readyRead(chunk);
        return;
    }
    auto assembler = m_assemblers.find(socket);
    if (assembler == m_assemblers.end())
        assembler = m_assemblers.try_emplace(socket, m_recordSize, true).first;
    // Taken out first: a record's handler may close the channel.
    const QList<QByteArray> records = assembler->second.Append(chunk);
    for (const QByteArray &record : records)
        emit readyRead(record);
}

void Communication::onDisConnected()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    m_assemblers.erase(socket);
    if (socket)
        socket->deleteLater();
    // An older connection going away leaves the newest one current.
    if (socket != m_client)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "local socket disconnected");
    m_client = nullptr;
    emit disconnected();
}
