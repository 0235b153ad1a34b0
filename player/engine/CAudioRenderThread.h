#pragma once

#include "EngineThread.h"

#include <QByteArray>

#include <atomic>

struct AVFrame;
struct SwrContext;
struct sonicStreamStruct;

namespace player {

class CPowerSaveBlocker;
class XAudioPlay;

// Plays the decoded audio: resamples each frame to 16-bit samples at the
// output rate, changes the tempo with sonic, applies the volume, writes the
// samples to the output and advances the audio clock, the master clock.
class CAudioRenderThread : public EngineThread
{
    Q_OBJECT
public:
    CAudioRenderThread();
    ~CAudioRenderThread() override;

    // Where every audio thread writes; null restores the system output.
    static void SetDeviceForTest(XAudioPlay *device);

protected:
    void run() override;
    void OnQuit() override;

private:
    bool InitResample(const AVFrame *frame);
    void Open();
    void NoFrame();
    // clears: the queue's clears when the frame was taken.
    void Play(AVFrame *frame, qint64 time, quint64 clears);
    int Convert(const AVFrame *frame);
    int ChangeSpeed(int length, float speed);
    void ApplyVolume(int length, int volume);
    void WriteAll(const char *data, int length);
    void AdvanceClock(qint64 time);
    void Release();

    XAudioPlay *m_device = nullptr;
    SwrContext *m_resample = nullptr;
    sonicStreamStruct *m_sonic = nullptr;
    CPowerSaveBlocker *m_blocker = nullptr;
    QByteArray m_converted;
    QByteArray m_speed;
    int m_channels = 2;
};

} // namespace player
