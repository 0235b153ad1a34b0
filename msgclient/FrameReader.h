#pragma once

#include <QByteArray>

namespace support {

// Cuts the byte stream from the message server into whole frames, however
// the network splits or joins them. A frame that cannot be one (a wrong
// magic, a length of 0 or less or beyond the bound) breaks the stream for
// good: there is no way to find the next frame's start, so the reader drops
// everything until it is cleared for a new connection.
class FrameReader
{
public:
    enum Result { NeedMore, Ready, Broken };
    // What broke the stream.
    enum Fault { None, BadMagic, BadLength };

    struct Frame
    {
        quint32 magic = 0;
        QByteArray head; // the magic alone, or a response's 16-byte head
        QByteArray body;
    };

    void Append(const QByteArray &bytes);
    // The next whole frame, if one has arrived.
    Result Next(Frame *frame);
    void Clear();

    Fault GetFault() const { return m_fault; }
    quint32 FaultMagic() const { return m_faultMagic; }
    qint32 FaultLength() const { return m_faultLength; }

private:
    Result Break(Fault fault);

    QByteArray m_buffer;
    Fault m_fault = None;
    quint32 m_faultMagic = 0;
    qint32 m_faultLength = 0;
};

} // namespace support
