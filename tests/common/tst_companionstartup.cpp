/*
 * Checks that a program counts as running only while a process holds the lock on its lock file,
 * whatever the file itself says. The lock is held by a MainLockHolder, by a QLockFile taken
 * through TakeCompanionLock, or by nobody, and IsAppRunning and IsLockHeld are asked, in two tests
 * while another thread looks or locks. The remaining tests start the main program through a copied
 * probe and compare crash report names. Several tests share the Photo lock path, so each has to
 * give that lock up before the next runs.
 */
#include "common/AppIds.h"
#include "common/CompanionStartup.h"
#include "common/LockFiles.h"
#include "platform/crashreport/CrashReport.h"
#include "testing/fakemain/MainLockHolder.h"
#include "testing/support/TestMain.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {
// A stand-in for the main client that leaves a file named by its tag.
void WriteStub(const QString &path, const QString &tag)
{
    QFile stub(path);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // The shell fills in STUB_RECORDS when the stub runs, so the folder comes from the environment
    // the test hands down: with the tag beside, the stub creates records/beside.
    stub.write(QStringLiteral("#!/bin/sh\ntouch \"$STUB_RECORDS/%1\"\n").arg(tag).toUtf8());
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
} // namespace

Q_DECLARE_METATYPE(CompanionProgram)

class TestCompanionStartup : public QObject
{
    Q_OBJECT

private slots:
    void isAppRunningFollowsTheHolder()
    {
        const QString main = QLatin1String(kMainProgramName);
        const QString id = QLatin1String(AppIds::kMain);
        QVERIFY(!IsAppRunning(main, id));
        MainLockHolder holder;
        QVERIFY(holder.Hold());
        QVERIFY(IsAppRunning(main, id));
        holder.Release();
        QVERIFY(!IsAppRunning(main, id));
    }

    void holderNamesTheChosenPid()
    {
        MainLockHolder holder;
        QVERIFY(holder.Hold(4242));
        QVERIFY(IsAppRunning(QLatin1String(kMainProgramName), QLatin1String(AppIds::kMain)));
        QLockFile lock(MainLockHolder::MainLockPath());
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(lock.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, qint64(4242));
        // The child that holds the lock has another pid, so 4242 can only have come from the
        // argument of Hold.
        QVERIFY(holder.ChildPid() != 4242);
    }

    void ownLockEndsASecondInstance()
    {
        const QString path = CompanionLockPath(CompanionProgram::Photo);
        QVERIFY(path.endsWith(QStringLiteral("/VynPhoto_") + AppIds::kPhoto + "-lockfile"));
        MainLockHolder other;
        QVERIFY(other.Hold(0, path));
        QLockFile second(path);
        QVERIFY(!TakeCompanionLock(second, CompanionProgram::Photo));
        other.Release();
        QLockFile first(path);
        QVERIFY(TakeCompanionLock(first, CompanionProgram::Photo));
        QVERIFY(first.isLocked());
        // The masked bits must all be clear: mode 0600 passes, while 0644 would leave ReadGroup
        // and ReadOther set.
        QVERIFY(!(QFile::permissions(path)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    }

    // The main client looks whether a companion runs while that companion may
    // be starting: a look must never make the starting one end as a second
    // instance. Looks run back to back while the lock is taken over and over.
    void lookingLeavesTheLockToItsTaker()
    {
        const QString path = CompanionLockPath(CompanionProgram::Photo);
        std::atomic<bool> done{false};
        std::atomic<int> looks{0};
        std::unique_ptr<QThread> looker(QThread::create([&] {
            while (!done) {
                IsLockHeld(path);
                ++looks;
            }
        }));
        looker->start();
        // A failing QVERIFY returns from the test at once, so the guard ends the thread on every
        // way out, before path, done and looks, which it uses, are destroyed.
        const auto stop = qScopeGuard([&] {
            done = true;
            looker->wait();
        });
        for (int round = 0; round < 50; ++round) {
            const int seen = looks;
            // Waits for two more finished looks: the first may have begun before seen was read,
            // the second began after it. With seen at 10, the round goes on at 12.
            QTRY_VERIFY(looks > seen + 1);
            QLockFile lock(path);
            QVERIFY2(TakeCompanionLock(lock, CompanionProgram::Photo),
                     qPrintable(QString::number(round)));
            QVERIFY(IsLockHeld(path));
        }
    }

    // As on a busy machine: other programs' locks come and go while a watch
    // looks. The system's list of locks is read in pages, between which its
    // lines move; the held lock must be seen at every look all the same.
    void heldLockIsSeenWhileOtherLocksComeAndGo()
    {
        QTemporaryDir others;
        QList<int> files;
        for (int i = 0; i < 150; ++i) {
            // O_CLOEXEC keeps the descriptors out of programs started from here: a flock belongs
            // to the open file, so an inherited copy would keep it locked after the close below.
            const int fd
                = ::open(QFile::encodeName(others.filePath(QString::number(i))).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC,
                         0600);
            QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
            files.append(fd);
        }
        std::atomic<bool> done{false};
        std::unique_ptr<QThread> churn(QThread::create([&] {
            while (!done) {
                for (int i = 0; i < files.size(); ++i) {
                    ::flock(files.at(i), LOCK_UN);
                    ::flock(files.at(i), LOCK_EX);
                }
            }
        }));
        churn->start();
        // The thread has to end before the descriptors are closed; otherwise it would call flock
        // on numbers that are closed or already reused.
        const auto stop = qScopeGuard([&] {
            done = true;
            churn->wait();
            for (const int fd : files)
                ::close(fd);
        });
        // Taken last, its line stands among theirs.
        MainLockHolder holder;
        QVERIFY(holder.Hold());
        int missed = 0;
        for (int look = 0; look < 5000; ++look)
            missed += !IsLockHeld(MainLockHolder::MainLockPath());
        QCOMPARE(missed, 0);
    }

    void staleLockFileIsNotRunning()
    {
        // As a crashed program leaves it, its pid taken again since: nobody holds it.
        const QString path = CompanionLockPath(CompanionProgram::Photo);
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The pid written is this live process's own: an answer that went by the recorded pid
        // would be yes, so only the lock can tell that nobody runs.
        stale.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nVynPhoto\n\n");
        stale.close();
        const QString name = QLatin1String(CompanionInfoOf(CompanionProgram::Photo).name);
        QVERIFY(!IsAppRunning(name, QLatin1String(AppIds::kPhoto)));
        QLockFile lock(path);
        QVERIFY(TakeCompanionLock(lock, CompanionProgram::Photo));
        QVERIFY(IsAppRunning(name, QLatin1String(AppIds::kPhoto)));
    }

    void startMainAppStartsTheOneBesideIt()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath("companion") && dir.mkpath("decoy") && dir.mkpath("records"));
        const QString probe = dir.filePath("companion/VynPhoto");
        // The probe is copied so that the folder it runs from is companion, where the stub stands
        // under the main program's name; the copy keeps the execute permission.
        QVERIFY(QFile::copy(QStringLiteral(VYN_STARTMAIN_PROBE), probe));
        WriteStub(dir.filePath("companion/Vyn"), "beside");
        // Earlier on the search path than anything else.
        WriteStub(dir.filePath("decoy/Vyn"), "decoy");

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The probe itself is started by its full path, so this order matters only to a lookup of
        // Vyn by name, which would meet the decoy first.
        env.insert("PATH", dir.filePath("decoy") + ':' + env.value("PATH"));
        env.insert("STUB_RECORDS", dir.filePath("records"));
        process.setProcessEnvironment(env);
        process.start(probe, QStringList());
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("records/beside")), 30000);
        QVERIFY(!QFile::exists(dir.filePath("records/decoy")));
    }

    void reportNames_data()
    {
        QTest::addColumn<CompanionProgram>("program");
        QTest::addColumn<qint64>("localSeconds");
        QTest::addColumn<QString>("name");
        // 1709251200 is midnight at the start of 1 March 2024, so two seconds less is 23:59:58 on
        // 29 February.
        QTest::newRow("video player, leap day") << CompanionProgram::Player << qint64(1709251198)
                                                << "DumpFile-20240229-235958-Vynplayer.dmp";
        QTest::newRow("music player, 1970")
            << CompanionProgram::Music << qint64(0) << "DumpFile-19700101-000000-music.dmp";
        QTest::newRow("photo viewer, 2000's leap day")
            << CompanionProgram::Photo << qint64(951868799) << "DumpFile-20000229-235959-photo.dmp";
        // Past 2147483647, the top of a signed 32-bit count of seconds.
        QTest::newRow("document viewer, end of 2099")
            << CompanionProgram::DocViewer << qint64(4102444799)
            << "DumpFile-20991231-235959-doc.dmp";
        QTest::newRow("message client writes none")
            << CompanionProgram::Support << qint64(0) << QString();
    }

    void reportNames()
    {
        QFETCH(CompanionProgram, program);
        QFETCH(qint64, localSeconds);
        QFETCH(QString, name);
        // A null pattern marks a program without reports; it never reaches ReportName and stands
        // for the empty name.
        const char *pattern = CompanionInfoOf(program).reportPattern;
        QCOMPARE(pattern ? QString::fromStdString(CrashReport::ReportName(pattern, localSeconds))
                         : QString(),
                 name);
    }
};

VYN_TEST_MAIN(TestCompanionStartup)
#include "tst_companionstartup.moc"
