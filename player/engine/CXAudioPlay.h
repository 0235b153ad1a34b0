#pragma once

#include "XAudioPlay.h"

#include <QElapsedTimer>
#include <QMutex>

class QAudioOutput;
class QIODevice;

namespace player {

// The system's default audio output through Qt Multimedia. Without one (no
// sound card, as on a build machine) it becomes a paced null sink that takes
// bytes at the output rate, so that the audio clock still advances in time.
class CXAudioPlay : public XAudioPlay
{
public:
    static constexpr int kBufferBytes = 32768;

    // The one output of the process, shared by every audio thread.
    static CXAudioPlay *Instance();

    bool Open() override;
    void Close() override;
    void ResetDevice() override;
    bool Write(const char *data, int length) override;
    int GetFree() override;
    void SetPause(bool pause) override;
    void SetVolume(int volume) override;
    void Reset() override;

    bool IsNullSink();

private:
    bool StartOutput();
    qint64 NullConsumed() const;

    QMutex m_mutex;
    QAudioOutput *m_output = nullptr;
    QIODevice *m_device = nullptr;
    // The null sink: bytes written, and playing time without the paused spans.
    bool m_null = false;
    qint64 m_written = 0;
    QElapsedTimer m_playing;
    qint64 m_playedMs = 0;
    bool m_paused = false;
};

} // namespace player
