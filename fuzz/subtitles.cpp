// The video player's subtitle readers: the input is a downloaded SubRip file
// (first byte even) or an Advanced SubStation one (odd), loaded from disk as
// the player loads it, and shown with the sync offset the service gives
// (the next four bytes, little-endian).

#include "FuzzSupport.h"
#include "player/Lyrics.h"

#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const bool subRip = input.Byte() % 2 == 0;
    const QByteArray offset = input.Take(4).leftJustified(4, '\0');
    const QString path = FuzzSupport::Home() + (subRip ? "/subtitle.srt" : "/subtitle.ass");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(input.Rest());
    file.close();

    player::Lyrics lyrics;
    lyrics.Load(path);
    for (const player::Lyrics::Cue &cue : lyrics.Cues()) {
        // Times never wrap: a time is -1 (unreadable) or a real one, and a
        // SubRip cue is kept only whole and in order.
        if (cue.start < -1 || cue.end < -1)
            std::abort();
        if (subRip && (cue.start < 0 || cue.end < cue.start))
            std::abort();
    }
    lyrics.SetOffset(qFromLittleEndian<qint32>(offset.constData()));
    for (const int ms : {0, 3599999, std::numeric_limits<int>::max()})
        lyrics.GetText(ms);
    return 0;
}
