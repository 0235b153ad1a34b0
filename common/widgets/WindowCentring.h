#pragma once

#include <QList>
#include <QRect>

class QScreen;
class QWidget;

// Where every window of every program opens: in the middle of an area (its
// owner, or a screen's free area), then moved as little as needed to lie on
// the free area of the screen that holds it. A window larger than that area
// keeps its top-left, and so its title bar, on the screen.
namespace WindowCentring {
// The top-left of a window of that size by the rule, with the screens' free
// areas given. The screen that holds the window is the one with the middle
// of the centred window, or the nearest one; with no screen, the window is
// only centred.
QPoint Place(const QSize &size, const QRect &area, const QList<QRect> &screens);
// The owner's frame while it is visible and not minimised, otherwise the
// free area of the screen; empty when there is neither.
QRect Area(const QWidget *owner, const QScreen *screen);
// The screen that holds the pointer, or the primary one.
QScreen *PointerScreen();
// The free area of the screen of the window's owner, or of the window itself
// once it has a native window, or else of the primary screen.
QRect ScreenArea(const QWidget *window);
// Moves the window to its place by the rule among the application's
// screens; an empty area leaves it where it is.
void CentreIn(QWidget *window, const QRect &area);
// A main window's first size: each side as wanted, but no more than share of
// the free area's side, the product cut to a whole pixel.
QSize FirstSize(const QSize &wanted, const QSize &available, double share);
} // namespace WindowCentring
