#include "LocalNames.h"

#include <QFile>

namespace {
// Longest extension a shortened name keeps; a longer one is part of the name.
constexpr int kKeptExtensionBytes = 32;

// Cuts characters off the end until the text takes at most bytes; never
// inside a surrogate pair.
void CutToBytes(QString *text, int bytes)
{
    if (text->size() > bytes)
        text->truncate(bytes);
    while (!text->isEmpty() && LocalNames::Bytes(*text) > bytes) {
        int cut = text->size() - 1;
        if (cut > 0 && text->at(cut).isLowSurrogate() && text->at(cut - 1).isHighSurrogate())
            --cut;
        text->truncate(cut);
    }
    if (!text->isEmpty() && text->at(text->size() - 1).isHighSurrogate())
        text->chop(1);
}
} // namespace

namespace LocalNames {
int Bytes(const QString &text)
{
    return QFile::encodeName(text).size();
}

QString Fit(QString base, const QString &tail)
{
    const int room = kMaxNameBytes - Bytes(tail);
    if (room <= 0) {
        QString whole = base + tail;
        CutToBytes(&whole, kMaxNameBytes);
        return whole;
    }
    CutToBytes(&base, room);
    return base + tail;
}

QString KeptExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || Bytes(name.mid(dot)) > kKeptExtensionBytes)
        return QString();
    return name.mid(dot);
}

QString Shortened(const QString &name)
{
    if (Bytes(name) <= kMaxNameBytes)
        return name;
    const QString extension = KeptExtension(name);
    return Fit(name.left(name.size() - extension.size()), extension);
}
} // namespace LocalNames
