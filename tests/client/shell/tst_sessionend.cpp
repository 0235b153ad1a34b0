// The desktop session ends while the user is signed in: the session manager's
// save for the shutdown leaves the program running, and its Die then ends it
// through its exit sequence, once, without its lock file, its socket or the
// message client left behind.
#include "LoginWindowDriver.h"
#include "common/AppIds.h"
#include "testing/sessionmanager/FakeSessionManager.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/DemoService.h"
#include "testing/support/TestMain.h"
#include "testing/support/WholeProgramSuite.h"
#include "testing/support/X11Desktop.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace X11Desktop;

namespace {
int Logged(const QString &text)
{
    return ClientProcess::LogText().count(text);
}
} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    DemoService m_service;
    FakeSessionManager m_manager;
    QProcess m_vyn;

    QStringList Left(const QStringList &patterns = QStringList()) const
    {
        return QDir(m_runtime.path())
            .entryList(patterns, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        if (!WholeProgramSuite::Start(m_runtime, &m_service, QStringLiteral(FAKE_SERVICE_PROGRAM)))
            return;
        QVERIFY(m_manager.Listen());
    }

    void cleanup()
    {
        if (m_vyn.state() != QProcess::NotRunning) {
            m_vyn.kill();
            m_vyn.waitForFinished(5000);
        }
    }

    void shutdownSaveThenDieEndsTheProgram()
    {
        QProcessEnvironment env = m_service.ClientEnvironment(m_runtime.path());
        env.insert(QStringLiteral("SESSION_MANAGER"), m_manager.Address());
        m_vyn.setProcessEnvironment(env);
        m_vyn.start(QStringLiteral(VYN_PROGRAM), {"--h=0", "--l=3"});
        QVERIFY(m_vyn.waitForStarted());
        // The service's files and the temporary folder.
        const QStringList before = Left();
        const WId login = WaitForWindow(QStringLiteral("^登录$"));
        QVERIFY2(login != 0, "the login window did not appear");
        QTRY_VERIFY_WITH_TIMEOUT(LoginWindowDriver::QrCodeShows(login), kWaitMs);
        const QString failure = LoginWindowDriver::SignIn(login, "10001", "demo123");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(WaitForWindow(QStringLiteral("^Vyn$")) != 0, "no main window");
        // Signed in: the message client runs beside it.
        const QString support = QStringLiteral("VynSupport_*-lockfile");
        QTRY_COMPARE_WITH_TIMEOUT(Left({support}).size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.Clients(), 1, kWaitMs);

        m_manager.SaveForShutdown();
        QTRY_COMPARE_WITH_TIMEOUT(m_manager.SavesDone(), 1, kWaitMs);
        QCOMPARE(m_manager.SavesFailed(), 0);
        QCOMPARE(Logged(QStringLiteral("MainWindow_MainWindow::commitData")) > 0, true);
        QCOMPARE(m_vyn.state(), QProcess::Running);
        QCOMPARE(Logged(QStringLiteral("exit current process")), 0);

        m_manager.Die();
        QTRY_COMPARE_WITH_TIMEOUT(m_vyn.state(), QProcess::NotRunning, kWaitMs);
        QCOMPARE(m_vyn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_vyn.exitCode(), 0);
        QCOMPARE(Logged(QStringLiteral("exit current process")), 1);
        // Its own lock and socket went with it; the message client follows
        // the exit it was sent.
        QCOMPARE(Left({QStringLiteral("Vyn_") + AppIds::kMain + QStringLiteral("-lockfile"),
                       QStringLiteral("qtsingleapp-*")}),
                 QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(Left({QStringLiteral("Vyn_*"), QStringLiteral("qtsingleapp-*")}),
                                  QStringList(),
                                  kWaitMs);
    }
};

VYN_TEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
