#include "common/AppIds.h"
#include "common/Communication.h"
#include "common/LockFiles.h"
#include "testing/support/TestMain.h"

#include <QFileInfo>
#include <QLocalSocket>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Records what its channel reports, through the slots Communication looks for.
class Owner : public QObject
{
    Q_OBJECT
public:
    int connects = 0;
    int disconnects = 0;
    QByteArray received;
    QList<QByteArray> messages;
    // When set, every message is answered at once, as a viewer answers a list.
    Communication *answering = nullptr;

public slots:
    void onConnected() { ++connects; }
    void onReadyRead(QByteArray msg)
    {
        received += msg;
        messages += msg;
        if (answering)
            answering->Write("re:" + msg);
    }
    void onDisconnected() { ++disconnects; }
};

sockaddr_un Address(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// A socket file that nobody listens on, as a killed instance leaves it.
void LeaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = Address(path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// In a child that became user 65534: connects and waits for the server to
// close the connection. Exit code 0: closed; 1: no connection; 2: kept open.
[[noreturn]] void ConnectAsOtherUser(const QByteArray &path)
{
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = Address(QFile::decodeName(path));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        ::_exit(1);
    pollfd wait = {fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&wait, 1, 60000) == 1 && ::read(fd, &byte, 1) == 0)
        ::_exit(0);
    ::_exit(2);
}
} // namespace

class TestCommunication : public QObject
{
    Q_OBJECT

private:
    Owner *m_owner = nullptr;
    Communication *m_server = nullptr;

    QLocalSocket *Client()
    {
        auto *socket = new QLocalSocket(m_owner);
        socket->connectToServer(LocalServerPath(AppIds::kPlayer));
        return socket;
    }

    static bool Receives(QLocalSocket *socket, const QByteArray &expected)
    {
        QByteArray bytes;
        return QTest::qWaitFor(
                   [&] { return (bytes += socket->readAll()).size() >= expected.size(); }, 30000)
               && bytes == expected;
    }

private slots:
    void init()
    {
        m_owner = new Owner;
        m_server = new Communication(m_owner, AppIds::kPlayer);
    }

    void cleanup()
    {
        delete m_owner;
        QFile::remove(LocalServerPath(AppIds::kPlayer));
    }

    void listensOverAStaleSocket()
    {
        LeaveStaleSocket(LocalServerPath(AppIds::kPlayer));
        QVERIFY(m_server->Listen());
        QLocalSocket *client = Client();
        QVERIFY(client->waitForConnected(30000));
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->connects, 1, 30000);
    }

    void socketIsTheUsersOnly()
    {
        QVERIFY(m_server->Listen());
        const QFileInfo socket(LocalServerPath(AppIds::kPlayer));
        QVERIFY(socket.exists());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(socket.permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & others, QFile::Permissions());
    }

    void chunksAreHandedOnInOrder()
    {
        QVERIFY(m_server->Listen());
        QLocalSocket *client = Client();
        QVERIFY(client->waitForConnected(30000));
        const QByteArray record = PlayerRecordBytes();
        for (int at = 0; at < record.size(); at += 100000) {
            client->write(record.mid(at, 100000));
            client->flush();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->received.size(), record.size(), 30000);
        QCOMPARE(m_owner->received, record);
    }

    // A reply goes back where its record came from; what the program sends of
    // its own goes to the connection that last delivered a whole record, or to
    // the newest while none has.
    void repliesGoWhereRecordsCameFrom()
    {
        m_server->FrameRecords(4);
        m_owner->answering = m_server;
        QVERIFY(m_server->Listen());
        QLocalSocket *main = Client();
        QVERIFY(main->waitForConnected(30000));
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->connects, 1, 30000);
        QLocalSocket *stray = Client();
        QVERIFY(stray->waitForConnected(30000));
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->connects, 2, 30000);
        m_server->Write("news");
        QVERIFY(Receives(stray, "news"));

        main->write("list");
        main->flush();
        QVERIFY(Receives(main, "re:list"));
        stray->write("junk");
        stray->flush();
        QVERIFY(Receives(stray, "re:junk"));
        main->write("next");
        main->flush();
        QVERIFY(Receives(main, "re:next"));
        m_server->Write("own");
        QVERIFY(Receives(main, "own"));
        QCOMPARE(stray->bytesAvailable(), 0);

        // The current connection's going away is reported; the newest one
        // takes its place until another delivers a record.
        main->disconnectFromServer();
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->disconnects, 1, 30000);
        m_server->Write("after");
        QVERIFY(Receives(stray, "after"));
        stray->disconnectFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->HasClient(), 30000);
        QCOMPARE(m_owner->disconnects, 2);
    }

    // At the bound the oldest connections that never delivered a record make
    // room; the one that did stays and is still answered.
    void boundClosesTheOldestIdle()
    {
        m_server->FrameRecords(4);
        m_owner->answering = m_server;
        QVERIFY(m_server->Listen());
        QLocalSocket *main = Client();
        QVERIFY(main->waitForConnected(30000));
        main->write("list");
        main->flush();
        QVERIFY(Receives(main, "re:list"));
        const int idle = Communication::kMaxConnections + 8;
        QList<QLocalSocket *> flood;
        for (int i = 0; i < idle; ++i) {
            flood.append(Client());
            QVERIFY(flood.last()->waitForConnected(30000));
            // Part of a record: it holds memory until it goes.
            flood.last()->write("x");
            flood.last()->flush();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->connects, idle + 1, 30000);
        const int closed = idle + 1 - Communication::kMaxConnections;
        for (int i = 0; i < idle; ++i) {
            if (i < closed)
                QTRY_COMPARE_WITH_TIMEOUT(flood[i]->state(), QLocalSocket::UnconnectedState, 30000);
            else
                QCOMPARE(flood[i]->state(), QLocalSocket::ConnectedState);
        }
        main->write("more");
        main->flush();
        QVERIFY(Receives(main, "re:more"));
    }

    // Framed, each connection assembles its own records: a stray peer's bytes
    // never join another's record, and a partial record goes with its peer.
    void framedRecordsArePerConnection()
    {
        m_server->FrameRecords(8);
        QVERIFY(m_server->Listen());
        QLocalSocket *stray = Client();
        QVERIFY(stray->waitForConnected(30000));
        stray->write("xxx");
        stray->flush();
        QLocalSocket *main = Client();
        QVERIFY(main->waitForConnected(30000));
        // A record without a user id is dropped; the one after it is kept whole.
        main->write(QByteArray("ABCDEFGH") + QByteArray(8, '\0') + "IJKL");
        main->flush();
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->messages, QList<QByteArray>{"ABCDEFGH"}, 30000);

        stray->write("yyyyy");
        stray->flush();
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->messages.size(), 2, 30000);
        QCOMPARE(m_owner->messages.last(), QByteArray("xxxyyyyy"));

        main->write("MN");
        main->flush();
        main->disconnectFromServer();
        QLocalSocket *next = Client();
        QVERIFY(next->waitForConnected(30000));
        next->write("OPQRSTUV");
        next->flush();
        QTRY_COMPARE_WITH_TIMEOUT(m_owner->messages.size(), 3, 30000);
        QCOMPARE(m_owner->messages.last(), QByteArray("OPQRSTUV"));
    }

    void writeWithoutClientIsDropped()
    {
        QVERIFY(m_server->Listen());
        m_server->Write("early");
        QLocalSocket *client = Client();
        QVERIFY(client->waitForConnected(30000));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->HasClient(), 30000);
        m_server->Write("late");
        QVERIFY(Receives(client, "late"));
    }

    void otherUserIsRefused()
    {
        if (::getuid() != 0)
            QSKIP("needs root to connect as another user");
        QVERIFY(m_server->Listen());
        const QString path = LocalServerPath(AppIds::kPlayer);
        // Open the way through the private folders, so that only the peer check stands between.
        const QStringList folders{QFileInfo(path).absolutePath(), TestHome::Path()};
        QList<QFile::Permissions> kept;
        for (const QString &folder : folders) {
            kept.append(QFileInfo(folder).permissions());
            QFile::setPermissions(folder, kept.last() | QFile::ExeOther);
        }
        ::chmod(QFile::encodeName(path).constData(), 0777);
        const pid_t child = ::fork();
        if (child == 0)
            ConnectAsOtherUser(QFile::encodeName(path));
        int status = 0;
        bool ended = false;
        QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child),
                                 60000);
        for (int i = 0; i < folders.size(); ++i)
            QFile::setPermissions(folders[i], kept[i]);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(m_owner->connects, 0);
        QVERIFY(!m_server->HasClient());
    }

private:
    static QByteArray PlayerRecordBytes()
    {
        QByteArray bytes(676268, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        return bytes;
    }
};

VYN_TEST_MAIN(TestCommunication)
#include "tst_communication.moc"
