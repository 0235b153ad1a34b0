/*
 * Gives the controls a static engine object, which lasts until the process ends, and the hub its
 * subtitle store.
 */
#include "PlayerHooks.h"

#include "EngineMedia.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"

namespace player {

void InstallPlayerHooks()
{
    static EngineMedia s_media;
    MediaControl::SetInstance(&s_media);
    DataCenter::GetInstance()->SetSubtitleTarget(Lyrics::GetInstance());
}

} // namespace player
