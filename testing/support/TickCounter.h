#pragma once

#include <QObject>

// Counts the timer events an object receives, so that a test waits for the
// object's own ticks instead of for a time; it can also hand the object one
// more tick at once. The watched object owns it.
class TickCounter : public QObject
{
public:
    explicit TickCounter(QObject *watched);

    // Every tick so far, those of Tick included.
    int Count() const { return m_count; }
    // Sends the watched object an event of the timer it last ticked with, as
    // that timer would (also when it has been stopped since). No tick before:
    // nothing is sent.
    void Tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_watched;
    int m_count = 0;
    int m_timerId = 0;
};
