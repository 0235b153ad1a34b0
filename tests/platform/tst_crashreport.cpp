/*
 * Checks the crash filter from outside: a helper program installs it and crashes on purpose, since
 * the signal has to kill the process it hits. RunChild starts the helper with a chosen time zone
 * and returns its wait status, and the rows then compare the signal, the report's name, its text
 * and the file modes. Only the building of report names is tested by a direct call.
 */
#include "platform/crashreport/CrashReport.h"
#include "testing/support/TestFiles.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this.
extern char **environ;

namespace {
// One text field, which becomes DumpFile, then six numbers from year to second.
constexpr const char *kMainPattern = "%s-%04d%02d%02d-%02d%02d%02d-Vyn.dmp";

// Runs the crash child with TZ set, optionally under this process as its
// tracer, and returns its wait status. -1: it could not be traced here.
int RunChild(const QStringList &args, const QByteArray &timeZone, bool traced)
{
    // These lists own the text that argv and envp point into, so they must stay alive and
    // unchanged until the child has called execve.
    QList<QByteArray> argBytes{QByteArrayLiteral(VYN_CRASH_CHILD)};
    for (const QString &arg : args)
        argBytes.append(QFile::encodeName(arg));
    // The inherited TZ is left out below, so the child finds only one and cannot pick the wrong
    // one.
    QList<QByteArray> envBytes{"TZ=" + timeZone};
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "TZ=", 3) != 0)
            envBytes.append(*entry);
    }
    std::vector<char *> argv;
    for (QByteArray &arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : envBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Everything that allocates is done before the fork, so the child makes nothing but plain
    // system calls until execve replaces it.
    const pid_t child = ::fork();
    // Exit code 99 reports that tracing was refused and 98 that the program could not be started.
    // Neither is used by the helper itself.
    if (child == 0) {
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(99);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(98);
    }
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, 0) != child)
            return -1;
        if (!WIFSTOPPED(status))
            break;
        // Pass every signal on, as a debugger that lets the program run does.
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(intptr_t(signal)));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 99 ? -1 : status;
}

QString ReadAll(const QString &path)
{
    return QString::fromUtf8(TestFiles::Read(path));
}

// Permission bits only. For a missing file the zeroed struct gives 0, which matches none of the
// expected modes.
mode_t ModeOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}
} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("localSeconds");
        QTest::addColumn<QString>("name");
        // The seconds count as local time already, so no zone is applied: 1709251198 is the leap
        // day 2024-02-29 at 23:59:58, and -1 is the last second of 1969.
        QTest::newRow("main client")
            << kMainPattern << qint64(1709251198) << "DumpFile-20240229-235958-Vyn.dmp";
        QTest::newRow("before 1970")
            << kMainPattern << qint64(-1) << "DumpFile-19691231-235959-Vyn.dmp";
        QTest::newRow("a literal percent") << "%s-%04d%02d%02d-%02d%02d%02d-100%%.dmp" << qint64(0)
                                           << "DumpFile-19700101-000000-100%.dmp";
        // A pattern must have one text field and exactly six decimal numbers. Anything else gives
        // an empty name, even when the count is right but one conversion is of another kind.
        QTest::newRow("no text field")
            << "%d-%04d%02d%02d-%02d%02d%02d.dmp" << qint64(0) << QString();
        QTest::newRow("five numbers") << "%s-%04d%02d%02d-%02d%02d.dmp" << qint64(0) << QString();
        QTest::newRow("seven numbers") << "%s-%d%d%d%d%d%d%d.dmp" << qint64(0) << QString();
        QTest::newRow("another conversion")
            << "%s-%04d%02d%02d-%02d%02d%02x.dmp" << qint64(0) << QString();
    }

    void names()
    {
        QFETCH(QString, pattern);
        QFETCH(qint64, localSeconds);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(
                     CrashReport::ReportName(pattern.toLatin1().constData(), localSeconds)),
                 name);
    }

    void crash_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("timeZone");
        QTest::addColumn<QString>("name");
        // The injected clock reads 2024-02-29 23:59:58 UTC.
        QTest::newRow("segmentation fault, UTC")
            << "segv" << SIGSEGV << QByteArray("UTC0") << "DumpFile-20240229-235958-Vyn.dmp";
        // In POSIX zone strings the sign is reversed: CST-8 is eight hours ahead of UTC, so
        // 23:59:58 becomes 07:59:58 on 1 March. EST5 is five hours behind and gives 18:59:58.
        QTest::newRow("abort, eight hours east")
            << "abort" << SIGABRT << QByteArray("CST-8") << "DumpFile-20240301-075958-Vyn.dmp";
        QTest::newRow("division by zero, five hours west")
            << "fpe" << SIGFPE << QByteArray("EST5") << "DumpFile-20240229-185958-Vyn.dmp";
        QTest::newRow("illegal instruction")
            << "ill" << SIGILL << QByteArray("UTC0") << "DumpFile-20240229-235958-Vyn.dmp";
        QTest::newRow("bus error")
            << "bus" << SIGBUS << QByteArray("UTC0") << "DumpFile-20240229-235958-Vyn.dmp";
        // Arrives as SIGSEGV with no stack left, so a report can only be written if the handler
        // runs on a stack of its own.
        QTest::newRow("stack overflow")
            << "overflow" << SIGSEGV << QByteArray("UTC0") << "DumpFile-20240229-235958-Vyn.dmp";
    }

    void crash()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(QByteArray, timeZone);
        QFETCH(QString, name);
        QTemporaryDir root;
        // Does not exist yet: the filter has to create it, with access for the owner only.
        const QString folder = root.filePath("reports");
        const int status = RunChild({how, folder, kMainPattern, "1709251198"}, timeZone, false);
        // The child must still die of its signal after writing the report, so that its parent sees
        // the true cause. A normal exit fails here.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
        const QString report = folder + '/' + name;
        QCOMPARE(ModeOf(report), mode_t(0600));
        QCOMPARE(ModeOf(folder), mode_t(0700));
        const QString text = ReadAll(report);
        QVERIFY(text.startsWith(QStringLiteral("signal %1\naddress 0x").arg(signal)));
        QVERIFY(text.contains("\nbacktrace\n"));
        // The memory map names the program itself.
        QVERIFY(text.mid(text.indexOf("\nmaps\n")).contains("vyn_crashchild"));
    }

    void anExistingReportIsReplaced()
    {
        QTemporaryDir root;
        const QString report = root.filePath("DumpFile-20240229-235958-Vyn.dmp");
        QFile old(report);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Far more filler than needed to notice a file that was overwritten but not cut: the rest
        // of it would still follow the new report.
        old.write(QByteArray(100000, 'o'));
        old.close();
        // Readable by others at first, so the final check shows that replacing a report also
        // narrows its mode.
        QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        RunChild({"segv", root.path(), kMainPattern, "1709251198"}, "UTC0", false);
        QVERIFY(ReadAll(report).startsWith("signal 11"));
        QVERIFY(!ReadAll(report).contains("ooo"));
        QCOMPARE(ModeOf(report), mode_t(0600));
    }

    void underATracerNothingIsWritten()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("reports");
        // No fixed time is passed, as no file name is expected.
        const int status = RunChild({"segv", folder, kMainPattern}, "UTC0", true);
        if (status == -1)
            QSKIP("this machine does not allow tracing a child");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGSEGV);
        // The folder is there because installing the filter creates it; only the report is held
        // back under a tracer.
        QVERIFY(QDir(folder).exists());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    void companionsWriteIntoTheirOwnFolder()
    {
        // The helper insists on three arguments, so "photo" fills the place of the pattern.
        const int status = RunChild({"segv", "--companion", "photo"}, "UTC0", false);
        QVERIFY(WIFSIGNALED(status));
        const QDir folder(TestHome::Path() + "/.local/share/Vyn/VynPhoto");
        const QStringList reports = folder.entryList(QDir::Files);
        QCOMPARE(reports.size(), 1);
        // The real clock is used here, so only the two ends of the name are known.
        QVERIFY(reports[0].startsWith("DumpFile-"));
        QVERIFY(reports[0].endsWith("-photo.dmp"));
    }
};

VYN_TEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
