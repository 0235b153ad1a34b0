#pragma once

#include <QByteArray>
#include <QString>

// A fixed-size byte record of text and little-endian integer fields. A text
// field holds UTF-8 and always ends with a NUL inside its width.
class FixedRecord
{
public:
    // Zero-filled.
    explicit FixedRecord(int size);
    explicit FixedRecord(const QByteArray &bytes);

    // Cuts a long text after its last whole character that fits.
    void PutText(int offset, int width, const QString &text);
    // Writes nothing and returns false when the text does not fit whole.
    bool PutWholeText(int offset, int width, const QString &text);
    // Base64 of the UTF-8 bytes; a long text loses whole characters before it
    // is encoded, so the field always holds valid Base64 of a valid text.
    void PutBase64Text(int offset, int width, const QString &text);
    void PutInt32(int offset, qint32 value);
    void PutInt64(int offset, qint64 value);
    void PutUInt8(int offset, quint8 value);

    QString Text(int offset, int width) const;
    QString Base64Text(int offset, int width) const;
    qint32 Int32(int offset) const;
    qint64 Int64(int offset) const;
    quint8 UInt8(int offset) const;

    const QByteArray &Bytes() const { return m_bytes; }

    // The longest prefix of at most maxBytes that ends on a character boundary.
    static QByteArray CutUtf8(const QByteArray &utf8, int maxBytes);

private:
    QByteArray m_bytes;
};
