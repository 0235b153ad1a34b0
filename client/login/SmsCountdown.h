#pragma once

#include <QObject>

class QPushButton;

// The resend countdown of a "get code" button: disabled and showing
// "%1秒后重新获取" from 60 down to 0, then enabled with "重新获取验证码" on the
// next tick, 61 seconds after the start.
class SmsCountdown : public QObject
{
    Q_OBJECT
public:
    SmsCountdown(QPushButton *button, QObject *parent);

    void Start();
    // Ends at once: the button enabled with "重新获取验证码".
    void Stop();
    // Ends the timer only and enables the button; the caller sets the text.
    void Cancel();
    bool IsRunning() const { return m_timerId > 0; }

    // Shortens the 1000 ms tick for tests.
    static void SetTickForTest(int ms);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void ShowText(const QString &text);

    QPushButton *m_button;
    int m_timerId = 0;
    int m_seconds = 0;

    static int s_tickMs;
};
