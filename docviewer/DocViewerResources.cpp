/*
 * Prepares the viewer's pictures in one call, registering the compiled-in resources before the hub
 * loads its images.
 */
#include "DocViewerResources.h"

#include "CLoginData.h"
#include "common/widgets/WidgetHooks.h"
#include "resources/VynResources.h"

namespace docviewer {

void InitDocViewerResources()
{
    InitVynResources();
    CLoginData::GetInstance()->LoadImages();
    WidgetHooks::SetImageSource({});
}

} // namespace docviewer
