// How a newcomer's sessions end and start again on a real display: an exit,
// a restart of the demo whose fresh service refuses the saved sign-in, and a
// sign-out. The message client is looked for in the process table: after the
// exit and the sign-out none runs, and the sign-in after the refused one
// works as the first did.
#include "DemoWalkTest.h"
#include "LoginWindowDriver.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"

#include <QElapsedTimer>
#include <QSet>

using namespace X11Desktop;

namespace {
constexpr int kWalkWaitMs = DemoWalkClient::kWaitMs;
const QString kSupport = QStringLiteral("VynSupport");
// The check that raises the forced-logout notice runs every 10 s, the one that
// logs "now error:" every 5 s; both start with the main window.
constexpr int kChecksPastTheLogoutCheck = 3;
} // namespace

class TestSessionWalk : public DemoWalkTest
{
    Q_OBJECT

    // Waits until the message clients running now have ended; false, with
    // what it saw, when another one ran meanwhile or they did not end.
    bool OnlyTheseEnd(const QList<qint64> &before, QString *seen)
    {
        const QSet<qint64> known(before.cbegin(), before.cend());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kWalkWaitMs) {
            const QList<qint64> running = m_client.Running(kSupport);
            for (const qint64 pid : running) {
                if (!known.contains(pid)) {
                    *seen = QStringLiteral("a message client was started: %1").arg(pid);
                    return false;
                }
            }
            if (running.isEmpty())
                return true;
            QTest::qWait(50);
        }
        *seen = QStringLiteral("the message client did not end");
        return false;
    }

    // The message client the signed-in client started; empty when none came.
    QList<qint64> WaitForSupport()
    {
        QList<qint64> running;
        if (!QTest::qWaitFor([&] { return !(running = m_client.Running(kSupport)).isEmpty(); },
                             kWalkWaitMs))
            running.clear();
        return running;
    }

public:
    TestSessionWalk() { m_remember = true; }

private slots:
    // The message client started at the sign-in gets the exit; none is
    // started while the client ends.
    void exitLeavesNoMessageClient()
    {
        const QList<qint64> support = WaitForSupport();
        QVERIFY2(!support.isEmpty(), "the message client did not start");
        QVERIFY(m_client.RunAgain(QStringLiteral(VYN_PROGRAM), {"--exit"}));
        QVERIFY(m_client.Ended());
        QString seen;
        QVERIFY2(OnlyTheseEnd(support, &seen), qPrintable(seen));
    }

    // The demo restarted: the new service refuses the saved sign-in, and a
    // password sign-in afterwards lists the drive, starts the message client
    // and is not taken for a forced logout.
    void signInAfterARefusedSavedOne()
    {
        const QString restarted = m_client.RestartService(QStringLiteral(FAKE_SERVICE_PROGRAM));
        QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        const QString failure = m_client.SignIn(QStringLiteral(VYN_PROGRAM));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_main = m_client.Main();
        QCOMPARE(m_client.Logged(QStringLiteral("saved sign-in refused")), 1);
        QVERIFY2(!WaitForSupport().isEmpty(), "the message client did not start");
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_client.Logged(QStringLiteral("now error:")) >= kChecksPastTheLogoutCheck;
            },
            kWalkWaitMs));
        QVERIFY(!Shows(QStringLiteral("^下线通知$")));
        QCOMPARE(m_client.Logged(QStringLiteral("user is kicked out")), 0);
        QVERIFY(!m_client.Running(kSupport).isEmpty());
    }

    // Ctrl+Shift+W signs out: the client starts again at its login window,
    // and no message client runs there.
    void signOutLeavesNoMessageClient()
    {
        const QList<qint64> support = WaitForSupport();
        QVERIFY(!support.isEmpty());
        QVERIFY(Click(m_main, DemoWalkClient::Row(0)));
        QVERIFY(Key(QStringLiteral("ctrl+shift+w")));
        QVERIFY(m_client.Ended());
        QVERIFY2(WaitForWindow(QStringLiteral("^登录$"), kWalkWaitMs) != 0,
                 "the login window did not come back");
        QString seen;
        QVERIFY2(OnlyTheseEnd(support, &seen), qPrintable(seen));
        QCOMPARE(m_client.Running(QStringLiteral("Vyn")).size(), 1);
        // The restarted client ends as a later start tells it.
        QVERIFY(m_client.RunAgain(QStringLiteral(VYN_PROGRAM), {"--exit"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_client.Running(QStringLiteral("Vyn")).isEmpty(), kWalkWaitMs);
        QVERIFY(m_client.Running(kSupport).isEmpty());
    }
};

VYN_TEST_MAIN(TestSessionWalk)
#include "tst_sessionwalk.moc"
