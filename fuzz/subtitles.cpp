// The video player's subtitle readers: the input is a downloaded SubRip file
// (first byte even) or an Advanced SubStation one (odd), loaded from disk as
// the player loads it.

#include "FuzzSupport.h"
#include "player/Lyrics.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const bool subRip = input.Byte() % 2 == 0;
    const QString path = FuzzSupport::Home() + (subRip ? "/subtitle.srt" : "/subtitle.ass");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(input.Rest());
    file.close();

    player::Lyrics lyrics;
    lyrics.Load(path);
    for (const player::Lyrics::Cue &cue : lyrics.Cues()) {
        // A SubRip cue is kept only whole and in order; times never wrap.
        if (subRip && (cue.start < 0 || cue.end < cue.start))
            std::abort();
    }
    lyrics.GetText(0);
    lyrics.GetText(3599999);
    return 0;
}
