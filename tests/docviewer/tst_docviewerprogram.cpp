/*
 * Runs the viewer executable as a child process and checks the two ways it ends: an exit command
 * from the main client, and the main client's lock going away. Both tests hold the lock before
 * they start the viewer, then let FakeMain connect and wait for the link, so the process is up and
 * talking before anything is asked of it.
 */
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/TestMain.h"

#include <QProcess>

namespace {
// The program beside the test, offscreen.
QProcess *StartViewer(QObject *parent)
{
    // The parent owns the process, so it lasts until the test object is destroyed; a QProcess
    // destroyed while still running kills its child.
    auto *process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/VynDocViewer"),
                   QStringList());
    return process;
}

bool Ended(QProcess *process)
{
    return process->state() == QProcess::NotRunning;
}
} // namespace

class TestDocViewerProgram : public QObject
{
    Q_OBJECT

private slots:
    void exitEndsTheProgram()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *viewer = StartViewer(this);
        QVERIFY(viewer->waitForStarted());
        FakeMain main(CompanionProgram::DocViewer);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), 30000);

        // A second start finds the first running and ends at once.
        QProcess *second = StartViewer(this);
        QTRY_VERIFY_WITH_TIMEOUT(Ended(second), 30000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // The second start must leave the first viewer running, or the exit command below would
        // have nobody to reach.
        QVERIFY(!Ended(viewer));

        main.SendExit(QStringLiteral("10001"));
        QTRY_VERIFY_WITH_TIMEOUT(Ended(viewer), 30000);
        QCOMPARE(viewer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer->exitCode(), 0);
    }

    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder lock;
        QVERIFY(lock.Hold());
        QProcess *viewer = StartViewer(this);
        FakeMain main(CompanionProgram::DocViewer);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), 30000);
        // FakeMain stays connected here, so the viewer's end follows from the released lock and
        // not from a closed channel.
        lock.Release();
        QTRY_VERIFY_WITH_TIMEOUT(Ended(viewer), 30000);
        QCOMPARE(viewer->exitCode(), 0);
    }
};

VYN_TEST_MAIN(TestDocViewerProgram)
#include "tst_docviewerprogram.moc"
