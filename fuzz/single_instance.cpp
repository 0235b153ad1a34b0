// What a later start hands the running instance over its local socket: the
// frame reader (a 32-bit big-endian length, then the message) over a real
// socket pair, then the forwarded command line read from the message.

#include "FuzzSupport.h"
#include "client/core/CommandLine.h"
#include "client/shell/LocalPeerConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

// The message the reader must give for these bytes, or false for none.
bool Expected(const QByteArray &bytes, QByteArray *message)
{
    if (bytes.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData());
    if (length > LocalPeerConnection::kMaxMessageBytes || quint32(bytes.size() - 4) < length)
        return false;
    *message = bytes.mid(4, int(length));
    return true;
}

// Sends the bytes and half-closes, as a sender that wrote everything and went.
bool Send(int fd, const QByteArray &bytes)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    shutdown(fd, SHUT_WR);
    return written == bytes.size();
}

void ReadCommandLine(const QByteArray &message)
{
    for (const QString &argument : SplitForwardedMessage(QString::fromUtf8(message)))
        UploadTaskPaths(argument);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        std::abort();
    // Beyond what the socket buffers hold unread the input says nothing new.
    const bool sentWhole = Send(fds[1], bytes);

    auto *socket = new QLocalSocket;
    socket->setSocketDescriptor(fds[0]);
    QPointer<LocalPeerConnection> connection = new LocalPeerConnection(socket, nullptr);
    QList<QByteArray> messages;
    QObject::connect(connection, &LocalPeerConnection::messageRead, [&](const QByteArray &m) {
        messages.append(m);
    });
    QElapsedTimer waited;
    waited.start();
    while (connection && messages.isEmpty() && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete connection.data();
    ::close(fds[1]);

    QByteArray expected;
    if (sentWhole) {
        const bool whole = Expected(bytes, &expected);
        Check(messages.size() == (whole ? 1 : 0));
        if (whole)
            Check(messages.first() == expected);
    }
    for (const QByteArray &message : qAsConst(messages))
        ReadCommandLine(message);
    return 0;
}
