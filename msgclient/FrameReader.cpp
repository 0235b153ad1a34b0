/*
 * Collects received bytes and cuts frames off the front of the buffer. One read may bring several
 * frames, so the caller should repeat Next until it stops returning Ready. NeedMore takes nothing
 * from the buffer, and the same head is parsed again when more bytes have come.
 */
#include "FrameReader.h"

#include "MsgCodec.h"

namespace support {

void FrameReader::Append(const QByteArray &bytes)
{
    if (m_fault == None)
        m_buffer += bytes;
}

FrameReader::Result FrameReader::Next(Frame *frame)
{
    if (m_fault != None)
        return Broken;
    if (m_buffer.size() < 4)
        return NeedMore;
    const quint32 magic = ReadLe32(m_buffer.constData());
    // These defaults fit a heartbeat, which is the magic alone with no body.
    int headSize = 4;
    int bodySize = 0;
    if (magic == MAGIC_NOTICE) {
        bodySize = kNoticeSize;
    } else if (magic == MAGIC_RSP) {
        headSize = MSG_HEAD::kSize;
        if (m_buffer.size() < headSize)
            return NeedMore;
        const qint32 length = MSG_HEAD::Read(m_buffer).length;
        // Checked before anything is allocated for it.
        if (length <= 0 || length > kMaxBodyLength) {
            m_faultLength = length;
            return Break(BadLength);
        }
        bodySize = length;
    } else if (magic != MAGIC_HEART) {
        m_faultMagic = magic;
        return Break(BadMagic);
    }
    // A response with length 100 needs 16 + 100 = 116 bytes; at 115 the buffer is left as it is.
    if (m_buffer.size() < headSize + bodySize)
        return NeedMore;
    frame->magic = magic;
    frame->head = m_buffer.left(headSize);
    frame->body = m_buffer.mid(headSize, bodySize);
    m_buffer.remove(0, headSize + bodySize);
    return Ready;
}

void FrameReader::Clear()
{
    m_buffer.clear();
    m_fault = None;
    m_faultMagic = 0;
    m_faultLength = 0;
}

FrameReader::Result FrameReader::Break(Fault fault)
{
    m_fault = fault;
    m_buffer.clear();
    return Broken;
}

} // namespace support
