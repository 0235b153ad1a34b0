#pragma once

class QApplication;

// The start-up step of the companions with windows: the application font
// "微软雅黑" at 10 points and Qt's Chinese translation.
void ApplyCompanionLocale(QApplication &app);
