/*
 * A MediaControl with fixed answers: it reports the same paused position each time, and setting
 * the state, pausing and resuming do nothing. Seek formats and returns the time asked for but
 * moves nothing, so GetProgress goes on reporting 754 seconds.
 */
#pragma once

#include "player/controls/MediaControl.h"

#include <QString>

namespace GallerySamples {
// An engine paused at 12:34 of a 45:20 film.
class StillMedia : public player::MediaControl
{
public:
    int GetState() override { return Paused; }
    bool IsEndReached() override { return false; }
    void SetState(int) override {}
    void Pause() override {}
    void Resume() override {}
    qint64 Seek(qint64 seconds, QString *text) override
    {
        FormatProgress(seconds, text);
        return seconds;
    }
    void GetProgress(QString *text, int *current, int *duration) override
    {
        *current = 754;
        *duration = 2720;
        FormatProgress(754, text);
    }
    void FormatProgress(qint64 seconds, QString *text) override
    {
        *text = Clock(int(seconds)) + QStringLiteral(" / ") + Clock(2720);
    }
    int GetPositionMs() override { return 754000; }

private:
    // 754 seconds give 00:12:34, and 2720 give 00:45:20.
    static QString Clock(int s)
    {
        return QString::asprintf("%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
    }
};

} // namespace GallerySamples
