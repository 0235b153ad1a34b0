#include "PhotoResources.h"

#include <QtGlobal>

void InitPhotoResources()
{
    Q_INIT_RESOURCE(vyn_photo_images);
}
