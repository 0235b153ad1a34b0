// Every program, ended each way it can be, leaves none of its files in the
// user's runtime folder: the lock file that tells others it runs and the
// socket its channel listens on.
#include "client/shell/QtLocalPeer.h"
#include "common/CompanionPrograms.h"
#include "common/LockFiles.h"
#include "testing/fakemain/FakeMain.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/CompanionProcess.h"
#include "testing/support/TerminalSignalsProcess.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

Q_DECLARE_METATYPE(CompanionProgram)

namespace {
constexpr int kWaitMs = 30000;

enum class Way {
    ExitRecord, // the main client's exit record or message; a viewer's × closes the same way
    Terminate,  // SIGTERM, as a session's end sends it
    MainGone,   // the main client's lock given back
    LaterExit,  // a later start with "--exit"
};

QString Name(CompanionProgram program)
{
    return QLatin1String(CompanionInfoOf(program).name);
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                  | QDir::NoDotAndDotDot);
}

bool EndsWithZero(QProcess *process)
{
    return QTest::qWaitFor([process] { return CompanionProcess::EndedWithZero(process); }, kWaitMs);
}
} // namespace

Q_DECLARE_METATYPE(Way)

class TestProgramEnds : public QObject
{
    Q_OBJECT

    // A fresh runtime folder per row, for this process and the programs it starts.
    QTemporaryDir *m_runtime = nullptr;
    QByteArray m_ownRuntime;

    QProcess *StartMainClient(const QStringList &args)
    {
        return StartMainClient(new QProcess(this), args);
    }

    QProcess *StartMainClient(QProcess *process, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_runtime->path());
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/Vyn"), args);
        return process;
    }

    static QString MainSocket()
    {
        return QtLocalPeer(nullptr, QStringLiteral("Vynstanalone client")).SocketName();
    }

    // The main client before anyone signed in, listening; ended by a later
    // start's "--exit".
    void SignalMainClient(int signal, bool ignored)
    {
        auto *vyn = new TerminalSignalsProcess(ignored, this);
        StartMainClient(vyn, {QStringLiteral("--l=3")});
        const auto end = qScopeGuard([vyn] {
            vyn->kill();
            vyn->waitForFinished(kWaitMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(MainSocket()), kWaitMs);
        ::kill(static_cast<pid_t>(vyn->processId()), signal);
        if (ignored) {
            QVERIFY(TerminalSignalsProcess::Ignores(vyn->processId(), signal));
            QCOMPARE(vyn->state(), QProcess::Running);
            // It still takes a later start's command line.
            QVERIFY(EndsWithZero(StartMainClient({QStringLiteral("--exit")})));
        }
        QVERIFY(EndsWithZero(vyn));
        QCOMPARE(Entries(m_runtime->path()), QStringList());
    }

    // A viewer or the message client connected to its main client; ended by
    // the exit record.
    void SignalCompanion(CompanionProgram program, int signal, bool ignored)
    {
        MainLockHolder mainLock;
        QVERIFY(mainLock.Hold());
        const QStringList before = Entries(m_runtime->path());
        auto *companion = new TerminalSignalsProcess(ignored, this);
        CompanionProcess::Start(companion, Name(program));
        const auto end = qScopeGuard([companion] {
            companion->kill();
            companion->waitForFinished(kWaitMs);
        });
        FakeMain main(program);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        ::kill(static_cast<pid_t>(companion->processId()), signal);
        if (ignored) {
            QVERIFY(TerminalSignalsProcess::Ignores(companion->processId(), signal));
            QCOMPARE(companion->state(), QProcess::Running);
            QVERIFY(main.IsConnected());
            main.SendExit(QStringLiteral("10001"));
        }
        QVERIFY(EndsWithZero(companion));
        QCOMPARE(Entries(m_runtime->path()), before);
    }

private slots:
    void init()
    {
        m_runtime = new QTemporaryDir;
        QVERIFY(m_runtime->isValid());
        QFile::setPermissions(m_runtime->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_ownRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }

    void cleanup()
    {
        qputenv("XDG_RUNTIME_DIR", m_ownRuntime);
        delete m_runtime;
        m_runtime = nullptr;
    }

    void companionLeavesNoFiles_data()
    {
        QTest::addColumn<CompanionProgram>("program");
        QTest::addColumn<Way>("way");
        for (const CompanionProgram program : {CompanionProgram::Player,
                                               CompanionProgram::Music,
                                               CompanionProgram::Photo,
                                               CompanionProgram::DocViewer,
                                               CompanionProgram::Support}) {
            const QString name = Name(program);
            QTest::newRow(qPrintable(name + ": exit record")) << program << Way::ExitRecord;
            QTest::newRow(qPrintable(name + ": SIGTERM")) << program << Way::Terminate;
            QTest::newRow(qPrintable(name + ": main client gone")) << program << Way::MainGone;
        }
    }

    void companionLeavesNoFiles()
    {
        QFETCH(CompanionProgram, program);
        QFETCH(Way, way);
        MainLockHolder mainLock;
        QVERIFY(mainLock.Hold());
        const QStringList before = Entries(m_runtime->path());
        QProcess *companion = CompanionProcess::Start(Name(program), this);
        const auto end = qScopeGuard([companion] {
            companion->kill();
            companion->waitForFinished(kWaitMs);
        });
        // Connected: it holds its lock and listens, and a SIGTERM is handled.
        FakeMain main(program);
        main.Connect();
        QTRY_VERIFY_WITH_TIMEOUT(main.IsConnected(), kWaitMs);
        QVERIFY(Entries(m_runtime->path()).size() > before.size());

        QStringList left = before;
        switch (way) {
        case Way::ExitRecord:
            main.SendExit(QStringLiteral("10001"));
            break;
        case Way::Terminate:
            companion->terminate();
            break;
        default:
            // Its process ends: the lock is free and the channel closed.
            mainLock.Release();
            main.Disconnect();
            left.clear();
            break;
        }
        QVERIFY(EndsWithZero(companion));
        QCOMPARE(Entries(m_runtime->path()), left);
    }

    // The main client before anyone signed in; the signed-in exit is walked on
    // a real display (tst_vynsignin).
    void mainClientLeavesNoFiles_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("later start with --exit") << Way::LaterExit;
        QTest::newRow("SIGTERM") << Way::Terminate;
    }

    void mainClientLeavesNoFiles()
    {
        QFETCH(Way, way);
        QProcess *vyn = StartMainClient({QStringLiteral("--l=3")});
        const auto end = qScopeGuard([vyn] {
            vyn->kill();
            vyn->waitForFinished(kWaitMs);
        });
        // The socket is made after the lock is taken and SIGTERM handled.
        const QString socket
            = QtLocalPeer(nullptr, QStringLiteral("Vynstanalone client")).SocketName();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kWaitMs);
        QVERIFY(QFile::exists(MainLockHolder::MainLockPath()));

        if (way == Way::Terminate) {
            vyn->terminate();
        } else {
            QProcess *later = StartMainClient({QStringLiteral("--exit")});
            QVERIFY(EndsWithZero(later));
        }
        QVERIFY(EndsWithZero(vyn));
        QCOMPARE(Entries(m_runtime->path()), QStringList());
    }

    // Ctrl+C and a closed terminal take each program's own way out; a start
    // in the background or under nohup keeps ignoring them.
    void terminalSignals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignored");
        for (const char *program :
             {"Vyn", "VynPlayer", "VynMusic", "VynPhoto", "VynDocViewer", "VynSupport"}) {
            for (const auto &[signal, name] :
                 {std::pair(SIGINT, "SIGINT"), std::pair(SIGHUP, "SIGHUP")}) {
                QTest::addRow("%s: %s", program, name)
                    << QString::fromLatin1(program) << signal << false;
                QTest::addRow("%s: %s ignored at start", program, name)
                    << QString::fromLatin1(program) << signal << true;
            }
        }
    }

    void terminalSignals()
    {
        QFETCH(QString, program);
        QFETCH(int, signal);
        QFETCH(bool, ignored);
        if (program == QLatin1String("Vyn")) {
            SignalMainClient(signal, ignored);
            return;
        }
        for (const CompanionProgram companion : {CompanionProgram::Player,
                                                 CompanionProgram::Music,
                                                 CompanionProgram::Photo,
                                                 CompanionProgram::DocViewer,
                                                 CompanionProgram::Support}) {
            if (Name(companion) == program)
                SignalCompanion(companion, signal, ignored);
        }
    }
};

VYN_TEST_MAIN(TestProgramEnds)
#include "tst_programends.moc"
