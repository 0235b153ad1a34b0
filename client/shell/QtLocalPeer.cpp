#include "QtLocalPeer.h"

#include "common/AppIds.h"
#include "common/LockFiles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int kLengthWaitMs = 30000;
constexpr int kChunkWaitMs = 2000;
constexpr int kAckWaitMs = 1000;
constexpr int kRetryPauseMs = 250;
// Command lines with many upload paths stay far below this.
constexpr quint32 kMaxMessageBytes = 1024 * 1024;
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
    if (!listening) {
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
    bool connected = false;
    for (int attempt = 0; attempt < 2 && !connected; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetryPauseMs); // the first instance may be starting up
        socket.connectToServer(m_socketName, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeout / 2);
    }
    if (!connected)
        return false;
    QDataStream stream(&socket);
    const QByteArray bytes = message.toUtf8();
    stream.writeBytes(bytes.constData(), uint(bytes.size()));
    bool ok = socket.waitForBytesWritten(timeout);
    if (ok)
        ok = socket.waitForReadyRead(timeout);
    if (ok)
        ok = socket.read(kAck.size()) == kAck;
    return ok;
}

void QtLocalPeer::receiveConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    QByteArray message;
    if (!ReadMessage(socket, &message)) {
        qWarning("QtLocalPeer: Message reception failed %s",
                 socket->errorString().toLatin1().constData());
        delete socket;
        return;
    }
    socket->write(kAck);
    socket->waitForBytesWritten(kAckWaitMs);
    socket->waitForDisconnected(kAckWaitMs);
    delete socket;
    emit messageReceived(QString::fromUtf8(message));
}

// The GUI thread waits here, so a sender that stalls or announces a huge
// message is cut off: the whole read has one deadline and a size limit.
bool QtLocalPeer::ReadMessage(QLocalSocket *socket, QByteArray *message)
{
    QDeadlineTimer deadline(kLengthWaitMs);
    while (socket->bytesAvailable() < qint64(sizeof(quint32))) {
        if (deadline.hasExpired() || !socket->waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    QDataStream stream(socket);
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length > kMaxMessageBytes)
        return false;
    message->resize(int(length));
    int received = 0;
    while (received < int(length)) {
        const int got = stream.readRawData(message->data() + received, int(length) - received);
        if (got < 0)
            return false;
        received += got;
        if (received < int(length)
            && (deadline.hasExpired()
                || !socket->waitForReadyRead(
                    int(qMin<qint64>(kChunkWaitMs, deadline.remainingTime()))))) {
            return false;
        }
    }
    return true;
}
