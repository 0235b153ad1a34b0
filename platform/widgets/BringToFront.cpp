#include "BringToFront.h"

#include <QWidget>

void ShowInFormerState(QWidget *window, Qt::WindowStates state)
{
    // A minimised window keeps the state it had before, as a restore from the
    // task bar brings it back.
    if (state & Qt::WindowFullScreen)
        window->showFullScreen();
    else if (state & Qt::WindowMaximized)
        window->showMaximized();
    else
        window->showNormal();
}

void BringToFront(QWidget *window)
{
    BringToFront(window, window->windowState());
}

void BringToFront(QWidget *window, Qt::WindowStates former)
{
    ShowInFormerState(window, former);
    window->raise();
    window->activateWindow();
}
