#pragma once

#include <QString>

namespace player {

// The part of the playback engine the bottom bar drives; the engine's
// controller is installed behind it at start-up.
class MediaControl
{
public:
    enum State { Playing = 1, Paused = 2, Stopped = 3, Seeking = 4 };

    virtual ~MediaControl() = default;

    static MediaControl *Instance();
    static void SetInstance(MediaControl *media);

    virtual int GetState() = 0;
    // Stopped because the media was played to its end.
    virtual bool IsEndReached() = 0;
    virtual void SetState(int state) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The target position in seconds; the text shows it against the duration.
    virtual qint64 Seek(qint64 seconds, QString *text) = 0;
    // Position and duration in seconds; a negative position when there is none.
    virtual void GetProgress(QString *text, int *current, int *duration) = 0;
    virtual void FormatProgress(qint64 seconds, QString *text) = 0;
    // The play clock subtitles follow.
    virtual int GetPositionMs() = 0;
};

} // namespace player
