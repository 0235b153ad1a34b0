#pragma once

namespace player {

// The audio output the audio render thread writes interleaved signed 16-bit
// samples to.
class XAudioPlay
{
public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void ResetDevice() = 0;
    // True when every byte was taken.
    virtual bool Write(const char *data, int length) = 0;
    // Bytes the output can take now.
    virtual int GetFree() = 0;
    virtual void SetPause(bool pause) = 0;
    // 0..100.
    virtual void SetVolume(int volume) = 0;
    // Drops what is buffered and starts the output again.
    virtual void Reset() = 0;
    virtual ~XAudioPlay();

    int sampleRate = 44100;
    int sampleSize = 16;
    int channels = 2;
};

} // namespace player
