// Shows a cloud folder of 1,000 and one of 100,000 entries in the folder view
// and prints side by side: the time to bind the rows after a scroll of one
// page, the view's peak memory while it scrolls (beyond its copy
// of the folder, which the copy line shows), and the time of the selection
// text with 1,000 selected. Each size runs in a child process of its own, so
// that one run's peak does not hide the other's.
#include "client/browser/CFileView.h"
#include "client/browser/CloudFolderSource.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/widgets/WidgetSetup.h"
#include "resources/VynResources.h"
#include "testing/support/WidgetFixture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
const int kSmall = 1000;
const int kLarge = 100000;
const int kSelected = 1000;
const int kScrolls = 200;
const int kRounds = 5;
// PutFolder stores the folder under this id and Measure navigates to it, so both must use the same
// one.
const QString kFolderId = QStringLiteral("4242");

// Finds the line that starts with the field name and a colon, and takes the first word after it:
// "VmRSS:   1234 kB" gives 1234. The colon keeps a longer field name from matching. Returns -1
// when the file does not open or has no such field.
qint64 StatusKib(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// CPU time of this thread: the shared machine's other work does not count.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// On Linux, writing 5 to clear_refs sets the peak (VmHWM) back to the current resident size, so a
// later reading covers only what came after this call. If the file does not open, the earlier peak
// stays.
void ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The folder as the file-system thread leaves it in the model, every page loaded.
void PutFolder(int count)
{
    CDirNode folder;
    folder.SetId(kFolderId);
    for (int i = 0; i < count; ++i) {
        CFileNode file;
        file.SetId(QString::number(100000 + i));
        file.SetName(QStringLiteral("文件 %1.txt").arg(i));
        file.SetType(1);
        file.SetSize(1024 + i);
        file.SetUpdateTime(QStringLiteral("1719000000"));
        file.SetParentId(kFolderId);
        folder.AddChild(&file);
    }
    // Page size and total both equal count, so page 0 alone is the complete folder.
    folder.SetPageSize(count);
    folder.SetTotalCount(count);
    folder.SetPage(0);
    folder.SetRequestPage(0);
    DataCenter::GetInstance()->SetDirNode(folder);
}

int Measure(int argc, char **argv, int count)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WidgetFixture::UseFixedFont();
    InitVynResources();
    DataCenter::GetInstance()->InitPixmaps();
    InstallWidgetHooks();
    PutFolder(count);

    CloudFolderSource source;
    CFileView view(nullptr, 40, 40, &source);
    view.SetViewMode(0, 40, 40);
    view.resize(800, 600);
    view.UpdateLayout();
    view.show();
    QApplication::processEvents();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);

    // Resident size is read on both sides of the navigation, and the difference is reported as
    // copy_kib. The peak is reset only afterwards, so that showing the folder does not count as
    // scrolling memory.
    const qint64 beforeKib = StatusKib("VmRSS");
    view.SetNavPosition(kFolderId, 0, false, QString(), QString(), 0);
    const qint64 shownKib = StatusKib("VmRSS");
    ResetPeak();

    QScrollBar *bar = view.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    const int page = bar->pageStep();
    // The best of several rounds: the machine's other work only ever adds time.
    double bindMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double start = ThreadMs();
        for (int i = 0; i < kScrolls; ++i) {
            // Steps by whole pages and wraps before the end: with a page of 500 and a maximum of
            // 2000 the bar goes to 500, 1000, 1500, then 500 again. The qMax keeps the divisor
            // above zero when the range is no longer than a page.
            const int value = (i * page) % qMax(bar->maximum() - page, 1);
            bar->setValue(value + page);
        }
        // The loop handles no events itself, so work left to the event loop, such as a queued
        // repaint, is not in this average per scroll.
        const double ms = (ThreadMs() - start) / kScrolls;
        bindMs = round == 0 ? ms : qMin(bindMs, ms);
    }
    {
        // Painting once into the image brings the memory that drawing takes into the peak read
        // next.
        QPainter painter(&canvas);
        view.render(&painter);
    }
    // Must be read before the selection below, whose memory would otherwise raise the peak.
    const qint64 peakKib = StatusKib("VmHWM") - shownKib;

    bar->setValue(0);
    const QList<CNode *> &entries = view.GetEntriesForTest();
    // Needs at least kSelected entries, since at() must stay in range; in the small folder this
    // selects every row. The selecting stays outside the timed part, which covers the text alone.
    view.SelectRange(entries.first()->GetId(), entries.at(kSelected - 1)->GetId());
    const double textStart = ThreadMs();
    view.UpdateSelectionText();
    const double textMs = ThreadMs() - textStart;

    // Run parses this line in the parent process: pairs are split at spaces and at "=", and the
    // keys must match those Compare passes to Row. Any other output on stdout would mix with it.
    std::printf("bind_ms=%.4f text_ms=%.3f peak_kib=%lld copy_kib=%lld selected=%d\n",
                bindMs,
                textMs,
                peakKib,
                shownKib - beforeKib,
                int(view.GetSelectedIds().size()));
    return 0;
}

// Starts the program again with "--entries" and the count, waits without a time limit, and returns
// the printed figures by key. An empty map means that the child failed.
QMap<QString, double> Run(const QString &program, int count)
{
    QProcess child;
    // The child's errors go straight to this process's stderr, while its stdout stays readable for
    // the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--entries"), QString::number(count)});
    QMap<QString, double> values;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return values;
    const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    for (const QString &pair : line.split(QLatin1Char(' '))) {
        const int at = pair.indexOf(QLatin1Char('='));
        // "bind_ms=0.0123" is stored as bind_ms with 0.0123; a word without "=" or without a key
        // before it is skipped.
        if (at > 0)
            values.insert(pair.left(at), pair.mid(at + 1).toDouble());
    }
    return values;
}

// Prints the two sizes and large divided by small: 0.020 and 0.024 give 1.20. A missing key reads
// as 0, and a dash replaces the ratio unless both figures are positive, which also avoids a
// division by zero.
void Row(const char *title,
         const char *key,
         int decimals,
         const QMap<QString, double> &small,
         const QMap<QString, double> &large)
{
    const double a = small.value(QString::fromLatin1(key));
    const double b = large.value(QString::fromLatin1(key));
    if (a > 0 && b > 0)
        std::printf("%-38s %12.*f %12.*f %8.2f\n", title, decimals, a, decimals, b, b / a);
    else
        std::printf("%-38s %12.*f %12.*f %8s\n", title, decimals, a, decimals, b, "-");
}

int Compare(const QString &program)
{
    const QMap<QString, double> small = Run(program, kSmall);
    const QMap<QString, double> large = Run(program, kLarge);
    if (small.isEmpty() || large.isEmpty()) {
        std::fprintf(stderr, "bench: a measurement failed\n");
        return 1;
    }
    std::printf("Folder view of 800 x 600 pixels, detail layout\n\n");
    std::printf("%-38s %12s %12s %8s\n", "entries", "1,000", "100,000", "ratio");
    Row("bind rows after a one-page scroll, ms", "bind_ms", 4, small, large);
    Row("peak memory scrolling, KiB", "peak_kib", 0, small, large);
    Row("selection text, 1,000 selected, ms", "text_ms", 3, small, large);
    Row("the view's copy of the folder, KiB", "copy_kib", 0, small, large);
    std::printf("\nTargets: binding and peak memory flat (ratio <= 1.2).\n");
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // The same executable plays both parts, measuring in the child and comparing in the parent.
    // The choice comes before any application object exists, because Measure creates its own
    // QApplication and a process may hold only one.
    if (argc == 3 && std::strcmp(argv[1], "--entries") == 0)
        return Measure(argc, argv, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    return Compare(QCoreApplication::applicationFilePath());
}
