/*
 * Registers the compiled-in pictures, outside any namespace because Q_INIT_RESOURCE requires that.
 */
#include "MusicResources.h"

#include "common/widgets/WidgetHooks.h"
#include "resources/VynResources.h"

#include <QtGlobal>

void InitMusicResources()
{
    InitVynResources();
    Q_INIT_RESOURCE(vyn_music_images);
    WidgetHooks::SetImageSource({});
}
