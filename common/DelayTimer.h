#pragma once

#include <QObject>
#include <QTimer>

// A single-shot delay (hide a toast, close a notice) whose clock tests can
// drive by hand: with the test clock on, a started delay waits for
// AdvanceTestClock instead of wall time.
class DelayTimer : public QObject
{
    Q_OBJECT
public:
    explicit DelayTimer(QObject *parent);
    ~DelayTimer() override;

    // Starts anew; a pending delay is dropped.
    void Start(int ms);
    void Stop();
    bool IsActive() const;
    // The length of the last started delay.
    int Interval() const { return m_interval; }

    // While on, delays started since fire only from AdvanceTestClock.
    static void UseTestClock(bool on);
    // Moves the test clock on, firing every delay that falls due, in order.
    static void AdvanceTestClock(int ms);

signals:
    void timeout();

private:
    void Fire();

    QTimer m_timer;
    int m_interval = 0;
    // On the test clock: when it falls due, or -1.
    qint64 m_due = -1;
};
