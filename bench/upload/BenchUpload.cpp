// Times the engine's upload of a 1 GiB sparse file to the fake object store
// (the headless runner: SHA-1 and broker first, then the parts from the
// initiation to the completion's answer) beside curl sending the same file
// as one signed part to the same store; prints the ratio. Part MD5s come
// from OpenSSL on both sides.
#include "bench/support/BenchRun.h"
#include "client/core/DataCenter.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/InitiateMultipartUploadRequest.h"
#include "client/transfer/ObjectStorageResponse.h"
#include "client/transfer/ObjectStorageSigner.h"
#include "client/transfer/UploadPartRequest.h"
#include "testing/fakeservice/FakeObjectStore.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FakeDriveHelpers.h"
#include "testing/support/TestHome.h"
#include "testing/transferrunner/RunnerArgs.h"
#include "testing/transferrunner/RunnerProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr qint64 kSize = 1024LL * 1024 * 1024;
// Fifteen minutes, given to each wait separately and not to the benchmark as a whole.
constexpr int kWaitMs = 900000;
const QString kName = QStringLiteral("bench.bin");

// When the store logged its requests, seconds from the clock's start.
struct StoreTimes
{
    // Guards the three times: the log callback writes them and main reads them, each under this
    // lock. A time of -1 means that no such request was seen.
    QMutex mutex;
    double initiated = -1;
    double lastPart = -1;
    double completed = -1;
};

struct RunnerResult
{
    // Stays -1 unless the runner reported "done 1", so a failed run cannot pass for a fast one.
    double seconds = -1;
    QByteArray peakRss;
};

// Runs one upload in a separate runner process and times it on the caller's clock, the same one
// that stamps the store's requests. The seconds include the runner's start but not its exit, since
// they are taken before Finish.
RunnerResult RunEngine(FakeApi *api, const QString &source, const QElapsedTimer &clock)
{
    QTemporaryDir home;
    RunnerProcess runner;
    const double start = clock.nsecsElapsed() / 1e9;
    RunnerResult result;
    const QStringList args = RunnerArgs(*api, QDir::tempPath()).Upload(source);
    if (runner.Start(args, home.path(), kWaitMs).isEmpty())
        return result;
    const QString done = runner.WaitForLine(
        [](const QString &line) { return line.startsWith(QLatin1String("done ")); }, kWaitMs);
    if (done == QLatin1String("done 1"))
        result.seconds = clock.nsecsElapsed() / 1e9 - start;
    runner.Finish(kWaitMs);
    result.peakRss = runner.PeakRss();
    return result;
}

// curl -T of the whole file as part 1 of a fresh upload, signed as the
// engine signs its parts; seconds, -1 when it fails.
double RunCurl(FakeApi *api, const QString &source)
{
    QString id, secret, endpoint, token;
    DataCenter::GetInstance()->GetOssToken(&id, &secret, &endpoint, &token);
    const ObjectStorageCredentials credentials{
        id.toStdString(), secret.toStdString(), token.toStdString()};
    const std::string object = "bench/curl.bin";
    InitiateMultipartUploadRequest initiate(
        FakeObjectStore::kBucket, object, endpoint.toStdString());
    ObjectStorageSigner::Sign(credentials, initiate);
    ObjectStorageResponse response;
    CUtility::SendObjectStorageRequest(initiate, std::string(), &response);
    const QByteArray uploadId
        = CUtility::GetXmlValue(QByteArray::fromStdString(response.body), "UploadId");
    // An initiation that failed or was refused shows here as a missing id, so the response needs
    // no check of its own.
    if (uploadId.isEmpty())
        return -1;
    UploadPartRequest part(
        FakeObjectStore::kBucket, object, uploadId.toStdString(), 1, endpoint.toStdString());
    // Signing comes before the headers, host, path and query are read below, so that curl sends
    // the request as it was signed.
    ObjectStorageSigner::Sign(credentials, part);
    // With -f an HTTP error status makes curl exit with a failure, which Seconds turns into -1.
    // The fake service is named as a proxy with -x, so the store's host name never has to resolve.
    // -T sends the file as the body of a PUT.
    QStringList args{QStringLiteral("-s"),
                     QStringLiteral("-f"),
                     QStringLiteral("-o"),
                     QStringLiteral("/dev/null"),
                     QStringLiteral("-x"),
                     QStringLiteral("http://127.0.0.1:%1").arg(api->Service().Port()),
                     QStringLiteral("-T"),
                     source};
    for (const auto &header : part.GetHeaders()) {
        args << QStringLiteral("-H") << QString::fromStdString(header.first + ": " + header.second);
    }
    args << QStringLiteral("http://%1%2?%3")
                .arg(QString::fromStdString(part.Host()),
                     QString::fromStdString(part.Path()),
                     QString::fromStdString(part.Query()));
    return BenchRun::Seconds(QStringLiteral("curl"), args, kWaitMs);
}
} // namespace

int main(int argc, char **argv)
{
    TestHome::Isolate();
    QApplication app(argc, argv);
    // Placed under the working directory, so the folder the benchmark is started from decides
    // which disk is read; the report names it. The folder and the source in it are removed when
    // main returns.
    QTemporaryDir local(QDir::currentPath() + QStringLiteral("/bench-upload-XXXXXX"));
    const QString source = local.path() + QLatin1Char('/') + kName;
    if (!local.isValid() || !BenchRun::WriteStampedFile(source, kSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }
    // Taken before the upload, to be compared later with the file the service ends up with.
    const QString sha1 = FakeDriveHelpers::FileSha1(source);
    FakeApi api;
    if (!api.IsRunning()) {
        std::fprintf(stderr, "cannot start the fake service\n");
        return 1;
    }
    // Parts are checked and stored, not kept in the request records.
    api.Service().SetRecordBodies(false);
    QElapsedTimer clock;
    clock.start();
    StoreTimes times;
    const QString store = FakeObjectStore::Host();
    // The callback holds references to the clock, the times and the host name, so it must be taken
    // off before they go out of scope.
    api.Service().SetRequestLog([&](const QString &line) {
        if (!line.contains(store))
            return;
        QMutexLocker lock(&times.mutex);
        const double now = clock.nsecsElapsed() / 1e9;
        // Both the initiation and the completion are POSTs, so the "uploads" test has to come
        // first; a query with uploadId does not match it. The first initiation is kept, while a
        // later completion or part overwrites the earlier one, which leaves the last part's time.
        if (line.contains(QLatin1String("POST")) && line.contains(QLatin1String("uploads")))
            times.initiated = times.initiated < 0 ? now : times.initiated;
        else if (line.contains(QLatin1String("POST")))
            times.completed = now;
        else if (line.contains(QLatin1String("PUT")))
            times.lastPart = now;
    });

    const double runnerStart = clock.nsecsElapsed() / 1e9;
    const RunnerResult engine = RunEngine(&api, source, clock);
    const QList<FakeEntry> files
        = api.Service().Edit([](FakeState &state) { return state.Children(FakeApi::kUserId, 0); });
    // Success takes more than the runner's word: the user's folder 0 must hold exactly one entry,
    // and its content must have the source's SHA-1.
    const bool engineOk = engine.seconds > 0 && files.size() == 1
                          && FakeDriveHelpers::FileSha1(files.first().sourceFile) == sha1;
    double transfer = -1;
    double hashing = -1;
    double completion = -1;
    {
        QMutexLocker lock(&times.mutex);
        // With the runner started at 1.0, initiation at 3.0, last part at 9.5 and completion at
        // 10.0, the transfer is 7.0 s, the time before it 2.0 s and the completion 0.5 s; the
        // report then gives the parts 6.5 s. The time before the parts includes the runner's own
        // start.
        if (times.initiated > 0 && times.completed > times.initiated) {
            transfer = times.completed - times.initiated;
            hashing = times.initiated - runnerStart;
            completion = times.completed - times.lastPart;
        }
    }
    // Taken off before curl sends its requests to the same store. The service was declared before
    // the clock and the times and so outlives them; after this it holds no reference to either.
    api.Service().SetRequestLog({});
    const double curl = RunCurl(&api, source);

    // Decimal megabytes: 1 GiB is about 1073.7, so a transfer of 2 s prints 536.9 MB/s.
    const double mb = kSize / 1e6;
    std::printf("upload of 1 GiB to the fake object store, in %s\n",
                qPrintable(QDir::currentPath()));
    if (!engineOk || transfer <= 0) {
        std::printf("  engine: FAILED\n");
        return 1;
    }
    std::printf("  engine parts, initiation to completion answer: %.1f MB/s (%.2f s)\n",
                mb / transfer,
                transfer);
    std::printf("    of which part uploads (to the last part's answer): %.2f s, completion "
                "(last part's answer to the completion's): %.2f s\n",
                transfer - completion,
                completion);
    std::printf(
        "  engine before the parts (SHA-1, broker): %.2f s; whole run %.2f s; peak RSS %s KiB\n",
        hashing,
        engine.seconds,
        engine.peakRss.constData());
    if (curl <= 0) {
        std::printf("  curl -T: FAILED\n");
        return 1;
    }
    std::printf("  curl -T, one signed part: %.1f MB/s (%.2f s)\n", mb / curl, curl);
    // Both sides send the same bytes, so curl's seconds over the engine's give the ratio of their
    // speeds: 3 s against 2 s is 1.50, the engine being faster. A ratio below the target adds a
    // note to the line and leaves the exit code at 0.
    const double ratio = curl / transfer;
    std::printf(
        "  engine / curl: %.2f (target >= 1.0)%s\n", ratio, ratio >= 1.0 ? "" : "  BELOW TARGET");
    return 0;
}
