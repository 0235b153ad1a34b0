// What reaches the terminal from the real program: without "--l" nothing,
// neither a later start's "this is already running", written before its log
// is set up, nor Qt's own warnings (the offscreen platform's about raising the
// login window for that later start); with "--l=1" both show.
#include "client/shell/QtLocalPeer.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/TestMain.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr int kWaitMs = 30000;
} // namespace

class TestTerminalQuiet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    QProcessEnvironment Environment() const { return ClientProcess::Environment(m_runtime.path()); }

    QByteArray RunLater(const QStringList &args) const
    {
        return ClientProcess::RunLater(QStringLiteral(VYN_PROGRAM), m_runtime.path(), args);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        ClientProcess::UseRuntime(m_runtime.path());
    }

    void terminalShowsLinesOnlyWithLogLevel_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("shown");
        QTest::newRow("without --l") << QStringList() << false;
        QTest::newRow("--l=1") << QStringList{QStringLiteral("--l=1")} << true;
    }

    void terminalShowsLinesOnlyWithLogLevel()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, shown);
        QProcess first;
        first.setProcessEnvironment(Environment());
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(VYN_PROGRAM), args);
        QVERIFY(first.waitForStarted());
        const QString socket = QtLocalPeer(nullptr, "Vynstanalone client").SocketName();
        QTRY_VERIFY_WITH_TIMEOUT(
            ClientProcess::LockHeldBy(m_runtime.path(), first) && QFile::exists(socket), kWaitMs);

        // A later start brings the login window up, which the offscreen
        // platform cannot raise: Qt warns.
        const QByteArray later = RunLater(args);
        QCOMPARE(later.contains("this is already running"), shown);
        if (!shown)
            QCOMPARE(later, QByteArray());
        const QByteArray exit = RunLater({QStringLiteral("--exit")});
        QCOMPARE(exit, QByteArray());
        QVERIFY(first.waitForFinished(kWaitMs));
        QCOMPARE(first.exitCode(), 0);
        const QByteArray output = first.readAll();
        QCOMPARE(output.contains("does not support raise()"), shown);
        QCOMPARE(output.contains("Vyn started"), shown);
        if (!shown)
            QCOMPARE(output, QByteArray());
    }
};

VYN_TEST_MAIN(TestTerminalQuiet)
#include "tst_terminalquiet.moc"
