#pragma once

#include "EngineThread.h"

struct AVFormatContext;
struct AVPacket;

namespace player {

// Reads packets of the open media into the input queue, carries out seeks
// and pushes drain packets at the end of the stream.
class CDemuxThread : public EngineThread
{
    Q_OBJECT
public:
    ~CDemuxThread() override;
    // True when the play address has expired (the state is then stopped).
    static bool CheckUrlTimeOut();

protected:
    void run() override;
    void OnQuit() override;

private:
    void Play(AVFormatContext *format);
    void ReadFailed(int result);
    void PushRead(AVPacket *packet);
    void DropHeld(const char *why);
    // False when the thread has to end.
    bool DoSeek(AVFormatContext *format);
    static bool
    SeekStream(AVFormatContext *format, int index, qint64 target, double msPerTick, int flags);
    void SeekDone();

    AVPacket *m_held = nullptr;
};

} // namespace player
