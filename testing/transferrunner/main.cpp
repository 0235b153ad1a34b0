/*
 * Turns the command line into one TransferRunner::Options and runs a single TransferRunner under
 * the Qt event loop. The application names are set first, then the options are parsed, copied
 * field by field and handed to the runner, whose Finished handler is connected before Start is
 * called. A run that got going ends inside that handler, which flushes the log and stdout and
 * leaves the process at once, so app.exec() does not return on that path. A failed Start ends main
 * with code 2 instead.
 */
#include "TransferRunner.h"
#include "common/Logger.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The runner ends as the client's exit does: a worker still inside a step (a
// held merge whose hasher is done but not yet joined) stays until the process
// ends. The thread checks would call that thread a leak; races stay reported.
extern "C" const char *__tsan_default_options()
{
    // ThreadSanitizer looks this function up by name at startup and reads the returned text as its
    // default options. That is why it has C linkage and must keep this exact name.
    return "report_thread_leaks=0";
}
#endif
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Qt derives its default settings and data folders from these two names, so they are set
    // before the runner, or anything else that may ask for such a path, is created.
    QCoreApplication::setOrganizationName(QStringLiteral("Vyn"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyn"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the transfer engine's downloads and uploads without a window. The session "
        "cookie comes in the environment variable VYN_RUNNER_COOKIE."));
    parser.addHelpOption();
    const QCommandLineOption proxy(QStringLiteral("proxy"), "Fake service port.", "port");
    const QCommandLineOption user(QStringLiteral("user"), "Signed-in user id.", "id");
    const QCommandLineOption dest(QStringLiteral("dest"), "Download folder.", "folder");
    const QCommandLineOption file(
        QStringLiteral("file"), "A file to download: id:pick:size:sha1:name.", "entry");
    const QCommandLineOption folder(
        QStringLiteral("folder"), "A folder to download: id:pick:0::name.", "entry");
    const QCommandLineOption upload(QStringLiteral("upload"),
                                    "A local file or folder to upload into the drive's root.",
                                    "path");
    const QCommandLineOption root(
        QStringLiteral("system-root"), "Where the probes read /proc and /sys.", "folder");
    const QCommandLineOption cycle(QStringLiteral("cycle-ms"), "The save thread's cycle.", "ms");
    const QCommandLineOption blockLimit(
        QStringLiteral("one-block-limit"), "Files up to this size go as one block.", "bytes");
    const QCommandLineOption retryDivisor(QStringLiteral("retry-pause-divisor"),
                                          "Pauses before a retry last that many times less.",
                                          "n");
    const QCommandLineOption partSize(
        QStringLiteral("part-size"), "The part size of uploads.", "bytes");
    const QCommandLineOption segment(
        QStringLiteral("download-segment"), "The segment size of downloads.", "bytes");
    const QCommandLineOption holdProgress(QStringLiteral("hold-progress"),
                                          "Hold the first chunk that leaves the merge, the hash "
                                          "check after the merge's rename, or both the merge and "
                                          "the hash behind it between 0 and 100 %, until a line "
                                          "arrives on stdin.",
                                          "merge|hash|merge,hash");
    const QCommandLineOption hold(QStringLiteral("hold-renamed"),
                                  "Hold each block after its file got its final name, until a "
                                  "line arrives on stdin.");
    const QCommandLineOption holdMerged(QStringLiteral("hold-merged"),
                                        "Hold each merge once its file has its final name, "
                                        "until a line arrives on stdin.");
    const QCommandLineOption holdLook(QStringLiteral("hold-look"),
                                      "Hold each removal's look at the local files as it "
                                      "starts, until a line arrives on stdin.");
    const QCommandLineOption holdFolderMade(QStringLiteral("hold-folder-made"),
                                            "Hold a download's walk right after it made each "
                                            "folder, until a line arrives on stdin.");
    const QCommandLineOption holdWalked(QStringLiteral("hold-walked"),
                                        "Hold each task once its walk listed its elements, "
                                        "until a line arrives on stdin.");
    const QCommandLineOption stay(QStringLiteral("stay"),
                                  "Do not end when idle, only on a line quit or exit.");
    const QCommandLineOption logFolder(
        QStringLiteral("log-folder"), "Where the engine's log goes.", "folder");
    parser.addOptions({stay, logFolder, holdLook, holdFolderMade, holdWalked});
    parser.addOptions({proxy,
                       user,
                       dest,
                       file,
                       folder,
                       upload,
                       root,
                       cycle,
                       blockLimit,
                       partSize,
                       retryDivisor,
                       segment,
                       hold,
                       holdMerged,
                       holdProgress});
    // process() ends the program itself on --help or an unknown option, so the lines below only
    // see known options. It does not check values: an option left out gives an empty string, which
    // the number conversions below turn into 0.
    parser.process(app);

    TransferRunner::Options options;
    options.proxyPort = quint16(parser.value(proxy).toUInt());
    options.userId = parser.value(user);
    // An unset variable gives an empty cookie here, not an error.
    options.cookie = QString::fromLocal8Bit(qgetenv("VYN_RUNNER_COOKIE"));
    options.dest = parser.value(dest);
    // The folder handed on ends in a slash, so a file name can be appended directly: "/tmp/a"
    // becomes "/tmp/a/", while "/tmp/a/" stays as it is.
    if (!options.dest.endsWith(QLatin1Char('/')))
        options.dest += QLatin1Char('/');
    // values() returns all occurrences in the order given, so --file, --folder and --upload can be
    // repeated. The options read with value() keep only their last occurrence.
    options.files = parser.values(file);
    options.folders = parser.values(folder);
    options.uploads = parser.values(upload);
    options.systemRoot = parser.value(root);
    options.cycleMs = parser.value(cycle).toInt();
    // Byte sizes are read as 64-bit numbers, so limits above 2 GiB fit. The 0 of an omitted option
    // means that no override was asked for.
    options.oneBlockLimit = parser.value(blockLimit).toLongLong();
    options.partSize = parser.value(partSize).toLongLong();
    // An omitted option replaces the struct's default of 1 with 0, so code that uses the divisor
    // has to treat 0 like 1 and never divide by it unchecked.
    options.retryPauseDivisor = parser.value(retryDivisor).toInt();
    options.holdRenamed = parser.isSet(hold);
    options.holdMerged = parser.isSet(holdMerged);
    options.downloadSegment = parser.value(segment).toLongLong();
    options.holdProgress = parser.value(holdProgress);
    options.stay = parser.isSet(stay);
    options.holdLook = parser.isSet(holdLook);
    options.holdFolderMade = parser.isSet(holdFolderMade);
    options.holdWalked = parser.isSet(holdWalked);
    options.logFolder = parser.value(logFolder);
    TransferRunner runner(options);
    // Connected before Start, so that a Finished emitted while starting would not be lost. With no
    // receiver object the connection is direct: the lambda runs inside the emit, on the emitting
    // thread.
    QObject::connect(&runner, &TransferRunner::Finished, [](int code) {
        // Worker threads are not stopped: every record is already in the store.
        Logger::GetInstance()->Flush();
        // _exit does not write out stdio buffers. Without this flush the last report lines would
        // be lost whenever stdout is a pipe or a file, where it is not line buffered.
        std::fflush(stdout);
        // Unlike exit(), this runs no static destructors or atexit handlers, which could pull
        // shared objects away from worker threads that are still running.
        _exit(code);
    });
    if (!runner.Start()) {
        std::fprintf(stderr, "vyn-transferrunner: could not start\n");
        return 2;
    }
    // The runner's poll timer and stdin notifier only fire while this loop runs.
    return app.exec();
}
