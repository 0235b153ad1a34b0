#include "WindowCentring.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
qint64 SquaredDistance(const QRect &rect, const QPoint &point)
{
    const qint64 dx = qMax(0, qMax(rect.left() - point.x(), point.x() - rect.right()));
    const qint64 dy = qMax(0, qMax(rect.top() - point.y(), point.y() - rect.bottom()));
    return dx * dx + dy * dy;
}

// The screen with the point, else the nearest; empty when there is none.
QRect Holding(const QList<QRect> &screens, const QPoint &point)
{
    QRect best;
    qint64 bestDistance = -1;
    for (const QRect &screen : screens) {
        const qint64 distance = SquaredDistance(screen, point);
        if (bestDistance < 0 || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

// The far edge is clamped first so that the near one, where the title bar
// lies, wins when the window is larger than the screen.
int Clamp(int at, int length, int first, int room)
{
    return qMax(first, qMin(at, first + room - length));
}
} // namespace

QPoint WindowCentring::Place(const QSize &size, const QRect &area, const QList<QRect> &screens)
{
    const QPoint centred(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    const QRect screen = Holding(screens, centred + QPoint(size.width() / 2, size.height() / 2));
    if (screen.isEmpty())
        return centred;
    return QPoint(Clamp(centred.x(), size.width(), screen.x(), screen.width()),
                  Clamp(centred.y(), size.height(), screen.y(), screen.height()));
}

QRect WindowCentring::Area(const QWidget *owner, const QScreen *screen)
{
    if (owner && owner->isVisible() && !owner->isMinimized())
        return owner->frameGeometry();
    return screen ? screen->availableGeometry() : QRect();
}

QScreen *WindowCentring::PointerScreen()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect WindowCentring::ScreenArea(const QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen *screen = owner->windowHandle() ? owner->windowHandle()->screen()
                                                  : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void WindowCentring::CentreIn(QWidget *window, const QRect &area)
{
    if (area.isEmpty())
        return;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // The widget's own size: every window here is frameless, and the frame
    // a window manager reports may be wrong while it takes the window over.
    const QPoint at = Place(window->size(), area, screens);
    window->move(at);
    // A window shown before keeps its native window while hidden, which the
    // widget's move does not reach until it shows; the window manager would
    // then place it where it was.
    if (window->isHidden() && window->windowHandle())
        window->windowHandle()->setPosition(at);
}

QSize WindowCentring::FirstSize(const QSize &wanted, const QSize &available, double share)
{
    const auto side = [share](int want, int free) {
        return share * free < want ? int(share * free) : want;
    };
    return QSize(side(wanted.width(), available.width()),
                 side(wanted.height(), available.height()));
}
