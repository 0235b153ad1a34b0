/*
 * Holds the one process-wide MediaControl pointer, null until installed and not owned.
 */
#include "MediaControl.h"

namespace player {

namespace {
MediaControl *s_media = nullptr;
}

MediaControl *MediaControl::Instance()
{
    return s_media;
}

void MediaControl::SetInstance(MediaControl *media)
{
    s_media = media;
}

} // namespace player
