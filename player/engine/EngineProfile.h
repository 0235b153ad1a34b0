#pragma once

#include <QtGlobal>

struct AVFrame;

namespace player {

// What a program supplies to the playback engine: the values its state holder
// keeps, where pictures go, and what happens when a media has been played to
// its end. The video player runs the engine with PlayerProfile; another
// program installs its own with Media::SetProfile before the first open.
class EngineProfile
{
public:
    virtual ~EngineProfile();

    // 0..100, applied to every sample.
    virtual int Volume() = 0;
    // 1.0 is normal speed.
    virtual float Speed() = 0;
    // Milliseconds added to the positions of decoded audio frames.
    virtual int AudioOffset() = 0;
    virtual void SetAudioOffset(int ms) = 0;
    // The position of the last packet queued by the demux thread.
    virtual void SetBufferedPosition(qint64 ms) = 0;
    // Called on the video render thread; the surface copies what it keeps.
    virtual void ShowFrame(AVFrame *frame) = 0;
    // Blanks the video surface.
    virtual void CleanVideo() = 0;
    // The media was played to its end (duration in seconds): record the watch.
    virtual void RecordWatchedToEnd(int durationSecs) = 0;
    // Makes the next file current, after the engine has stopped.
    virtual void PlayNext() = 0;
};

} // namespace player
