/*
 * Reads and builds the little-endian fields of the frames byte by byte, so the result does not
 * depend on the host's byte order. The readers check no bounds: the caller makes sure that the
 * bytes from the offset on are there.
 */
#include "FakeMsgWire.h"

#include <lz4.h>

quint32 FakeMsgWire::Le32(const QByteArray &bytes, int at)
{
    // Goes from the highest byte down: 47 4F 4F 53 ("GOOS") becomes 0x534F4F47.
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

quint16 FakeMsgWire::Le16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

void FakeMsgWire::PutLe32(QByteArray *out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out->append(char(value >> (8 * i)));
}

QByteArray FakeMsgWire::Heartbeat()
{
    return QByteArrayLiteral("GOOS");
}

QByteArray FakeMsgWire::Notice(quint32 id, quint32 upperHalf)
{
    QByteArray frame = QByteArrayLiteral("LOOS");
    PutLe32(&frame, id);
    PutLe32(&frame, upperHalf);
    return frame;
}

QByteArray FakeMsgWire::Response(const EcService &codec,
                                 const EcService::Client &client,
                                 quint32 sequence,
                                 const QByteArray &plain,
                                 bool compress)
{
    QByteArray inner = plain;
    // Compression comes before enciphering, so a receiver has to open the body first. The buffer
    // starts at LZ4's worst-case size and shrinks to what was written; a failure leaves it empty.
    if (compress) {
        inner.resize(LZ4_compressBound(plain.size()));
        const int size
            = LZ4_compress_default(plain.constData(), inner.data(), plain.size(), inner.size());
        inner.resize(qMax(size, 0));
    }
    const QByteArray body = codec.EncodeReply(client, inner);
    QByteArray frame = QByteArrayLiteral("JOOS");
    PutLe32(&frame, sequence);
    // The flag byte and three zero bytes fill one 32-bit field, which makes the head 4 + 4 + 4 + 4
    // = 16 bytes. The length that follows is that of the enciphered body, not of the plain text.
    frame.append(char(compress ? 1 : 0));
    frame.append(3, '\0');
    PutLe32(&frame, quint32(body.size()));
    return frame + body;
}
