// The demo as a newcomer runs it: ./scripts/run-demo on a finished build. The
// service and its drive outlive the client; Enter starts the client again and
// the end of the input ends the demo with everything it started.
#include "testing/support/DemoService.h"
#include "testing/support/TestHome.h"
#include "testing/support/TestMain.h"
#include "testing/support/WholeProgramSuite.h"
#include "testing/support/X11Desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace X11Desktop;

namespace {
const QString kFolder = QStringLiteral("退出前建的文件夹");
const QString kLoginTitle = QStringLiteral("^登录$");
// The script says the client has ended once no client of the demo runs;
// a generous bound for that on a busy machine.
constexpr int kEndWaitMs = 60000;
} // namespace

class TestRunDemo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    QProcess m_demo;
    QString m_output;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", TestHome::Path());
        const QString temporary = m_runtime.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        env.insert("TMPDIR", temporary);
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("VYN_BUILD_DIR", QStringLiteral(VYN_BUILD_DIR));
        env.insert("VYN_DEMO_SKIP_BUILD", "1");
        env.insert("VYN_DEMO_SESSION_FILE", m_runtime.filePath(QStringLiteral("session")));
        env.remove("QT_QPA_PLATFORM");
        env.remove("http_proxy");
        return env;
    }

    // Whether the demo printed a line matching the pattern within the wait;
    // the first capture goes to *capture.
    bool AwaitOutput(const QString &pattern, QString *capture = nullptr)
    {
        const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        QElapsedTimer waited;
        waited.start();
        while (!(match = expression.match(m_output)).hasMatch() && waited.elapsed() < kEndWaitMs) {
            m_demo.waitForReadyRead(200);
            m_output += QString::fromUtf8(m_demo.readAllStandardOutput());
        }
        if (capture && match.hasMatch())
            *capture = match.captured(1);
        return match.hasMatch();
    }

    bool ExitClient()
    {
        QProcess exit;
        QProcessEnvironment env = Environment();
        exit.setProcessEnvironment(env);
        exit.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("--exit")});
        return exit.waitForFinished(kWaitMs) && exit.exitCode() == 0;
    }

private slots:
    void initTestCase() { WholeProgramSuite::Start(m_runtime); }

    void cleanupTestCase()
    {
        // The script's own exit ends the client and the service it started.
        if (m_demo.state() != QProcess::NotRunning) {
            m_demo.terminate();
            if (!m_demo.waitForFinished(kWaitMs))
                m_demo.kill();
        }
    }

    void clientStartsAgainWhileTheDriveStays()
    {
        m_demo.setProcessEnvironment(Environment());
        m_demo.setProcessChannelMode(QProcess::MergedChannels);
        m_demo.start(QStringLiteral("bash"), {QStringLiteral(RUN_DEMO_SCRIPT)});
        QVERIFY(m_demo.waitForStarted());
        QString address;
        QVERIFY2(AwaitOutput(QStringLiteral("^fake service on (\\S+):"), &address),
                 qPrintable(m_output));
        DemoService drive;
        QVERIFY(drive.Attach(QStringLiteral("http://") + address,
                             m_runtime.filePath(QStringLiteral("session"))));
        const QString folder = drive.MakeFolder(QStringLiteral("0"), kFolder);
        QVERIFY(!folder.isEmpty());
        QVERIFY2(WaitForWindow(kLoginTitle) != 0, "the client did not start");

        QVERIFY(ExitClient());
        QVERIFY2(AwaitOutput(QStringLiteral("^Vyn has ended")), qPrintable(m_output));
        QCOMPARE(m_demo.state(), QProcess::Running);
        QCOMPARE(drive.Find(QStringLiteral("0"), kFolder).id, folder);

        m_demo.write("\n");
        QVERIFY2(WaitForWindow(kLoginTitle) != 0, "Enter did not start the client again");
        QCOMPARE(drive.Find(QStringLiteral("0"), kFolder).id, folder);

        // With no more input, the next end of the client ends the demo.
        m_demo.closeWriteChannel();
        m_output.clear();
        QVERIFY(ExitClient());
        QVERIFY(m_demo.waitForFinished(kEndWaitMs));
        QCOMPARE(m_demo.exitCode(), 0);
        QList<DemoService::Entry> entries;
        QVERIFY2(!drive.Entries(QStringLiteral("0"), &entries), "the service outlived the demo");
    }
};

VYN_TEST_MAIN(TestRunDemo)
#include "tst_rundemo.moc"
