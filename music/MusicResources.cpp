#include "MusicResources.h"

#include <QtGlobal>

void InitMusicResources()
{
    Q_INIT_RESOURCE(vyn_music_images);
}
