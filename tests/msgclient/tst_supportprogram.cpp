#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/TestMain.h"

#include <QJsonObject>
#include <QProcess>

#include <memory>

namespace {
// The program's own waits, not shortened: a second for the watchdog, one for liveness.
constexpr int kEndMs = 20000;

std::unique_ptr<QProcess> StartSupport()
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing answers here: the long connection fails fast and keeps trying.
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:1"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(VYN_SUPPORT_PROGRAM), QStringList());
    return process;
}

bool EndedWithZero(QProcess &process)
{
    return process.waitForFinished(kEndMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}
} // namespace

// VynSupport as a process: how it ends and with which code.
class TestSupportProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceAndExit()
    {
        std::unique_ptr<QProcess> first = StartSupport();
        FakeMain main(CompanionProgram::Support);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kEndMs);
        std::unique_ptr<QProcess> second = StartSupport();
        QVERIFY(EndedWithZero(*second));
        QCOMPARE(first->state(), QProcess::Running);
        // The first still serves the channel.
        main.SendJson({{"exit", true}});
        QVERIFY(EndedWithZero(*first));
    }

    void endsWhenTheMainClientIsGone()
    {
        MainLockHolder holder;
        QVERIFY(holder.Hold());
        std::unique_ptr<QProcess> support = StartSupport();
        FakeMain main(CompanionProgram::Support);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kEndMs);
        main.SendJson({{"user_id", "10001"},
                       {"cookie", "UID=10001;"},
                       {"pid", double(holder.ChildPid())},
                       {"lockfile", MainLockHolder::MainLockPath()}});
        main.Disconnect();
        holder.Release();
        QVERIFY(EndedWithZero(*support));
    }
};

VYN_TEST_MAIN(TestSupportProgram)
#include "tst_supportprogram.moc"
