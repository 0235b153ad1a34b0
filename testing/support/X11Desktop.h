#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// For tests that drive another program's windows on the test display as a
// person would: real pointer and key events through xdotool, and pictures of
// the windows from the screen.
namespace X11Desktop {
constexpr int kWaitMs = 20000;

// Whether there is a display and xdotool to drive it.
bool Available();
// Runs xdotool; *output receives what it printed.
bool XDo(const QStringList &args, QString *output = nullptr, int timeoutMs = kWaitMs);
// The first mapped window whose title matches; 0 when none came in time.
WId WaitForWindow(const QString &titlePattern, int timeoutMs = kWaitMs);
// The first mapped window of the program (its file name, the window's
// instance name); 0 when none came in time. For windows whose title changes.
WId WaitForProgram(const QString &program, int timeoutMs = kWaitMs);
// Whether a mapped window with that title shows now.
bool Shows(const QString &titlePattern);
// Whether a mapped window of the program (as WaitForProgram) shows now.
bool ProgramShows(const QString &program);
// The mapped windows of a process, pop-up menus among them.
int VisibleWindows(qint64 processId);
QList<WId> VisibleWindowIds(qint64 processId);
// The first mapped window of the process that is not among known; 0 when
// none came in time. For pop-ups, which have no title.
WId WaitForNewWindow(qint64 processId, const QList<WId> &known, int timeoutMs = kWaitMs);
// The program (its file name) a process runs; empty once it has ended or
// when it is another user's.
QString ProgramOf(qint64 processId);
// The mapped windows of the display, a line each with its program, process,
// title and place: what a failed wait had in front of it.
QString ShownWindows();

// Points are in the window's own coordinates.
bool Click(WId window, QPoint at, int count = 1);
bool RightClick(WId window, QPoint at);
// Turns the wheel towards the end of a list.
bool ScrollDown(WId window, QPoint at, int notches);
bool Type(const QString &text);
// Key names as xdotool spells them: "Return", "F2", "ctrl+r".
bool Key(const QString &keys);

QImage Grab(WId window);
bool Near(QRgb pixel, QColor wanted, int tolerance);
// The first pixel of the area (rows top down) near the colour; null when none.
QPoint FindColour(const QImage &image, QRect area, QColor colour, int tolerance = 40);
bool HasColour(const QImage &image, QRect area, QColor colour, int tolerance = 40);
// Once two pictures in a row show the same in the area (the whole window when
// empty): what the window shows after its last repaint there. Moving parts
// elsewhere, such as a scrolling notice, are left out that way.
QImage Settled(WId window, QRect area = QRect());
// Saves a picture of the window, settled in the area, as <folder>/<name>.
bool Save(WId window, const QString &folder, const QString &name, QRect area = QRect());
} // namespace X11Desktop
