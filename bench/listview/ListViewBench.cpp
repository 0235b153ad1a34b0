// Sets a list view to 1,000 and to 100,000 entries, scrolls each end to end a
// page at a time (painting every page) and selects all, and prints time and
// peak memory side by side. Each size runs in a child process of its own, so
// that one run's peak does not hide the other's.
#include "client/core/DataCenter.h"
#include "client/widgets/WidgetSetup.h"
#include "resources/VynResources.h"
#include "testing/support/WidgetFixture.h"
#include "testing/widgets/SampleEntries.h"
#include "testing/widgets/SampleListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
const int kSmall = 1000;
const int kLarge = 100000;

// A field of /proc/self/status, in KiB.
qint64 StatusKib(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" loses its prefix and blanks, and the part before the
        // next space gives 51200. A field that is not found gives -1.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Restarts the peak (VmHWM) from the current size, so that it measures the view.
void ResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened the old peak stands, and peak_kib then also counts what
    // start-up used.
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// render draws the view and its children at once, so the paint falls inside the timed stretch
// instead of waiting for the event loop.
void Paint(QWidget *view, QImage *canvas)
{
    QPainter painter(canvas);
    view->render(&painter);
}

// One measurement; prints "key=value" pairs on one line.
int Measure(int argc, char **argv, int count)
{
    // Must come before the QApplication, which picks its platform plugin when it is made. No
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WidgetFixture::UseFixedFont();
    InitVynResources();
    DataCenter::GetInstance()->InitPixmaps();
    InstallWidgetHooks();

    // Made before the base memory is read, so that what the entries occupy by then is not charged
    // to the view.
    const SampleEntries entries = SampleEntries::Numbered(count);
    SampleListView view;
    view.resize(800, 600);
    view.show();
    // Handles the events left by show, so that they do not fall into the first timing.
    QApplication::processEvents();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    const qint64 baseKib = StatusKib("VmRSS");
    ResetPeak();

    QElapsedTimer timer;
    timer.start();
    view.SetData(entries.List(), true, false);
    // Painted within the timing, so that work the view puts off until it is drawn is counted as
    // well.
    Paint(&view, &canvas);
    const double setMs = timer.nsecsElapsed() / 1e6;

    QScrollBar *bar = view.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    int steps = 0;
    timer.restart();
    // Starts at 0, so a list that fits on one page still gives one step. A maximum of 900 with a
    // page step of 300 gives four. The maximum is read anew on each pass, in case the range
    // changes on the way.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        Paint(&view, &canvas);
        ++steps;
    }
    const double scrollMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    view.SelectAll(true, true);
    Paint(&view, &canvas);
    const double selectMs = timer.nsecsElapsed() / 1e6;

    QStringList rows;
    view.GetItemIds(&rows);
    // Run splits this line at spaces and then at '=', so a pair must hold no space, and the keys
    // must be the ones Compare passes to Row.
    std::printf("set_ms=%.3f scroll_ms=%.3f steps=%d step_ms=%.4f select_ms=%.3f rows=%d "
                "peak_kib=%lld\n",
                setMs,
                scrollMs,
                steps,
                scrollMs / qMax(steps, 1),
                selectMs,
                int(rows.size()),
                StatusKib("VmHWM") - baseKib);
    return 0;
}

// Starts this same program with --entries and waits without a limit. An empty map means the child
// failed. Its error output goes straight to the console, so it cannot mix with the pairs read
// here.
QMap<QString, double> Run(const QString &program, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--entries"), QString::number(count)});
    QMap<QString, double> values;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return values;
    const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    for (const QString &pair : line.split(QLatin1Char(' '))) {
        const int at = pair.indexOf(QLatin1Char('='));
        // Skips a piece with no '=' or with nothing before it. "steps=12" is stored as 12 under
        // "steps".
        if (at > 0)
            values.insert(pair.left(at), pair.mid(at + 1).toDouble());
    }
    return values;
}

// The whole-number ratio large / small, at least 1 when both are positive.
long long Ratio(double small, double large)
{
    // 0 stands for no ratio, as when a key was missing or StatusKib gave -1.
    if (small <= 0 || large <= 0)
        return 0;
    // 0.4 ms and 50 ms give 125. Values of 2 and 0.5 would round to 0 and are raised to 1.
    return qMax(1LL, std::llround(large / small));
}

// A key that a child did not print reads as 0. The decimals go to printf as the precision that the
// * in the format takes.
void Row(const char *title,
         const char *key,
         int decimals,
         const QMap<QString, double> &small,
         const QMap<QString, double> &large)
{
    const double a = small.value(QString::fromLatin1(key));
    const double b = large.value(QString::fromLatin1(key));
    std::printf("%-30s %12.*f %12.*f %8lld\n", title, decimals, a, decimals, b, Ratio(a, b));
}

int Compare(const QString &program)
{
    // The children run one after the other, so they do not compete for the processor.
    const QMap<QString, double> small = Run(program, kSmall);
    const QMap<QString, double> large = Run(program, kLarge);
    if (small.isEmpty() || large.isEmpty()) {
        std::fprintf(stderr, "bench: a measurement failed\n");
        return 1;
    }
    std::printf("List view of 800 x 600 pixels, set, scrolled end to end and all selected\n\n");
    std::printf("%-30s %12s %12s %8s\n", "entries", "1,000", "100,000", "ratio");
    Row("rows in the pool", "rows", 0, small, large);
    Row("peak memory of the view, KiB", "peak_kib", 0, small, large);
    Row("set the entries, ms", "set_ms", 2, small, large);
    Row("one page scrolled, ms", "step_ms", 3, small, large);
    Row("pages to the end", "steps", 0, small, large);
    Row("scrolled end to end, ms", "scroll_ms", 1, small, large);
    Row("select all, ms", "select_ms", 2, small, large);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // Decided before any application object exists, as a process may have only one: the child
    // makes a QApplication in Measure, the parent only a QCoreApplication.
    if (argc == 3 && std::strcmp(argv[1], "--entries") == 0)
        return Measure(argc, argv, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    return Compare(QCoreApplication::applicationFilePath());
}
