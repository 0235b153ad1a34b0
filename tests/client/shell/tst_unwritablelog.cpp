// The real program started at a log level with a log folder it cannot write:
// its log stays off, and it shows its login window and answers a later start.
#include "client/shell/QtLocalPeer.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/LogFolderFault.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Every fault row is planted at the log folder, then the program runs as a process of its own and
// is watched through its lock, its socket and its output. initTestCase settles the runtime folder
// and the socket's name, which the wait for start-up needs. RunLater makes the two later starts on
// that same runtime folder, and the last one ends the first process.
constexpr int kWaitMs = 30000;
} // namespace

class TestUnwritableLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    QString m_socket;

    QString LogFolder() const { return TestHome::Path() + QStringLiteral("/Documents/Vynlog"); }

    QByteArray RunLater(bool ordinary, const QStringList &args) const
    {
        return ClientProcess::RunLater(
            QStringLiteral(VYN_PROGRAM), m_runtime.path(), args, ordinary);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        ClientProcess::UseRuntime(m_runtime.path());
        m_socket = QtLocalPeer(nullptr, "Vynstanalone client").SocketName();
    }

    // Runs after each row, a failed or skipped one too, so that a planted fault does not reach the
    // next row.
    void cleanup() { QDir(TestHome::Path() + QStringLiteral("/Documents")).removeRecursively(); }

    void startsAndAnswersExit_data() { LogFolderFault::AddRows(); }

    void startsAndAnswersExit()
    {
        QFETCH(LogFolderFault::Fault, fault);
        const bool ordinary = LogFolderFault::NeedsOrdinaryUser(fault);
        // Root passes over permission bits, so some faults hold only for a program started as
        // another user, who then gets the home and runtime folders.
        if (ordinary) {
            if (!OrdinaryUser::Available())
                QSKIP("only root can start the program as the ordinary user");
            QVERIFY(OrdinaryUser::Give(TestHome::Path()));
            QVERIFY(OrdinaryUser::Give(m_runtime.path()));
        }
        QVERIFY(LogFolderFault::Plant(LogFolder(), fault));

        const QStringList level{QStringLiteral("--l=3")};
        QProcess first;
        first.setProcessEnvironment(ClientProcess::Environment(m_runtime.path()));
        first.setProcessChannelMode(QProcess::MergedChannels);
        OrdinaryUser::StartIf(ordinary, first, QStringLiteral(VYN_PROGRAM), level);
        QVERIFY(first.waitForStarted());
        // The lock ties the running instance to this very process, and the socket is what a later
        // start talks to, so both must be there first.
        QTRY_VERIFY_WITH_TIMEOUT(
            ClientProcess::LockHeldBy(m_runtime.path(), first) && QFile::exists(m_socket), kWaitMs);

        // A later start raises the login window, which the offscreen platform
        // cannot: Qt's warning tells that the window is up.
        QVERIFY(RunLater(ordinary, level).contains("this is already running"));
        QCOMPARE(RunLater(ordinary, {QStringLiteral("--exit")}), QByteArray());
        const bool ended = first.waitForFinished(kWaitMs);
        // Read and, if need be, killed before the checks, because a failed QVERIFY2 leaves the
        // function at once.
        const QByteArray output = first.readAll();
        if (!ended)
            first.kill();
        QVERIFY2(ended, output.constData());
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(output.contains("Vyn started"), output.constData());
        QVERIFY2(output.contains("does not support raise()"), output.constData());
        // entryList is also empty for a folder that is absent or unreadable, so this holds for
        // whichever fault was planted.
        QCOMPARE(QDir(LogFolder()).entryList(QDir::Files), QStringList());
    }
};

VYN_TEST_MAIN(TestUnwritableLog)
#include "tst_unwritablelog.moc"
