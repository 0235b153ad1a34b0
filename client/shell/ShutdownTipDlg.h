#pragma once

#include "common/widgets/CBaseDialog.h"

class QLabel;
class QPushButton;
class QTimer;

// The countdown before the automatic shutdown: accepted by "立即关机",
// Return or the end of the count; rejected by "取消", Escape or the close button.
class ShutdownTipDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit ShutdownTipDlg(QWidget *parent);

    static constexpr int kSeconds = 30;
    // The length of one counted second; 0 restores 1000 ms.
    static void SetTickMsForTest(int ms);

    int SecondsLeft() const { return m_secondsLeft; }

public slots:
    void handleTimeout();
    void on_cancelButton_clicked();
    void on_shutdownButton_clicked();

private:
    void BuildForm();

    QLabel *m_labelTip = nullptr;
    QTimer *m_timer = nullptr;
    int m_secondsLeft = kSeconds;
};
