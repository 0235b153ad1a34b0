#pragma once

#include <QMutex>
#include <QObject>

struct AVFrame;
struct AVPacket;

namespace player {

// Every codec call of the engine, under one mutex, so that a flush from a
// seek or a close never runs in the middle of a send or a receive.
class Decoder : public QObject
{
    Q_OBJECT
public:
    static Decoder *GetInstance();

    // avcodec_send_packet's result; 0 without sending for a packet of no
    // open stream or one with a negative size.
    int SendPacket(const AVPacket *packet);
    // The caller owns *frame in every case; 0 with a null frame for an unknown stream.
    int ReceiveFrame(int streamIndex, AVFrame **frame);
    // -1 flushes both decoders.
    void Flush(int streamIndex);

private:
    Decoder() = default;

    QMutex m_mutex;
};

// The frame's presentation time, or the decoder's best guess when it has none.
qint64 FrameTimestamp(const AVFrame *frame);

} // namespace player
