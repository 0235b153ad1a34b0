/*
 * Packs and unpacks fields in one byte array, at offsets and widths the caller supplies. Each
 * write replaces just its own range and keeps the array's length, so fields may be written in any
 * order. Offsets are not checked here: the caller must keep each field inside the record.
 */
#include "FixedRecord.h"

#include <QtEndian>

FixedRecord::FixedRecord(int size)
    : m_bytes(size, '\0')
{}

FixedRecord::FixedRecord(const QByteArray &bytes)
    : m_bytes(bytes)
{}

QByteArray FixedRecord::CutUtf8(const QByteArray &utf8, int maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    // The text is longer than maxBytes, so the byte at end exists. For the bytes 61 C3 A9 and a
    // limit of 2, A9 is a continuation byte, so end drops to 1 and only 61 stays.
    int end = maxBytes;
    // A continuation byte right after the cut means its character straddles it.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

void FixedRecord::PutText(int offset, int width, const QString &text)
{
    // One byte is kept back for the NUL, and the zero padding wipes what a longer earlier text
    // left in the field.
    const QByteArray bytes = CutUtf8(text.toUtf8(), width - 1);
    m_bytes.replace(offset, width, bytes + QByteArray(width - bytes.size(), '\0'));
}

bool FixedRecord::PutWholeText(int offset, int width, const QString &text)
{
    if (text.toUtf8().size() > width - 1)
        return false;
    PutText(offset, width, text);
    return true;
}

void FixedRecord::PutBase64Text(int offset, int width, const QString &text)
{
    // Base64 turns every 3 bytes into 4 characters.
    const int maxRaw = (width - 1) / 4 * 3;
    // A width of 10 leaves 9 characters, so two groups of 4 and thus 6 raw bytes; PutText then has
    // nothing to cut.
    const QByteArray raw = CutUtf8(text.toUtf8(), maxRaw);
    PutText(offset, width, QString::fromLatin1(raw.toBase64()));
}

void FixedRecord::PutInt32(int offset, qint32 value)
{
    qToLittleEndian(value, m_bytes.data() + offset);
}

void FixedRecord::PutInt64(int offset, qint64 value)
{
    qToLittleEndian(value, m_bytes.data() + offset);
}

void FixedRecord::PutUInt8(int offset, quint8 value)
{
    m_bytes[offset] = char(value);
}

QString FixedRecord::Text(int offset, int width) const
{
    const char *start = m_bytes.constData() + offset;
    // The width bounds the search, so a received field without a NUL does not run on into the next
    // one.
    return QString::fromUtf8(start, int(qstrnlen(start, uint(width))));
}

QString FixedRecord::Base64Text(int offset, int width) const
{
    return QString::fromUtf8(QByteArray::fromBase64(Text(offset, width).toLatin1()));
}

qint32 FixedRecord::Int32(int offset) const
{
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

qint64 FixedRecord::Int64(int offset) const
{
    return qFromLittleEndian<qint64>(m_bytes.constData() + offset);
}

quint8 FixedRecord::UInt8(int offset) const
{
    return static_cast<quint8>(m_bytes[offset]);
}
