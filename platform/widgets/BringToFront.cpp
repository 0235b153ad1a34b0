#include "BringToFront.h"

#include <QWidget>

void ShowInFormerState(QWidget *window)
{
    // A minimised window keeps the state it had before, as a restore from the
    // task bar brings it back.
    const Qt::WindowStates state = window->windowState();
    if (state & Qt::WindowFullScreen)
        window->showFullScreen();
    else if (state & Qt::WindowMaximized)
        window->showMaximized();
    else
        window->showNormal();
}

void BringToFront(QWidget *window)
{
    ShowInFormerState(window);
    window->raise();
    window->activateWindow();
}
