#pragma once

#include <qnamespace.h>

class QWidget;

// Shows the window in the state given: maximised or full screen also when it
// was minimised as well, else normal.
void ShowInFormerState(QWidget *window, Qt::WindowStates former);
// Stands in for the foreground-window calls: shows the window in the state it
// had, raises it and activates it.
void BringToFront(QWidget *window);
void BringToFront(QWidget *window, Qt::WindowStates former);
