#include "PhotoResources.h"

#include "common/widgets/WidgetHooks.h"
#include "resources/VynResources.h"

#include <QtGlobal>

void InitPhotoResources()
{
    InitVynResources();
    Q_INIT_RESOURCE(vyn_photo_images);
    // The remove box's title bar asks for the client's pictures by name.
    WidgetHooks::SetImageSource({});
}
