// Opens a folder of 1,000 and one of 100,000 entries on the files page, with
// the file-system thread loading them from the fake service, and scrolls each
// to its end as pages arrive. Prints side by side the time to the first rows
// (the median of several cold opens) and the longest stall of the GUI thread
// (the longest gap between the ticks of a 5 ms timer, less 5 ms) from the
// click to the last row.
#include "client/browser/CFileSystemThread.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "common/Logger.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeRouteHelpers.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/FakeApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr qint64 kUserId = 10001;
constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kProbeMs = 5;
// Cold opens per size; the median counts.
constexpr int kRounds = 7;
// A folder that never finishes loading ends the run.
constexpr qint64 kGiveUpMs = 15 * 60 * 1000;

struct Figures
{
    bool ok = false;
    double firstRowsMs = 0;
    double stallMs = 0;
    double totalS = 0;
};

qint64 AddFolder(FakeService &service, int entries)
{
    return service.Edit([entries](FakeState &state) {
        const qint64 folder = FakeRouteHelpers::AddFolder(
            state, kUserId, 0, QStringLiteral("folder of %1").arg(entries));
        for (int i = 0; i < entries; ++i) {
            FakeEntry entry;
            entry.userId = kUserId;
            entry.parentId = folder;
            entry.name = QStringLiteral("文件 %1.txt").arg(i, 6, 10, QLatin1Char('0'));
            entry.content = QByteArray::number(i);
            state.AddEntry(entry);
        }
        return folder;
    });
}

// The longest gap between two ticks of a short timer on the GUI thread.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kProbeMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double StallMs()
    {
        m_timer.stop();
        return qMax(0.0, m_longest / 1e6 - kProbeMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Waits, handling events, until the view lists something or time runs out.
bool WaitForRows(CFileView *view, const QElapsedTimer &clock)
{
    while (view->GetEntriesForTest().isEmpty() && clock.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !view->GetEntriesForTest().isEmpty();
}

// Goes from an empty folder to the measured one with nothing cached, as a
// click on the path bar does (no service call of the page's own); the time
// to its first rows.
double OpenCold(FileSystemUI *page, const QString &start, const QString &cid)
{
    DataCenter::GetInstance()->ClearDirNodes();
    page->GetBrowser()->OnPathClicked(start);
    QElapsedTimer clock;
    clock.start();
    CFileView *view = page->GetBrowser()->GetListView();
    // The view has left the measured folder: its rows are the start's (none).
    while ((view->GetFolder().GetId() != start || !view->GetEntriesForTest().isEmpty())
           && clock.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    DataCenter::GetInstance()->ClearDirNodes();
    clock.restart();
    page->GetBrowser()->OnPathClicked(cid);
    return WaitForRows(view, clock) ? clock.nsecsElapsed() / 1e6 : -1;
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

Figures Measure(FakeService &service, int entries)
{
    // The start is an empty folder: the thread has no sub-folders to load ahead.
    const QString start = service.Edit([](FakeState &state) {
        return QString::number(
            FakeRouteHelpers::AddFolder(state, kUserId, 0, QStringLiteral("start")));
    });
    const QString cid = QString::number(AddFolder(service, entries));
    QWidget host;
    host.resize(1235, 764);
    auto *page = new FileSystemUI(&host);
    page->UpdateLayout();
    host.show();
    CFileView *view = page->GetBrowser()->GetListView();
    Figures figures;
    // The thread's idle pause puts each first page anywhere in a 200 ms window.
    QList<double> firstRows;
    for (int round = 0; round < kRounds; ++round)
        firstRows.append(OpenCold(page, start, cid));
    figures.firstRowsMs = Median(firstRows);
    StallProbe probe;
    probe.Start();
    QElapsedTimer clock;
    clock.start();
    OpenCold(page, start, cid);
    QScrollBar *bar = view->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    QElapsedTimer scrolled;
    scrolled.start();
    qint64 reported = 0;
    while (view->GetEntriesForTest().size() < entries && clock.elapsed() < kGiveUpMs) {
        if (clock.elapsed() - reported >= 10000) {
            reported = clock.elapsed();
            std::fprintf(stderr,
                         "bench: %d of %d rows after %lld s\n",
                         int(view->GetEntriesForTest().size()),
                         entries,
                         reported / 1000);
        }
        // A user dragging to the end as each page arrives.
        if (bar && scrolled.elapsed() >= 20) {
            bar->setValue(bar->maximum());
            scrolled.restart();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    figures.stallMs = probe.StallMs();
    figures.totalS = clock.elapsed() / 1e3;
    figures.ok = view->GetEntriesForTest().size() == entries && !firstRows.contains(-1);
    return figures;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    InitVynResources();
    // The whole fake cloud with its codec, the client signed in to it.
    FakeApi api;
    if (!api.IsRunning()) {
        std::fprintf(stderr, "bench: the fake service does not start\n");
        return 1;
    }
    CFileSystemThread thread;
    thread.start();
    const Figures small = Measure(api.Service(), kSmall);
    const Figures large = Measure(api.Service(), kLarge);
    thread.Quit();
    thread.wait();
    if (!small.ok || !large.ok) {
        std::fprintf(stderr, "a folder did not load to its end\n");
        return 1;
    }
    std::printf("%-36s %12s %12s\n", "", "1,000", "100,000");
    std::printf("%-36s %12.1f %12.1f\n",
                "time to the first rows (ms)",
                small.firstRowsMs,
                large.firstRowsMs);
    std::printf("%-36s %12.1f %12.1f   target <= 50 at 100,000\n",
                "longest GUI stall (ms)",
                small.stallMs,
                large.stallMs);
    std::printf("%-36s %12.1f %12.1f\n", "loaded to the end (s)", small.totalS, large.totalS);
    std::printf("%-36s %12s %12.2f   target <= 1.5\n",
                "first-rows ratio",
                "",
                small.firstRowsMs > 0 ? large.firstRowsMs / small.firstRowsMs : 0.0);
    return 0;
}
