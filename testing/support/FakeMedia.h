/*
 * Stands in as the MediaControl instance while it lives, answering queries from public fields and
 * logging commands in calls as text such as "Seek 30". No clock runs: position moves only when a
 * test or Seek sets it.
 */
#pragma once

#include "player/controls/MediaControl.h"

#include <QStringList>

// An engine that plays nothing: the test sets its state, position and
// duration, and it records what the controls ask of it.
class FakeMedia : public player::MediaControl
{
public:
    FakeMedia() { SetInstance(this); }
    // Clears the instance whichever object is registered, so two of these should not overlap.
    ~FakeMedia() override { SetInstance(nullptr); }

    int GetState() override { return state; }
    // A leftover endReached flag has no effect until the state is Stopped.
    bool IsEndReached() override { return state == Stopped && endReached; }
    void SetState(int value) override
    {
        state = value;
        calls << QStringLiteral("SetState %1").arg(value);
    }
    void Pause() override
    {
        state = Paused;
        calls << QStringLiteral("Pause");
    }
    void Resume() override
    {
        state = Playing;
        calls << QStringLiteral("Resume");
    }
    qint64 Seek(qint64 seconds, QString *text) override
    {
        calls << QStringLiteral("Seek %1").arg(seconds);
        // The target is not clamped: with duration 90, Seek(120) stores 120 and writes "120 / 90".
        position = int(seconds);
        FormatProgress(seconds, text);
        return seconds;
    }
    void GetProgress(QString *text, int *current, int *total) override
    {
        FormatProgress(position, text);
        *current = position;
        *total = duration;
    }
    void FormatProgress(qint64 seconds, QString *text) override
    {
        *text = QStringLiteral("%1 / %2").arg(seconds).arg(duration);
    }
    int GetPositionMs() override { return playMs; }

    int state = Stopped;
    bool endReached = false;
    int position = -1;
    int duration = 0;
    int playMs = 0;
    QStringList calls;
};
