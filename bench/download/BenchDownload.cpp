// Times the engine's download of a 1 GiB sparse file from a local nginx (the
// headless runner, from the task's start to the verified file) beside curl on
// one connection and aria2c on four, each anchor checked by SHA-1; prints the
// medians of three runs, the runner's peak RSS, its phases (transfer, merge,
// check), the tail after the transfer beside the limit it is held to (the
// transfer and openssl's SHA-1 of the engine's own file), and the time its
// busy-disk pauses took.
#include "bench/support/BenchRun.h"
#include "testing/fakeservice/DriveRoutes.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/NginxServer.h"
#include "testing/support/TestHome.h"
#include "testing/transferrunner/RunnerArgs.h"
#include "testing/transferrunner/RunnerProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr qint64 kSize = 1024LL * 1024 * 1024;
constexpr int kWaitMs = 900000;
constexpr int kRuns = 3;
const QString kName = QStringLiteral("bench.bin");

double Time(const QString &program, const QStringList &args)
{
    return BenchRun::Seconds(program, args, kWaitMs);
}

QString OpensslSha1(const QString &path)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("sha1"), QStringLiteral("-r"), path});
    openssl.waitForFinished(kWaitMs);
    return QString::fromLatin1(openssl.readAllStandardOutput()).section(' ', 0, 0).toUpper();
}

// The number after key in a runner's progress line.
int Percent(const QByteArray &line, const QByteArray &key)
{
    const int at = line.indexOf(key);
    return at < 0 ? -1 : line.mid(at + key.size()).split(' ').value(0).toInt();
}

struct RunnerResult
{
    double seconds = -1; // task start to the verified file
    double startup = 0;  // the runner's process start and store load, inside transfer
    double transfer = 0; // to the last block file's final name
    double merge = 0;
    double check = 0;       // from the merge's last chunk to the verified file
    double openssl = 0;     // openssl sha1 of the engine's own merged file
    double mergePauses = 0; // busy-disk pauses inside the merge and the check
    double checkPauses = 0;
    QByteArray peakRss;
    bool ok = false;
};

RunnerResult RunEngine(FakeApi *api, qint64 id, const QString &sha1, const QString &dest)
{
    QTemporaryDir home;
    RunnerProcess runner;
    QElapsedTimer timer;
    timer.start();
    const QStringList args = RunnerArgs(*api, dest).File(id, kSize, sha1, kName);
    RunnerResult result;
    if (runner.Start(args, home.path(), kWaitMs).isEmpty())
        return result;
    result.startup = timer.nsecsElapsed() / 1e9;
    double firstMerge = -1;
    double lastMerge = -1;
    double finished = -1;
    double end = -1;
    const QString done = runner.WaitForLine(
        [&](const QString &text) {
            const QByteArray line = text.toLatin1();
            const double now = timer.nsecsElapsed() / 1e9;
            // The hash reads behind the merge: the merge's chunks end where
            // the check goes on alone.
            const bool merging = line.startsWith("progress ") && Percent(line, "merge=") > 0
                                 && Percent(line, "merge=") < 100;
            if (line.startsWith("renamed "))
                result.transfer = now;
            else if (merging)
                firstMerge = firstMerge < 0 ? now : firstMerge;
            else if (line.startsWith("progress ") && Percent(line, "merge=") == 100
                     && lastMerge < 0)
                lastMerge = now, firstMerge = firstMerge < 0 ? now : firstMerge;
            else if (line.startsWith("pause "))
                (lastMerge < 0 ? result.mergePauses : result.checkPauses)
                    += line.mid(6).toInt() / 1e3;
            else if (line.startsWith("finished ") && finished < 0)
                finished = now;
            else if (line.startsWith("done "))
                end = now;
            return end >= 0;
        },
        kWaitMs);
    runner.Finish(kWaitMs);
    result.peakRss = runner.PeakRss();
    result.ok = done == QLatin1String("done 1") && finished > 0;
    result.seconds = result.ok ? finished : -1;
    result.merge = firstMerge < 0 || lastMerge < 0 ? 0 : lastMerge - firstMerge;
    result.check = lastMerge < 0 ? 0 : finished - lastMerge;
    return result;
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void Ratio(const char *what, double mine, double theirs, double target)
{
    const double ratio = theirs / mine;
    std::printf("  %-30s %.2f (target >= %.1f)%s\n",
                what,
                ratio,
                target,
                ratio >= target ? "" : "  BELOW TARGET");
}
} // namespace

int main(int argc, char **argv)
{
    TestHome::Isolate();
    QApplication app(argc, argv);
    QTemporaryDir served(QDir::currentPath() + QStringLiteral("/bench-download-XXXXXX"));
    const QString source = served.path() + QLatin1Char('/') + kName;
    if (!served.isValid() || !BenchRun::WriteStampedFile(source, kSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }
    const QString sha1 = FakeDriveHelpers::FileSha1(source);
    NginxServer nginx(served.path());
    FakeApi api;
    if (!nginx.Start() || !api.IsRunning()) {
        std::fprintf(stderr, "cannot start nginx or the fake service\n");
        return 1;
    }
    DriveRoutes::Register(&api.Service());
    const QString url = nginx.Url(kName);
    const qint64 id = api.AddDiskFile(
        kName, source, 0, {{"sha1", sha1}, {"download_url", url + QStringLiteral("?c=2")}});

    QList<RunnerResult> engines;
    QList<double> curls;
    QList<double> curlChecks;
    QList<double> arias;
    bool engineOk = true;
    bool curlOk = true;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir engineDest(QDir::currentPath() + QStringLiteral("/bench-engine-XXXXXX"));
        RunnerResult engine = RunEngine(&api, id, sha1, engineDest.path());
        const QString engineFile = engineDest.path() + '/' + kName;
        // What reading the engine's file once takes, as it lies: the check's floor.
        engine.openssl = Time(QStringLiteral("openssl"), {QStringLiteral("sha1"), engineFile});
        engineOk = engineOk && engine.ok && engine.openssl > 0
                   && FakeDriveHelpers::FileSha1(engineFile) == sha1;
        engines << engine;
        QFile::remove(engineFile);

        QTemporaryDir curlDest(QDir::currentPath() + QStringLiteral("/bench-curl-XXXXXX"));
        const QString curlFile = curlDest.path() + QLatin1Char('/') + kName;
        curls << Time(QStringLiteral("curl"),
                      {QStringLiteral("-s"), QStringLiteral("-o"), curlFile, url});
        curlChecks << Time(QStringLiteral("openssl"), {QStringLiteral("sha1"), curlFile});
        curlOk = curlOk && curls.last() > 0 && OpensslSha1(curlFile) == sha1;
        QFile::remove(curlFile);

        QTemporaryDir ariaDest(QDir::currentPath() + QStringLiteral("/bench-aria-XXXXXX"));
        arias << Time(QStringLiteral("aria2c"),
                      {QStringLiteral("-x4"),
                       QStringLiteral("-s4"),
                       QStringLiteral("-q"),
                       QStringLiteral("--file-allocation=none"),
                       QStringLiteral("--checksum=sha-1=") + sha1.toLower(),
                       QStringLiteral("-d"),
                       ariaDest.path(),
                       QStringLiteral("-o"),
                       kName,
                       url});
    }
    // The engine's run of median time gives the phases beside it.
    std::sort(engines.begin(), engines.end(), [](const RunnerResult &a, const RunnerResult &b) {
        return a.seconds < b.seconds;
    });
    const RunnerResult engine = engines.at(engines.size() / 2);
    const double pauses = engine.mergePauses + engine.checkPauses;
    qint64 peakRss = 0;
    for (const RunnerResult &run : qAsConst(engines))
        peakRss = qMax(peakRss, run.peakRss.toLongLong());
    QList<double> curlTotals;
    for (int run = 0; run < curls.size(); ++run)
        curlTotals << curls.at(run) + curlChecks.at(run);
    const double curlTotal = Median(curlTotals);
    const double aria = Median(arias);

    const double mb = kSize / 1e6;
    std::printf("download of 1 GiB from a local nginx, in %s; median of %d runs\n",
                qPrintable(QDir::currentPath()),
                kRuns);
    std::printf("  engine (runner)               %8.0f MB/s  %s\n",
                mb / engine.seconds,
                engineOk ? "SHA-1 ok" : "FAILED");
    std::printf("    phases: transfer %.2f s (of it start-up %.2f s), merge %.2f s, check %.2f s; "
                "total %.2f s\n",
                engine.transfer,
                engine.startup,
                engine.merge,
                engine.check,
                engine.seconds);
    std::printf("    busy-disk pauses: %.2f s in the merge, %.2f s in the check\n",
                engine.mergePauses,
                engine.checkPauses);
    // After the transfer only the check's read is owed: the engine is held
    // to the transfer plus openssl's read of the same file.
    const double limit = engine.transfer + engine.openssl;
    std::printf("    tail after the transfer %.2f s; limit %.2f s (transfer %.2f s + openssl sha1 "
                "of the engine's file %.2f s); total / limit %.2f (target <= 1.15)%s\n",
                engine.seconds - engine.transfer,
                limit,
                engine.transfer,
                engine.openssl,
                engine.seconds / limit,
                engine.seconds <= 1.15 * limit ? "" : "  ABOVE TARGET");
    std::printf("    runs: ");
    for (const RunnerResult &run : qAsConst(engines))
        std::printf("%.2f s ", run.seconds);
    std::printf("\n");
    // Each anchor's time holds its own check, as the engine's holds its own.
    std::printf("  curl + openssl sha1           %8.0f MB/s  %s (transfer %.2f s, check %.2f s)\n",
                mb / curlTotal,
                curlOk ? "SHA-1 ok" : "FAILED",
                Median(curls),
                Median(curlChecks));
    std::printf("  aria2c -x4 -s4 --checksum     %8.0f MB/s  %s\n",
                mb / aria,
                aria > 0 ? "SHA-1 ok" : "FAILED");
    Ratio("engine / aria2c", engine.seconds, aria, 1.0);
    Ratio("engine / curl", engine.seconds, curlTotal, 1.2);
    if (pauses > 0)
        Ratio("engine without pauses / curl", engine.seconds - pauses, curlTotal, 1.2);
    const bool rssOk = peakRss > 0 && peakRss < 150 * 1024;
    std::printf("  peak RSS %lld KiB, under 150 MB: %s\n",
                static_cast<long long>(peakRss),
                rssOk ? "yes" : "NO");
    return engineOk && curlOk && aria > 0 ? 0 : 1;
}
