#include "PlayerResources.h"

#include "common/widgets/WidgetHooks.h"
#include "player/DataCenter.h"
#include "resources/VynResources.h"

#include <QtGlobal>

void InitPlayerResources()
{
    InitVynResources();
    Q_INIT_RESOURCE(vyn_player_images);
    player::DataCenter::GetInstance()->Init();
    // The dialogs and the history's question ask for the client's pictures by name.
    WidgetHooks::SetImageSource({});
}
