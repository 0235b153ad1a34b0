#pragma once

class QWidget;

// Shows the window in the state it had: maximised or full screen also when it
// was minimised, else normal.
void ShowInFormerState(QWidget *window);
// Stands in for the foreground-window calls: shows the window in the state it
// had, raises it and activates it.
void BringToFront(QWidget *window);
