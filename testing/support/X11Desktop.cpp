/*
 * Drives and inspects windows on the test display: xdotool, run through XDo, finds windows and
 * sends input, while Qt grabs pictures of them. A test waits for a window, passes its id to the
 * input and picture functions, and checks colours in the result. XDo blocks until the program ends
 * or its time is up, but the waiting functions serve this thread's events between tries.
 */
#include "X11Desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {
// Between clicks of a double click: well inside the toolkit's interval.
const QString kClickDelayMs = QStringLiteral("80");

// The first mapped window the search finds; 0 when none came in time.
WId WaitForSearch(const QStringList &search, int timeoutMs)
{
    WId found = 0;
    const bool came = QTest::qWaitFor(
        [&] {
            QString ids;
            // A failed search, or one that finds nothing, is tried again until time is up. Of
            // several ids, one to a line, the first is taken.
            if (X11Desktop::XDo(QStringList{"search", "--onlyvisible"} + search, &ids, 2000)
                && !ids.isEmpty()) {
                found = WId(ids.split(QLatin1Char('\n')).first().toULongLong());
            }
            return found != 0;
        },
        timeoutMs);
    return came ? found : 0;
}

// Returns arguments and does not run them, so that the move and the click after it go to one
// xdotool process. Window 42 and point 5,6 give mousemove --window 42 5 6, relative to the
// window's corner.
QStringList MoveTo(WId window, QPoint at)
{
    return {"mousemove",
            "--window",
            QString::number(window),
            QString::number(at.x()),
            QString::number(at.y())};
}
} // namespace

bool X11Desktop::Available()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && XDo({"version"});
}

bool X11Desktop::XDo(const QStringList &args, QString *output, int timeoutMs)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    // Also false when xdotool cannot be started. On failure output keeps its old value, which
    // callers rely on when they start with an empty string.
    if (!xdotool.waitForFinished(timeoutMs) || xdotool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
    return true;
}

WId X11Desktop::WaitForWindow(const QString &titlePattern, int timeoutMs)
{
    return WaitForSearch({"--name", titlePattern}, timeoutMs);
}

WId X11Desktop::WaitForProgram(const QString &program, int timeoutMs)
{
    // The anchors make the pattern match the whole class name: ^vyn$ does not find vyn-helper.
    return WaitForSearch({"--classname", QStringLiteral("^%1$").arg(program)}, timeoutMs);
}

bool X11Desktop::Shows(const QString &titlePattern)
{
    QString ids;
    return XDo({"search", "--onlyvisible", "--name", titlePattern}, &ids, 2000) && !ids.isEmpty();
}

bool X11Desktop::ProgramShows(const QString &program)
{
    QString ids;
    return XDo({"search", "--onlyvisible", "--classname", QStringLiteral("^%1$").arg(program)},
               &ids,
               2000)
           && !ids.isEmpty();
}

int X11Desktop::VisibleWindows(qint64 processId)
{
    return VisibleWindowIds(processId).size();
}

QList<WId> X11Desktop::VisibleWindowIds(qint64 processId)
{
    QString ids;
    // xdotool ends with 1 when it finds none.
    XDo({"search", "--onlyvisible", "--pid", QString::number(processId)}, &ids, 2000);
    QList<WId> windows;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.append(WId(id.toULongLong()));
    return windows;
}

WId X11Desktop::WaitForNewWindow(qint64 processId, const QList<WId> &known, int timeoutMs)
{
    WId found = 0;
    const bool came = QTest::qWaitFor(
        [&] {
            for (WId window : VisibleWindowIds(processId)) {
                // The known list has to be taken before the step that opens the window. Of several
                // new ones, the last in the list is returned.
                if (!known.contains(window))
                    found = window;
            }
            return found != 0;
        },
        timeoutMs);
    return came ? found : 0;
}

QString X11Desktop::ProgramOf(qint64 processId)
{
    const QString exe = QStringLiteral("/proc/%1/exe").arg(processId);
    // The link /proc/812/exe to /usr/bin/vyn gives vyn; a process that has ended gives an empty
    // string.
    return QFileInfo(QFileInfo(exe).symLinkTarget()).fileName();
}

QString X11Desktop::ShownWindows()
{
    QString ids;
    XDo({"search", "--onlyvisible", "--name", ""}, &ids, 2000);
    QStringList lines;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Declared anew for each window, so a query that fails leaves its field blank and does not
        // repeat the window before.
        QString pid;
        QString title;
        QString place;
        XDo({"getwindowpid", id}, &pid, 2000);
        XDo({"getwindowname", id}, &title, 2000);
        XDo({"getwindowgeometry", id}, &place, 2000);
        const QString program = pid.isEmpty() ? QString() : ProgramOf(pid.toLongLong());
        // Past the first line, which repeats the id.
        const QString where = place.section(QLatin1Char('\n'), 1).simplified();
        lines.append(QStringLiteral("%1 %2 (%3) \"%4\" %5").arg(id, program, pid, title, where));
    }
    return lines.join(QLatin1Char('\n'));
}

bool X11Desktop::Click(WId window, QPoint at, int count)
{
    // Button 1 is the left one; a count of 2 sends two clicks 80 ms apart.
    return XDo(
        MoveTo(window, at)
        + QStringList{"click", "--repeat", QString::number(count), "--delay", kClickDelayMs, "1"});
}

bool X11Desktop::RightClick(WId window, QPoint at)
{
    return XDo(MoveTo(window, at) + QStringList{"click", "3"});
}

bool X11Desktop::ScrollDown(WId window, QPoint at, int notches)
{
    // X reports a wheel notch down as a click of button 5.
    return XDo(MoveTo(window, at)
               + QStringList{"click", "--repeat", QString::number(notches), "--delay", "10", "5"});
}

bool X11Desktop::Type(const QString &text)
{
    // No window is named: the keys go to whichever has the focus.
    return XDo({"type", "--delay", "40", text});
}

bool X11Desktop::Key(const QString &keys)
{
    return XDo({"key", keys});
}

QImage X11Desktop::Grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
}

bool X11Desktop::Near(QRgb pixel, QColor wanted, int tolerance)
{
    // Each channel is compared alone: with a tolerance of 8, a wanted 200 accepts 192 to 208.
    return qAbs(qRed(pixel) - wanted.red()) <= tolerance
           && qAbs(qGreen(pixel) - wanted.green()) <= tolerance
           && qAbs(qBlue(pixel) - wanted.blue()) <= tolerance;
}

QPoint X11Desktop::FindColour(const QImage &image, QRect area, QColor colour, int tolerance)
{
    // Clipping keeps pixel() inside the image; an area wholly outside leaves nothing to search.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Near(image.pixel(x, y), colour, tolerance))
                return QPoint(x, y);
        }
    }
    return QPoint();
}

bool X11Desktop::HasColour(const QImage &image, QRect area, QColor colour, int tolerance)
{
    return !FindColour(image, area, colour, tolerance).isNull();
}

QImage X11Desktop::Settled(WId window, QRect area)
{
    QImage last = Grab(window);
    // A window that keeps changing is taken as it is when the time is up.
    const bool settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(100);
            const QImage next = Grab(window);
            const QRect watched = area.isEmpty() ? next.rect() : area;
            const bool same = next.copy(watched) == last.copy(watched);
            // Replaced in each round, so that neighbouring grabs are compared and the newest is
            // returned even when time runs out.
            last = next;
            return same;
        },
        kWaitMs);
    Q_UNUSED(settled)
    return last;
}

bool X11Desktop::Save(WId window, const QString &folder, const QString &name, QRect area)
{
    // The area limits what must stand still; the saved picture shows the whole window.
    const QImage picture = Settled(window, area);
    return QDir().mkpath(folder) && !picture.isNull()
           && picture.save(folder + QLatin1Char('/') + name, "PNG");
}
