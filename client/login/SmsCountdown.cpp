/*
 * Counts a button down with one QObject timer, whose id doubles as the running flag. Start during
 * a countdown drops the old timer and begins at 60 again.
 */
#include "SmsCountdown.h"

#include "client/widgets/CustomButton.h"

#include <QTimerEvent>

namespace {
constexpr int kSeconds = 60;
}

int SmsCountdown::s_tickMs = 1000;

SmsCountdown::SmsCountdown(QPushButton *button, QObject *parent)
    : QObject(parent)
    , m_button(button)
{}

void SmsCountdown::SetTickForTest(int ms)
{
    s_tickMs = ms;
}

void SmsCountdown::Start()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_button->setEnabled(false);
    m_seconds = kSeconds;
    ShowText(QStringLiteral("%1秒后重新获取").arg(m_seconds));
    // The tick length is read here, so a change made by SetTickForTest reaches a countdown at its
    // next Start.
    m_timerId = startTimer(s_tickMs, Qt::CoarseTimer);
}

void SmsCountdown::Stop()
{
    Cancel();
    ShowText(QStringLiteral("重新获取验证码"));
}

void SmsCountdown::Cancel()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_timerId = 0;
    m_button->setEnabled(true);
}

void SmsCountdown::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // Zero has already been on show for a full tick: the tick before went from 1 to 0 and
    // displayed it.
    if (m_seconds == 0) {
        Stop();
        return;
    }
    --m_seconds;
    ShowText(QStringLiteral("%1秒后重新获取").arg(m_seconds));
}

void SmsCountdown::ShowText(const QString &text)
{
    // CustomButton paints its own text, which only SetText keeps.
    if (auto *custom = qobject_cast<CustomButton *>(m_button))
        custom->SetText(text);
    else
        m_button->setText(text);
}
