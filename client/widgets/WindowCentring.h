#pragma once

#include <QRect>

class QScreen;
class QWidget;

// Where a window of the client opens: in the middle of its owner while the
// owner shows, otherwise in the middle of a screen.
namespace WindowCentring {
// The owner's frame while it is visible and not minimised, otherwise the
// free area of the screen; empty when there is neither.
QRect Area(const QWidget *owner, const QScreen *screen);
// The screen that holds the pointer, or the primary one.
QScreen *PointerScreen();
// Moves the window so that it lies in the middle of the area; an empty area
// leaves it where it is.
void CentreIn(QWidget *window, const QRect &area);
} // namespace WindowCentring
