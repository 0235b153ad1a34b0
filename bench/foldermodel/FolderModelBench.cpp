// Pages a folder of 1,000 and one of 100,000 entries from the fake service
// into the folder cache, as the file-system thread does, and prints side by
// side: the merge of the last pages against the first, one copy of the whole
// folder (what a view takes every 50 ms) and the cache's memory per entry.
#include "client/browser/CFileSystemThread.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "common/Logger.h"
#include "testing/fakeservice/FakeListingRoutes.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {
constexpr qint64 kUserId = 10001;
constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
// Pages timed at each end of a folder; their median counts.
constexpr int kSample = 10;
constexpr int kCopies = 5;

// A default-constructed value has ok false, so "return {}" in Measure reports a failure.
struct Figures
{
    bool ok = false;
    double firstMergeMs = 0;
    double lastMergeMs = 0;
    double copyMs = 0;
    double bytesPerEntry = 0;
};

// Heap bytes in use by the main thread's arena, where the cache is built.
qint64 HeapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Sorts its own copy, so the caller's order survives; Measure relies on page order when it takes
// samples from both ends. An even count gives the upper middle value: of 10 samples, the sixth
// smallest. An empty list gives 0.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

qint64 AddFolder(FakeService &service, int entries)
{
    return service.Edit([entries](FakeState &state) {
        const qint64 folder = FakeRouteHelpers::AddFolder(
            state, kUserId, 0, QStringLiteral("folder of %1").arg(entries));
        for (int i = 0; i < entries; ++i) {
            FakeEntry entry;
            entry.userId = kUserId;
            entry.parentId = folder;
            // Padding to six digits makes name order equal number order for all 100,000 entries:
            // "photo 000007.jpg" sorts before "photo 000010.jpg".
            entry.name = QStringLiteral("photo %1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            entry.content = QByteArray::number(i);
            state.AddEntry(entry);
        }
        return folder;
    });
}

// Every page merged in order; the times of the merges alone.
bool MergeAllPages(const QString &cid, int entries, QList<double> *mergeMs)
{
    DataCenter *center = DataCenter::GetInstance();
    QElapsedTimer timer;
    // The page count rounds up, so a partly filled last page is loaded too: with pages of, say,
    // 300 items, 1,000 entries take pages 0 to 3.
    for (int page = 0; page * CFileSystemThread::kPageItems < entries; ++page) {
        const FileListRequest request{cid, page, QString(), QString(), 0, 1};
        CDirNode node;
        node.SetId(cid);
        node.SetRequestPage(page);
        if (CFileSystemThread::LoadPage(request, &node) != 1)
            return false;
        // The clock starts only after the page has arrived, which keeps the request and its
        // parsing out of the merge time.
        timer.start();
        center->SetDirNode(node);
        mergeMs->append(timer.nsecsElapsed() / 1e6);
    }
    // A child count of -1 is taken here as the sign of a completely loaded folder; any other value
    // fails the measurement.
    return center->GetDirChildCount(cid) == -1;
}

// The order matters: the pages fill the cache, the copies need it filled, and the removal comes
// last because it yields the memory figure.
Figures Measure(FakeService &service, int entries)
{
    const QString cid = QString::number(AddFolder(service, entries));
    QList<double> mergeMs;
    if (!MergeAllPages(cid, entries, &mergeMs))
        return {};
    DataCenter *center = DataCenter::GetInstance();
    QList<double> copyMs;
    QElapsedTimer timer;
    for (int i = 0; i < kCopies; ++i) {
        // Each round fills a fresh node and destroys it before the next, so no copy is still alive
        // when the heap is read below.
        CDirNode copy;
        timer.start();
        center->GetDirNode(cid, &copy);
        copyMs.append(timer.nsecsElapsed() / 1e6);
        // A short copy would give a flattering time, so it voids the whole result.
        if (copy.GetChildren().size() != entries)
            return {};
    }
    // What dropping the folder frees is what it held.
    const qint64 before = HeapInUse();
    center->RemoveDirNode(cid);
    Figures figures;
    figures.ok = true;
    figures.firstMergeMs = Median(mergeMs.mid(0, kSample));
    // The last kSample merges, made when the folder was nearly full, against the first ones, made
    // when it was nearly empty. With fewer than 20 pages the two samples share some pages.
    figures.lastMergeMs = Median(mergeMs.mid(mergeMs.size() - kSample));
    figures.copyMs = Median(copyMs);
    // If the removal frees 50,000,000 bytes of 100,000 entries, this gives 500 bytes per entry.
    figures.bytesPerEntry = double(before - HeapInUse()) / entries;
    return figures;
}

// Creates the account and its session, starts the service, then points the client at it. False
// means that the service did not start, and the client's settings are then untouched.
bool SignIn(FakeService &service)
{
    const FakeSession session = service.Edit([](FakeState &state) {
        state.AddAccount(kUserId, QStringLiteral("bench"), QStringLiteral("bench"));
        return state.SignIn(kUserId);
    });
    if (!service.Start())
        return false;
    // Requests that follow Qt's application proxy reach the fake service whatever host they name.
    // The port is read after Start has succeeded.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), service.Port()));
    // Over HTTPS the client would ask the proxy for a tunnel instead of sending it a request it
    // can read.
    SettingManager::GetInstance()->SetUseHttps(false);
    SettingManager::GetInstance()->SetEncodeRequests(false);
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(kUserId),
        0);
    return true;
}

void Row(const char *title, double small, double large, int decimals)
{
    std::printf("%-36s %12.*f %12.*f\n", title, decimals, small, decimals, large);
}

// Only prints the target beside the figures; a missed target does not change the exit code.
void Ratio(const char *title, double small, double large, const char *target)
{
    std::printf("%-36s %12.2f %12.2f   target %s\n", title, small, large, target);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A log line per page would drown the table.
    LoggerConfig quiet;
    quiet.folder = [] {
        return QString();
    };
    quiet.level = [] {
        return 0;
    };
    Logger::GetInstance()->Configure(quiet);
    Logger::GetInstance()->Init();
    FakeService service;
    // The routes go in before SignIn, which starts the service.
    AddListingRoutes(service);
    if (!SignIn(service)) {
        std::fprintf(stderr, "bench: the fake service does not start\n");
        return 1;
    }
    // Both sizes share one service and one cache; Measure removes its folder at the end, so the
    // small one is gone before the large one loads.
    const Figures small = Measure(service, kSmall);
    const Figures large = Measure(service, kLarge);
    // Stopping before the check ends the service on the failure path as well.
    service.Stop();
    if (!small.ok || !large.ok) {
        std::fprintf(stderr, "bench: a folder did not load\n");
        return 1;
    }
    std::printf("Folder cache: pages of %d from the fake service on 127.0.0.1, merged in order\n\n",
                CFileSystemThread::kPageItems);
    std::printf("%-36s %12s %12s\n", "entries", "1,000", "100,000");
    Row("merge of a first page, ms", small.firstMergeMs, large.firstMergeMs, 4);
    Row("merge of a last page, ms", small.lastMergeMs, large.lastMergeMs, 4);
    // Each column compares a folder with itself: a last merge of 0.30 ms against a first of 0.20
    // ms gives 1.50, just within the target.
    Ratio("  last against first",
          small.lastMergeMs / small.firstMergeMs,
          large.lastMergeMs / large.firstMergeMs,
          "<= 1.5");
    Row("copy of the whole folder, ms", small.copyMs, large.copyMs, 3);
    std::printf("%-36s %12s %12s   target <= 50 ms at 100,000\n", "", "", "");
    Row("memory per entry, bytes", small.bytesPerEntry, large.bytesPerEntry, 0);
    // Dividing the larger by the smaller catches a difference in either direction: 400 and 500
    // bytes give 1.25, as do 500 and 400. The 1.0 is just the reference column.
    Ratio("  against the other size",
          1.0,
          std::max(small.bytesPerEntry, large.bytesPerEntry)
              / std::min(small.bytesPerEntry, large.bytesPerEntry),
          "<= 1.2");
    return 0;
}
