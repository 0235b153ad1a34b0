#include "client/shell/QtLocalPeer.h"
#include "common/AppIds.h"
#include "common/LockFiles.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Another process of the same user that holds many connections to a socket,
// each sending the same few bytes (maybe none) and then nothing, and
// connecting again as soon as one is dropped.
class Flood
{
public:
    Flood(const QString &path, int connections, const QByteArray &sent)
        : m_path(QFile::encodeName(path))
        , m_sent(sent)
        , m_fds(size_t(connections), -1)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Flood()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_fds) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Connections made so far, the first ones and those after a drop.
    int Made() const { return m_made; }

private:
    int Connect() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, m_path.constData(), sizeof address.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && (m_sent.isEmpty()
                || ::send(fd, m_sent.constData(), size_t(m_sent.size()), MSG_NOSIGNAL)
                       == m_sent.size())) {
            return fd;
        }
        ::close(fd);
        return -1;
    }

    // An end of file, or a reset when the other end went with bytes unread.
    static bool Dropped(int fd)
    {
        pollfd state = {fd, POLLIN, 0};
        char byte;
        if (::poll(&state, 1, 0) <= 0)
            return false;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
    }

    void Run()
    {
        while (!m_stop) {
            for (int &fd : m_fds) {
                if (fd >= 0) {
                    if (!Dropped(fd))
                        continue;
                    ::close(fd);
                }
                fd = Connect();
                if (fd >= 0)
                    ++m_made;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QByteArray m_path;
    QByteArray m_sent;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_made{0};
    std::thread m_thread;
};

// A command line with that many upload paths; past a few thousand they fill
// several arguments, since one may not exceed 128 KiB.
QStringList UploadArguments(int count)
{
    constexpr int kPerArgument = 2000;
    QStringList arguments;
    for (int first = 0; first < count; first += kPerArgument) {
        QStringList paths;
        for (int i = first; i < qMin(count, first + kPerArgument); ++i)
            paths.append(
                QStringLiteral("/tmp/flood/file %1 of an upload of %2.txt").arg(i).arg(count));
        arguments.append(QStringLiteral("--upload_task=") + paths.join(QLatin1Char('|')));
    }
    return arguments;
}

// A frame of about 400 KiB: longer than a local socket's buffer.
constexpr int kLongUploadPaths = 9000;
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    QProcessEnvironment ProgramEnvironment() const
    {
        return ClientProcess::Environment(m_runtime.path());
    }

    bool LockHeldBy(const QProcess &process) const
    {
        return ClientProcess::LockHeldBy(m_runtime.path(), process);
    }

    // Starts the first instance and waits until it takes later starts' command
    // lines. Its lock is not enough: it listens right after taking it but
    // reads only once its start-up is through, and a later start waits for
    // the answer no longer than its time-out.
    void StartFirst(QProcess &first)
    {
        const QString started = QStringLiteral("Vyn started");
        const int before = ClientProcess::LogText().count(started);
        first.setProcessEnvironment(ProgramEnvironment());
        first.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--l=3")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            LockHeldBy(first) && ClientProcess::LogText().count(started) > before, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void socketNameFollowsApplicationId()
    {
        QtLocalPeer peer(nullptr, QStringLiteral("Vynstanalone client"));
        const QString name = peer.SocketName();
        QVERIFY2(name.startsWith(m_runtime.path() + "/qtsingleapp-Vynsta-"), qPrintable(name));
        QCOMPARE(peer.LockFileName(), LockFilePath("Vyn", AppIds::kMain));
    }

    void messagesArriveWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString();
        QTest::newRow("upload with blanks and Chinese")
            << QStringLiteral("--upload_task=/home/u/新建 文件夹/a b.txt|/tmp");
        QTest::newRow("long") << QString(20000, QLatin1Char('x'));
    }

    void messagesArriveWhole()
    {
        QFETCH(QString, message);
        const QString id = QStringLiteral("peer test");
        QtLocalPeer receiver(nullptr, id);
        QVERIFY(receiver.StartListening());
        QSignalSpy received(&receiver, &QtLocalPeer::messageReceived);
        bool sent = false;
        std::thread sender([&] {
            QtLocalPeer peer(nullptr, id);
            sent = peer.SendMessage(message, 5000);
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        sender.join();
        QVERIFY(sent);
        QCOMPARE(received.first().first().toString(), message);
    }

    // The first instance takes its lock before it listens: a later start
    // that comes in between hands over once the listener is up.
    void senderWaitsForLateListener()
    {
        const QString id = QStringLiteral("late listener test");
        std::atomic<bool> done{false};
        bool sent = false;
        std::thread sender([&] {
            QtLocalPeer peer(nullptr, id);
            sent = peer.SendMessage(QStringLiteral("late"), 5000);
            done = true;
        });
        QTest::qWait(1000); // the first instance still starting up
        QtLocalPeer receiver(nullptr, id);
        QVERIFY(receiver.StartListening());
        QSignalSpy received(&receiver, &QtLocalPeer::messageReceived);
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
        sender.join();
        QVERIFY(sent);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), QStringLiteral("late"));
    }

    void oversizedMessageIsRefused()
    {
        const QString id = QStringLiteral("oversized test");
        QtLocalPeer receiver(nullptr, id);
        QVERIFY(receiver.StartListening());
        QSignalSpy received(&receiver, &QtLocalPeer::messageReceived);
        QByteArray answer;
        std::atomic<bool> done{false};
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(receiver.SocketName());
            if (socket.waitForConnected(5000)) {
                socket.write(QByteArray::fromHex("ffffffff") + "abc");
                socket.waitForBytesWritten(5000);
                socket.waitForDisconnected(5000);
                answer = socket.readAll();
            }
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
        sender.join();
        QCOMPARE(received.count(), 0);
        QVERIFY(answer.isEmpty()); // no "ack"
    }

    void nobodyListening()
    {
        QtLocalPeer peer(nullptr, QStringLiteral("nobody here"));
        QVERIFY(!peer.SendMessage(QStringLiteral("hello"), 200));
    }

    void staleSocketIsReplaced()
    {
        const QString id = QStringLiteral("stale test");
        {
            QtLocalPeer crashed(nullptr, id);
            QVERIFY(crashed.StartListening());
            QFile stale(crashed.SocketName());
            QVERIFY(stale.exists());
        } // the server closes and removes its socket; leave a file in its place
        QtLocalPeer probe(nullptr, id);
        QFile leftover(probe.SocketName());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QtLocalPeer next(nullptr, id);
        QVERIFY(next.StartListening());
    }

    // A later start that connects and then stalls, or is killed, must not
    // hold up the running instance: others still hand over at once.
    void stalledPeerHoldsNothingUp_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("connects and stays silent") << QByteArray() << false;
        QTest::newRow("half the length, then silent") << QByteArray::fromHex("0000") << false;
        QTest::newRow("the length and half the message, then silent")
            << QByteArray::fromHex("00000004") + "ab" << false;
        QTest::newRow("half a message, then killed")
            << QByteArray::fromHex("00000004") + "ab" << true;
    }

    void stalledPeerHoldsNothingUp()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, leaves);
        const QString id = QStringLiteral("stalled peer test");
        QtLocalPeer receiver(nullptr, id);
        QVERIFY(receiver.StartListening());
        QSignalSpy received(&receiver, &QtLocalPeer::messageReceived);
        QLocalSocket stalled;
        stalled.connectToServer(receiver.SocketName());
        QVERIFY(stalled.waitForConnected(5000));
        if (!sent.isEmpty()) {
            stalled.write(sent);
            QVERIFY(stalled.waitForBytesWritten(5000));
        }
        if (leaves)
            stalled.abort();

        std::atomic<bool> delivered{false};
        std::thread sender([&] {
            QtLocalPeer peer(nullptr, id);
            delivered = peer.SendMessage(QStringLiteral("next start"), 5000);
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        sender.join();
        QVERIFY(delivered.load());
        QCOMPARE(received.first().first().toString(), QStringLiteral("next start"));
        // The stalled peer is cut off in time and never counts as a message.
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QLocalSocket::UnconnectedState, 20000);
        QVERIFY(stalled.readAll().isEmpty()); // no "ack" for it
        QCOMPARE(received.count(), 1);
    }

    // A later start whose command line was never taken says so.
    void unansweredSecondStartFails_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("the first instance does not listen") << false;
        QTest::newRow("the first instance never answers") << true;
    }

    void unansweredSecondStartFails()
    {
        QFETCH(bool, listening);
        QLockFile lock(m_runtime.path() + "/Vyn_" + AppIds::kMain + "-lockfile");
        QVERIFY(lock.tryLock(0));
        // Accepts connections and reads nothing: a first instance frozen in place.
        QLocalServer frozen;
        if (listening) {
            const QString name = QtLocalPeer(nullptr, "Vynstanalone client").SocketName();
            QLocalServer::removeServer(name);
            QVERIFY(frozen.listen(name));
        }
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--upload_task=/tmp/x")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QByteArray err = second.readAllStandardError();
        QCOMPARE(err.count("Vyn: the running instance did not take the command line\n"), 1);
    }

    void secondStartForwardsAndEnds()
    {
        QProcess first;
        StartFirst(first);
        if (QTest::currentTestFailed())
            return;

        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--upload_task=/tmp/x")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // While the login window is up it takes a later start's upload paths and
    // its "--exit", which ends the program before anyone signed in.
    void loginWindowTakesLaterStarts()
    {
        QProcess first;
        StartFirst(first);
        if (QTest::currentTestFailed())
            return;

        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(QStringLiteral(VYN_PROGRAM),
                     {QStringLiteral("--upload_task=/tmp/a b.txt|") + m_runtime.path()});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            ClientProcess::LogText().contains("LoginDialog::onAppMsg 2 upload paths added"), 10000);

        QProcess third;
        third.setProcessEnvironment(ProgramEnvironment());
        third.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--exit")});
        QVERIFY(third.waitForFinished(20000));
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    // Connections beyond every slot, silent or each with the start of a
    // frame, made again as soon as they are dropped, keep neither a later
    // start's upload, also a long one, nor its "--exit" out.
    void floodKeepsNoLaterStartOut_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent connections") << QByteArray();
        QTest::newRow("one byte each") << QByteArray(1, '\0');
    }

    void floodKeepsNoLaterStartOut()
    {
        QFETCH(QByteArray, sent);
        QProcess first;
        StartFirst(first);
        if (QTest::currentTestFailed())
            return;
        const QString socket = QtLocalPeer(nullptr, "Vynstanalone client").SocketName();

        Flood flood(socket, 40, sent);
        // Past the slots: the flood is being dropped and comes back.
        QTRY_VERIFY_WITH_TIMEOUT(flood.Made() > 80, 20000);
        // A start with one path, then one whose frame takes several reads.
        for (const int count : {1, kLongUploadPaths}) {
            const QString added
                = QStringLiteral("LoginDialog::onAppMsg %1 upload paths added").arg(count);
            const int before = ClientProcess::LogText().count(added);
            QProcess second;
            second.setProcessEnvironment(ProgramEnvironment());
            second.start(QStringLiteral(VYN_PROGRAM), UploadArguments(count));
            QVERIFY(second.waitForFinished(20000));
            QCOMPARE(second.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(ClientProcess::LogText().count(added), before + 1, 10000);
        }

        QProcess third;
        third.setProcessEnvironment(ProgramEnvironment());
        third.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--exit")});
        QVERIFY(third.waitForFinished(20000));
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
    }

    void exitWithoutInstance()
    {
        QProcess process;
        process.setProcessEnvironment(ProgramEnvironment());
        process.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--exit")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        QLockFile lock(m_runtime.path() + "/Vyn_" + AppIds::kMain + "-lockfile");
        QVERIFY(lock.tryLock(0)); // released on the way out
    }
};

VYN_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
