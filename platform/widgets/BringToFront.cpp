#include "BringToFront.h"

#include <QWidget>

void BringToFront(QWidget *window)
{
    const Qt::WindowStates state = window->windowState();
    if (state == Qt::WindowFullScreen || state == Qt::WindowMaximized)
        window->show();
    else
        window->showNormal();
    window->raise();
    window->activateWindow();
}
