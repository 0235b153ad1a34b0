// Requests per second of small GET exchanges and MB/s of a 100 MB reply, for
// CRequestHttps and for curl against the same fake service in the same run.
#include "client/api/CRequestHttps.h"
#include "client/core/SettingManager.h"
#include "testing/fakeservice/FakeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {
constexpr int kSmallRequests = 2000;
constexpr qint64 kBigBytes = 100LL * 1024 * 1024;
// The host is not looked up by the client or curl: both hand the whole URL to the proxy, which is
// the fake service.
const QString kSmallUrl = QStringLiteral("http://webapi.vyn.example/bench/small");
const QString kBigUrl = QStringLiteral("http://webapi.vyn.example/bench/big");

// Each exchange uses a fresh CRequestHttps, so its setup is part of the figure. One failed request
// makes the whole result 0. 2000 requests in 500 ms give 4000 per second.
double ClientSmall()
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kSmallRequests; ++i) {
        QByteArray out;
        HttpRequestInfo info{kSmallUrl, 0, {}, {}, &out, false, true, false, true};
        CRequestHttps http;
        if (http.Request(info) != 0)
            return 0;
    }
    return kSmallRequests * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

double ClientBig()
{
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    HttpRequestInfo info{kBigUrl, 0, {}, {}, &out, false, true, false, false, kBigBytes};
    CRequestHttps http;
    // The size is checked too, so that a reply cut short is not timed as a whole one.
    if (http.Request(info) != 0 || out.size() != kBigBytes)
        return 0;
    // 1048576 makes this MiB per second: 100 MiB in 250 ms give 400. The qMax keeps a time under 1
    // ms from dividing by zero.
    return kBigBytes / 1048576.0 * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

// curl reuses one connection for repeated URLs on one command line, as Qt does.
double CurlSmall(quint16 port)
{
    QStringList args{"-s", "-x", QStringLiteral("http://127.0.0.1:%1").arg(port)};
    // curl pairs each -o with one URL, so it is repeated; a URL without one would send its body to
    // standard output.
    for (int i = 0; i < kSmallRequests; ++i)
        args << "-o"
             << "/dev/null" << kSmallUrl;
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), args);
    // The time includes the start of the curl process, spread here over 2000 requests. A curl that
    // does not start, fails or takes over five minutes gives 0.
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        return 0;
    return kSmallRequests * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

double CurlBig(quint16 port)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(
        QStringLiteral("curl"),
        {"-s", "-o", "/dev/null", "-x", QStringLiteral("http://127.0.0.1:%1").arg(port), kBigUrl});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        return 0;
    return kBigBytes / 1048576.0 * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

// The ratio is one of speeds, so above 1 means the client is faster. A side that failed shows as
// 0.0, and a failed curl also makes the ratio 0.00 instead of dividing by zero.
void Print(const char *what, const char *unit, double ours, double curl)
{
    std::printf("%-22s Vyn %10.1f %s   curl %10.1f %s   ratio %.2f\n",
                what,
                ours,
                unit,
                curl,
                unit,
                curl > 0 ? ours / curl : 0.0);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is needed for the comparison\n");
        return 1;
    }
    // The route below captures this by reference, so it is declared before the service and
    // outlives it.
    const QByteArray big(kBigBytes, 'x');
    FakeService service;
    service.AddRoute(
        "GET",
        "webapi",
        "/bench/small",
        [](const FakeRequest &, FakeReply &reply) { reply.body = R"({"state":true})"; },
        FakeService::Access::Open);
    service.AddRoute(
        "GET",
        "webapi",
        "/bench/big",
        [&big](const FakeRequest &, FakeReply &reply) {
            reply.contentType = "application/octet-stream";
            reply.body = big;
        },
        FakeService::Access::Open);
    if (!service.Start())
        return 1;
    // Set after Start, when the port is known, and before the first request. It sends Qt's
    // connections to the service as -x does for curl.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.Port()));
    SettingManager::GetInstance()->SetUseHttps(false);

    std::printf("small GET exchanges: %d, large reply: %lld MB, fake service on 127.0.0.1:%u\n",
                kSmallRequests,
                kBigBytes / 1048576,
                service.Port());
    // C++ leaves open which of the two arguments is worked out first, but they do not overlap, so
    // neither side loads the service during the other's run.
    Print("small GET", "req/s", ClientSmall(), CurlSmall(service.Port()));
    Print("100 MB reply", "MB/s", ClientBig(), CurlBig(service.Port()));
    service.Stop();
    return 0;
}
