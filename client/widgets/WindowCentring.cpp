#include "WindowCentring.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

void WindowCentring::CentreIn(QWidget *window, const QRect &area)
{
    if (area.isEmpty())
        return;
    const QPoint at(area.x() + (area.width() - window->width()) / 2,
                    area.y() + (area.height() - window->height()) / 2);
    window->move(at);
    // A window shown before keeps its native window while hidden, which the
    // widget's move does not reach until it shows; the window manager would
    // then place it where it was.
    if (window->isHidden() && window->windowHandle())
        window->windowHandle()->setPosition(at);
}
