#pragma once

#include <QtGlobal>

struct AVFrame;

namespace player {

// Where a program's engine plays differently; the defaults are the video player's.
struct EngineRules
{
    // The demux thread queues and seeks only the audio stream.
    bool audioOnly = false;
    // Positions are timestamps times ms per tick, with no stream start subtracted.
    bool absoluteTimes = false;
    // A seek lands 5 s before the asked second, whose frames are then decoded but not shown.
    bool seekLeadIn = true;
    // False: the position is unknown (-1) after a seek until the next frame plays.
    bool positionKnownAfterSeek = true;
    // At the decoder's end of stream the media ends once the audio frames have played,
    // whatever the container says of its duration.
    bool endWhenDrained = false;
    // Play addresses expire, so a long open or read aborts.
    bool addressExpires = true;
    // How far ahead of its clock a packet may be queued, and delivered at first.
    qint64 aheadLimitMs = 60000;
    int packetWindowMs = 3000;
};

// What a program supplies to the playback engine: the values its state holder
// keeps, where pictures go, and what happens when a media has been played to
// its end. The video player runs the engine with PlayerProfile; another
// program installs its own with Media::SetProfile before the first open.
class EngineProfile
{
public:
    virtual ~EngineProfile();

    // Read once, when the profile is installed.
    virtual EngineRules Rules() { return {}; }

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
