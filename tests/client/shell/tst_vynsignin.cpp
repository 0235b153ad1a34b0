// A newcomer's first run on a real display: the demo fake service, Vyn pointed
// at it, a password sign-in typed and clicked into the login window, pictures
// of the login window and of the main window for the gallery, and a later
// start's "--exit" ending the program through its exit sequence, leaving
// neither its lock file nor its socket behind.
#include "LoginWindowDriver.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/DemoService.h"
#include "testing/support/TestMain.h"
#include "testing/support/WholeProgramSuite.h"
#include "testing/support/X11Desktop.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace X11Desktop;

class TestVynSignIn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    DemoService m_service;
    QProcess m_vyn;
    QString m_pictures = QStringLiteral(GALLERY_PICTURES);

private slots:
    void initTestCase()
    {
        WholeProgramSuite::Start(m_runtime, &m_service, QStringLiteral(FAKE_SERVICE_PROGRAM));
    }

    void cleanup()
    {
        if (m_vyn.state() != QProcess::NotRunning) {
            m_vyn.kill();
            m_vyn.waitForFinished(5000);
        }
    }

    void passwordSignInShowsTheAccount()
    {
        QProcess &vyn = m_vyn;
        vyn.setProcessEnvironment(m_service.ClientEnvironment(m_runtime.path()));
        vyn.start(QStringLiteral(VYN_PROGRAM), {"--h=0", "--l=3"});
        QVERIFY(vyn.waitForStarted());
        const WId login = WaitForWindow(QStringLiteral("^登录$"));
        QVERIFY2(login != 0, "the login window did not appear");
        QTRY_VERIFY_WITH_TIMEOUT(LoginWindowDriver::QrCodeShows(login), kWaitMs);
        QVERIFY(Save(login, m_pictures, QStringLiteral("vyn_login_window.png")));
        const QString failure = LoginWindowDriver::SignIn(login, "10001", "demo123");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const WId signedIn = WaitForWindow(QStringLiteral("^Vyn$"));
        QVERIFY2(signedIn != 0, "no main window");
        // The top bar shows the account once the user-information thread has
        // fetched it and its face (the demo account's is blue), right of the
        // search box.
        QTRY_VERIFY_WITH_TIMEOUT(
            HasColour(Grab(signedIn), {700, 10, 300, 40}, QColor(39, 119, 248)), kWaitMs);
        QVERIFY(Save(signedIn, m_pictures, QStringLiteral("vyn_signed_in.png")));

        QProcess second; // a later start hands "--exit" to the running program
        second.setProcessEnvironment(m_service.ClientEnvironment(m_runtime.path()));
        second.start(QStringLiteral(VYN_PROGRAM), {"--exit"});
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(vyn.waitForFinished(kWaitMs));
        QCOMPARE(vyn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vyn.exitCode(), 0);
        QCOMPARE(ClientProcess::LogText().count(QStringLiteral("exit current process")), 1);
        // The immediate end took its lock file and its socket along.
        const QStringList left
            = QDir(m_runtime.path())
                  .entryList({QStringLiteral("Vyn_*"), QStringLiteral("qtsingleapp-*")},
                             QDir::AllEntries | QDir::System);
        QCOMPARE(left, QStringList());
    }
};

VYN_TEST_MAIN(TestVynSignIn)
#include "tst_vynsignin.moc"
