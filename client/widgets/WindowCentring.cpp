#include "WindowCentring.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}
