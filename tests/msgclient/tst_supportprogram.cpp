#include "common/AppIds.h"
#include "common/CompanionPrograms.h"
#include "common/CompanionStartup.h"
#include "common/Logger.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/LogFolderFault.h"
#include "testing/support/OrdinaryUser.h"
#include "testing/support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace {
// The program's own waits, not shortened: a second for the watchdog, one for liveness.
constexpr int kEndMs = 20000;

// Without a proxy address nothing answers: the long connection fails fast and
// keeps trying. Its output goes to the test's unless the test reads it.
std::unique_ptr<QProcess> StartSupport(const QString &proxy = QStringLiteral("127.0.0.1:1"),
                                       QProcess::ProcessChannelMode channels
                                       = QProcess::ForwardedChannels)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://") + proxy);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    process->start(QStringLiteral(VYN_SUPPORT_PROGRAM), QStringList());
    return process;
}

// The demo service's address from its first line, "listening 127.0.0.1:PORT".
QString StartDemoService(QProcess &service, const QString &sessionFile)
{
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(VYN_FAKESERVICE_PROGRAM),
                  {QStringLiteral("--demo"),
                   QStringLiteral("--quiet"),
                   QStringLiteral("--session-file"),
                   sessionFile});
    if (!QTest::qWaitFor([&] { return service.canReadLine(); }, kEndMs))
        return {};
    return QString::fromLatin1(service.readLine().trimmed()).section(QLatin1Char(' '), 1);
}

// The demo service, a stand-in main client signed in on it that holds the
// main client's lock, and a message client it started; null when the
// service did not come up. Given a log level, the message client logs at
// it and its error output, where the lines show, is kept for the test.
std::unique_ptr<QProcess> StartSignedInDemo(const QString &sessionFile,
                                            QProcess &service,
                                            QProcess &fakeMain,
                                            int logLevel = 0)
{
    const QString address = StartDemoService(service, sessionFile);
    if (address.isEmpty())
        return nullptr;
    fakeMain.start(QStringLiteral(VYN_FAKEMAIN_PROGRAM),
                   {QStringLiteral("--demo"),
                    QStringLiteral("support"),
                    QStringLiteral("--cookie-file"),
                    sessionFile,
                    QStringLiteral("--log-level"),
                    QString::number(logLevel)});
    // Started by a running main client, as the message client always is.
    if (!QTest::qWaitFor(
            [] {
                return IsAppRunning(QLatin1String(kMainProgramName), QLatin1String(AppIds::kMain));
            },
            kEndMs))
        return nullptr;
    return StartSupport(address,
                        logLevel > 0 ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
}

// Every "document" line the fake main client printed so far, merged.
QJsonObject Reported(QProcess &fakeMain, QByteArray *printed)
{
    *printed += fakeMain.readAllStandardOutput();
    QJsonObject all;
    for (const QByteArray &line : printed->split('\n')) {
        if (!line.startsWith("document "))
            continue;
        const QJsonObject document = QJsonDocument::fromJson(line.mid(9)).object();
        for (auto it = document.begin(); it != document.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

// A home of its own with a runtime folder, for programs of one user.
struct Home
{
    QString path;
    QString runtime;
    QProcessEnvironment environment;
};

Home MakeHome(const QTemporaryDir &folder)
{
    Home home;
    home.path = folder.filePath(QStringLiteral("home"));
    home.runtime = home.path + QStringLiteral("/runtime");
    QDir().mkpath(home.runtime);
    QFile::setPermissions(home.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.environment = QProcessEnvironment::systemEnvironment();
    home.environment.insert(QStringLiteral("HOME"), home.path);
    home.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime);
    home.environment.insert(QStringLiteral("TMPDIR"), home.runtime);
    home.environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:1"));
    return home;
}

bool EndedWithZero(QProcess &process)
{
    // A process that ended before the wait makes waitForFinished answer false.
    const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(kEndMs);
    return ended && process.error() != QProcess::FailedToStart
           && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

// VynSupport as a process: how it ends and with which code.
class TestSupportProgram : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceAndExit()
    {
        MainLockHolder mainClient;
        QVERIFY(mainClient.Hold());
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

    void endsWhenTheMainClientIsGone_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("homeRemoved");
        QTest::newRow("lock given back") << true << false;
        // As when the home with the runtime folder goes first: the lock can't
        // be looked at any more.
        QTest::newRow("home removed") << true << true;
        // As when the main client is closed right after starting it.
        QTest::newRow("never connected") << false << false;
    }

    void endsWhenTheMainClientIsGone()
    {
        QFETCH(bool, connects);
        QFETCH(bool, homeRemoved);
        QTemporaryDir folder;
        const QString home = folder.filePath(QStringLiteral("home"));
        const QString runtime = home + QStringLiteral("/runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", ownRuntime); });
        MainLockHolder holder;
        QVERIFY(holder.Hold());
        std::unique_ptr<QProcess> support = StartSupport();
        // A failed check leaves no message client behind.
        const auto end = qScopeGuard([&] {
            if (support->state() != QProcess::NotRunning) {
                support->kill();
                support->waitForFinished(kEndMs);
            }
        });
        if (connects) {
            FakeMain main(CompanionProgram::Support);
            main.Connect();
            QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kEndMs);
            main.SendJson({{"user_id", "10001"},
                           {"cookie", "UID=10001;"},
                           {"pid", double(holder.ChildPid())},
                           {"lockfile", MainLockHolder::MainLockPath()}});
            main.Disconnect();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                IsAppRunning(QStringLiteral("VynSupport"), QLatin1String(AppIds::kSupport)),
                kEndMs);
            // Its watchdog looks once a second: it stays while the main client runs.
            QTest::qWait(1500);
            QCOMPARE(support->state(), QProcess::Running);
        }
        // Moved away in one step, so that the runtime folder can't be made
        // again: the message client looks at its lock path every second, and
        // a lock file it made there meanwhile would keep a removal from ending.
        if (homeRemoved)
            QVERIFY(QDir().rename(home, folder.filePath(QStringLiteral("gone"))));
        holder.Release();
        QVERIFY(EndedWithZero(*support));
    }

    // Given a level by the main client, with a log folder it cannot write: its
    // log stays off, and it still serves the channel and ends when told.
    void answersExitWithUnwritableLog_data() { LogFolderFault::AddRows(); }

    void answersExitWithUnwritableLog()
    {
        QFETCH(LogFolderFault::Fault, fault);
        const bool ordinary = LogFolderFault::NeedsOrdinaryUser(fault);
        if (ordinary && !OrdinaryUser::Available())
            QSKIP("only root can start the programs as the ordinary user");
        QTemporaryDir folder;
        QVERIFY(QFile::setPermissions(folder.path(),
                                      QFile::permissions(folder.path()) | QFile::ExeOther));
        const Home home = MakeHome(folder);
        if (ordinary)
            QVERIFY(OrdinaryUser::Give(home.path));
        const QString logFolder = home.path + QStringLiteral("/Documents/Vynlog");
        QVERIFY(LogFolderFault::Plant(logFolder, fault));

        // All of the same user: the channel takes no other.
        const QString mainLock = home.runtime + "/Vyn_" + AppIds::kMain + "-lockfile";
        QProcess holder;
        holder.setProcessEnvironment(home.environment);
        OrdinaryUser::StartIf(ordinary,
                              holder,
                              QStringLiteral(VYN_FAKEMAIN_PROGRAM),
                              {QStringLiteral("--hold-lock"), mainLock});
        const auto release = qScopeGuard([&] {
            holder.closeWriteChannel();
            holder.waitForFinished(kEndMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), kEndMs);
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));

        QProcess support;
        support.setProcessEnvironment(home.environment);
        OrdinaryUser::StartIf(ordinary, support, QStringLiteral(VYN_SUPPORT_PROGRAM), {});
        const auto end = qScopeGuard([&] {
            if (support.state() != QProcess::NotRunning) {
                support.kill();
                support.waitForFinished(kEndMs);
            }
        });
        const QJsonObject settings{{"user_id", "10001"},
                                   {"cookie", "UID=10001;"},
                                   {"pid", double(holder.processId())},
                                   {"lockfile", mainLock},
                                   {"loglevel", 3}};
        QProcess main;
        main.setProcessEnvironment(home.environment);
        OrdinaryUser::StartIf(ordinary,
                              main,
                              QStringLiteral(VYN_FAKEMAIN_PROGRAM),
                              {QStringLiteral("--program"),
                               QStringLiteral("support"),
                               QStringLiteral("--json"),
                               QString::fromUtf8(QJsonDocument(settings).toJson()),
                               QStringLiteral("--exit")});
        const bool ended = EndedWithZero(support);
        const QByteArray shown = support.readAllStandardError();
        QVERIFY2(ended, shown.constData());
        QVERIFY(EndedWithZero(main));
        // The level took: its lines showed.
        QVERIFY2(shown.contains("support::ClientThread"), shown.constData());
        QVERIFY(!QFileInfo(logFolder + QStringLiteral("/support")).exists());
        QCOMPARE(holder.state(), QProcess::Running);
    }

    void demoReportsTheAccountsChanges()
    {
        QTemporaryDir folder;
        const QString sessionFile = folder.filePath(QStringLiteral("session"));
        QProcess service;
        QProcess fakeMain;
        std::unique_ptr<QProcess> support = StartSignedInDemo(sessionFile, service, fakeMain);
        QVERIFY(support);
        QCOMPARE(int(QFile::permissions(sessionFile) & 0x0077), 0);
        // The first answer of the message server: the account's picture and membership.
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT(Reported(fakeMain, &printed).contains("expire_time"), kEndMs);
        QTRY_VERIFY_WITH_TIMEOUT(Reported(fakeMain, &printed).contains("user_face"), kEndMs);
        const QJsonObject reported = Reported(fakeMain, &printed);
        QVERIFY(!reported.contains("logout"));
        QCOMPARE(reported.value("vip_level").toInt(), 0x3FF);
        QVERIFY(reported.value("expire_time").toDouble() > QDateTime::currentSecsSinceEpoch());
        QVERIFY(reported.value("user_face").toString().contains(QStringLiteral("10001")));

        // The stand-in held the main client's lock: without it the message client ends.
        fakeMain.terminate();
        QVERIFY(fakeMain.waitForFinished(kEndMs));
        QVERIFY(EndedWithZero(*support));
        service.terminate();
        QVERIFY(service.waitForFinished(kEndMs));
    }

    // A main client killed outright: the channel drops, the watchdog finds
    // the lock given back, and the program ends at its next liveness tick for
    // that reason, by its log, with code 0 and every worker ended within the
    // exit's wait. (That a worker's pause never holds the exit back is shown
    // with pauses longer than any wait in tst_vynsupport.)
    void endsBecauseTheMainClientWasKilled()
    {
        QTemporaryDir folder;
        QProcess service;
        QProcess fakeMain;
        const auto endService = qScopeGuard([&] {
            service.terminate();
            service.waitForFinished(kEndMs);
        });
        std::unique_ptr<QProcess> support = StartSignedInDemo(
            folder.filePath(QStringLiteral("session")), service, fakeMain, LOG_INFO);
        QVERIFY(support);
        const auto end = qScopeGuard([&] {
            if (support->state() != QProcess::NotRunning) {
                support->kill();
                support->waitForFinished(kEndMs);
            }
        });
        // Signed in and connected to the message server: every worker runs.
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT(Reported(fakeMain, &printed).contains("expire_time"), kEndMs);

        fakeMain.kill();
        QVERIFY(fakeMain.waitForFinished(kEndMs));
        QVERIFY(EndedWithZero(*support));
        const QByteArray logged = support->readAllStandardError();
        QVERIFY2(logged.contains("Vyn is not runing!"), logged.constData());
        QVERIFY2(logged.contains("Vyn is not exist, exit app"), logged.constData());
        QVERIFY2(!logged.contains("user is logout!"), logged.constData());
        QVERIFY2(!logged.contains("a worker did not end in time"), logged.constData());
    }
};

VYN_TEST_MAIN(TestSupportProgram)
#include "tst_supportprogram.moc"
