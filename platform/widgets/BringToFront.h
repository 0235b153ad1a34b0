#pragma once

class QWidget;

// Stands in for the foreground-window calls: shows the window normal unless it
// is maximised or full screen, raises it and activates it.
void BringToFront(QWidget *window);
