// The transfer store beside the sqlite3 shell on the same machine: 50,000
// element writes of one transaction each, and the load of the store they
// make, against the shell running the same inserts and selecting every table.
// The load runs in a fresh process, as it does at the program's start, and is
// timed inside it: the shell's selects are timed by the shell's own timer, so
// that neither side counts its process's start and exit.
#include "client/core/CTransferData.h"
#include "client/core/TransferTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kElements = 50000;
// A load takes a tenth of a second, where one run's page cache and scheduling
// swing it by half: each side is loaded this often, in turns, and its median taken.
constexpr int kLoads = 7;
const char kPragmas[] = "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\n";

TransferElementInfo Element(int i)
{
    TransferElementInfo element;
    element.type = 1;
    element.pick = QStringLiteral("pick%1").arg(i, 6, 10, QLatin1Char('0'));
    element.fileid = QStringLiteral("file%1").arg(i);
    element.name = QStringLiteral("name %1.txt").arg(i);
    element.localname = element.name;
    element.path = QStringLiteral("/home/user/Downloads/");
    element.filesize = 1000 + i;
    return element;
}

// The row the store's insert writes, as literal SQL for the shell.
QString InsertText(const TransferElementInfo &e)
{
    return QStringLiteral("INSERT INTO element(taskid, type, fileid, parentid, name, localname, "
                          "filesize, path,pick, sha1, targetid, prehash, modifytime, status, "
                          "error, errorcode, hashprogress, message, bucket, objectid, uploadid, "
                          "elementtype)VALUES('t1', %1, '%2', '', '%3', '%4', %5, '%6', '%7', '', "
                          "'', '', 0, 0, 0, 0, 0, '', '', '', '', 3);\n")
        .arg(e.type)
        .arg(e.fileid, e.name, e.localname)
        .arg(e.filesize)
        .arg(e.path, e.pick);
}

struct ShellRun
{
    // From the shell's start to its exit.
    double wholeSeconds = 0;
    // The sum of what the shell's timer gave its statements, where it was on.
    double statementSeconds = 0;
};

ShellRun RunShell(const QString &database, const QByteArray &script)
{
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {database});
    shell.write(script);
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    ShellRun run;
    run.wholeSeconds = timer.nsecsElapsed() / 1e9;
    if (shell.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", shell.readAllStandardError().constData());
    const QByteArray output = shell.readAllStandardOutput();
    const QByteArray mark = "Run Time: real ";
    for (int at = output.indexOf(mark); at >= 0; at = output.indexOf(mark, at + 1)) {
        const int begin = at + mark.size();
        run.statementSeconds += output.mid(begin, output.indexOf(' ', begin) - begin).toDouble();
    }
    return run;
}

// The child's side: loads the store and prints the seconds it took.
int LoadOnly(const QString &path)
{
    CTransferData store;
    store.Init(0, path);
    QElapsedTimer timer;
    timer.start();
    store.Load();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int found = store.GetPendingElementCount(QStringLiteral("t1"));
    if (found != kElements)
        std::fprintf(stderr, "the load found %d elements\n", found);
    std::printf("%f\n", seconds);
    return found == kElements ? 0 : 1;
}

double RunLoad(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void Report(const char *what, double storeSeconds, double shellSeconds)
{
    std::printf("%-34s store %8.3f s   sqlite3 %8.3f s   ratio %.2f\n",
                what,
                storeSeconds,
                shellSeconds,
                shellSeconds / storeSeconds);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The log of a store operation is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (argc == 3 && QByteArray(argv[1]) == "--load")
        return LoadOnly(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("download.db"));
    const QString shellPath = dir.filePath(QStringLiteral("shell.db"));

    double writeSeconds = 0;
    {
        CTransferData store;
        store.Init(0, storePath);
        store.Load();
        TransferFileInfo task;
        task.taskid = QStringLiteral("t1");
        store.UpdateTask(task.taskid, task);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kElements; ++i)
            store.AddPendingElement(task.taskid, Element(i));
        writeSeconds = timer.nsecsElapsed() / 1e9;
    }

    QByteArray schema = kPragmas;
    for (const QString &statement : TransferTables::CreateStatements())
        schema += statement.toUtf8() + ";\n";
    schema += "create index element_pick on element(pick, taskid);\n";
    RunShell(shellPath, schema);
    QByteArray inserts = kPragmas;
    for (int i = 0; i < kElements; ++i)
        inserts += "BEGIN;\n" + InsertText(Element(i)).toUtf8() + "COMMIT;\n";
    // The shell's start is a few milliseconds of seconds here, and a timer
    // line for each of 150,000 statements would slow it more.
    const double shellWriteSeconds = RunShell(shellPath, inserts).wholeSeconds;

    std::vector<double> loads, shellLoads, shellWholeLoads;
    for (int i = 0; i < kLoads; ++i) {
        loads.push_back(RunLoad(storePath));
        const ShellRun run = RunShell(storePath,
                                      ".timer on\n"
                                      "select * from segment order by blockid, segno;\n"
                                      "select * from block order by blockid;\n"
                                      "select * from file;\nselect * from element;\n"
                                      "select * from target;\nselect * from md5;\n");
        shellLoads.push_back(run.statementSeconds);
        shellWholeLoads.push_back(run.wholeSeconds);
    }
    const double loadSeconds = Median(loads);

    std::printf("elements: %d, one transaction per write\n", kElements);
    Report("element writes", writeSeconds, shellWriteSeconds);
    std::printf("load: the median of %d in turns on each side\n", kLoads);
    Report("load of the store", loadSeconds, Median(shellLoads));
    const double shellWhole = Median(shellWholeLoads);
    std::printf("(the shell's load with its start and exit: %.3f s, ratio %.2f)\n",
                shellWhole,
                shellWhole / loadSeconds);
    return 0;
}
