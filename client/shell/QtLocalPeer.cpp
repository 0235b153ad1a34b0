#include "QtLocalPeer.h"

#include "LocalPeerConnection.h"
#include "common/AppIds.h"
#include "common/LockFiles.h"
#include "common/OwnRuntimeFiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int kRetryPauseMs = 250;
constexpr int kMaxConnections = 32;
const QByteArray kAck = "ack";

QString SocketNameFor(const QString &applicationId)
{
    QString id = applicationId;
    QString prefix = id;
    if (id.isEmpty()) {
        id = QCoreApplication::applicationFilePath().toLower();
        prefix = id.section(QLatin1Char('/'), -1);
    }
    prefix.remove(QRegularExpression(QStringLiteral("[^a-zA-Z]")));
    prefix.truncate(6);
    const QByteArray idBytes = id.toUtf8();
    const quint16 idNum = qChecksum(idBytes.constData(), uint(idBytes.size()));
    const QString name
        = QStringLiteral("qtsingleapp-") + prefix + QLatin1Char('-') + QString::number(idNum, 16);
    // A full path keeps the socket in the user's private runtime folder
    // rather than the shared temporary folder.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/')
           + name;
}
} // namespace

QtLocalPeer::QtLocalPeer(QObject *parent, const QString &applicationId)
    : QObject(parent)
    , m_applicationId(applicationId)
    , m_socketName(SocketNameFor(applicationId))
    , m_server(new QLocalServer(this))
    , m_lockFileName(LockFilePath(QStringLiteral("Vyn"), AppIds::kMain))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
}

bool QtLocalPeer::StartListening()
{
    bool listening = m_server->listen(m_socketName);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Only the lock holder listens, so a socket already there was left
        // behind by an instance that ended without cleaning up.
        QLocalServer::removeServer(m_socketName);
        listening = m_server->listen(m_socketName);
    }
    if (listening) {
        OwnRuntimeFiles::AddServer(m_server);
    } else {
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 m_server->errorString().toLocal8Bit().constData());
    }
    connect(m_server,
            &QLocalServer::newConnection,
            this,
            &QtLocalPeer::receiveConnection,
            Qt::UniqueConnection);
    return listening;
}

bool QtLocalPeer::SendMessage(const QString &message, int timeout)
{
    QLocalSocket socket;
    // The first instance takes its lock before it listens: while it starts
    // up there is no server yet, so connecting is tried until the time is up.
    const QDeadlineTimer connecting(timeout);
    for (;;) {
        socket.connectToServer(m_socketName, QIODevice::ReadWrite);
        if (socket.waitForConnected(int(connecting.remainingTime())))
            break;
        if (connecting.hasExpired())
            return false;
        // A socket still trying to connect ignores a new connectToServer.
        socket.abort();
        const qint64 left = connecting.remainingTime(); // -1: no time limit
        QThread::msleep(ulong(left < 0 ? kRetryPauseMs : qMin<qint64>(kRetryPauseMs, left)));
    }
    QDataStream stream(&socket);
    const QByteArray bytes = message.toUtf8();
    stream.writeBytes(bytes.constData(), uint(bytes.size()));
    if (!socket.waitForBytesWritten(timeout))
        return false;
    QByteArray answer;
    QDeadlineTimer deadline(timeout);
    while (answer.size() < kAck.size()) {
        if (socket.bytesAvailable() == 0
            && (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))) {
            return false;
        }
        answer += socket.read(kAck.size() - answer.size());
    }
    return answer == kAck;
}

void QtLocalPeer::receiveConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new LocalPeerConnection(socket, this);
        connect(connection, &LocalPeerConnection::messageRead, this, &QtLocalPeer::Deliver);
        connect(connection, &LocalPeerConnection::failed, this, [](const QString &reason) {
            qWarning("QtLocalPeer: Message reception failed %s", reason.toLatin1().constData());
        });
        MakeRoom(connection);
    }
}

// Each open connection may hold a message of the largest size, so their
// number is bounded. Peers that hold slots, silent or with a partial frame,
// and connect again as soon as they are dropped must not keep a later start
// out: past the bound the process holding the most slots loses its oldest
// connection (children keep the order they were made in), never the one just
// accepted. A start's single connection thus outlasts a flood of another
// process.
void QtLocalPeer::MakeRoom(LocalPeerConnection *accepted)
{
    const QList<LocalPeerConnection *> connections
        = findChildren<LocalPeerConnection *>(QString(), Qt::FindDirectChildrenOnly);
    QHash<qint64, int> held;
    int open = 0;
    for (LocalPeerConnection *connection : connections) {
        if (connection->IsOpen()) {
            ++open;
            ++held[connection->PeerProcess()];
        }
    }
    if (open <= kMaxConnections)
        return;
    LocalPeerConnection *victim = nullptr;
    for (LocalPeerConnection *connection : connections) {
        if (connection == accepted || !connection->IsOpen())
            continue;
        if (!victim || held[connection->PeerProcess()] > held[victim->PeerProcess()])
            victim = connection;
    }
    if (victim)
        victim->Evict();
}

void QtLocalPeer::Deliver(const QByteArray &message)
{
    m_queue.append(QString::fromUtf8(message));
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty())
        emit messageReceived(m_queue.takeFirst());
    m_delivering = false;
}
