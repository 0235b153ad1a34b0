#include "PlayerResources.h"

#include <QtGlobal>

void InitPlayerResources()
{
    Q_INIT_RESOURCE(vyn_player_images);
}
