#pragma once

#include "client/core/DataCenter.h"
#include "client/widgets/WidgetSetup.h"
#include "common/widgets/CTipWindow.h"
#include "resources/VynResources.h"
#include "testing/support/WidgetFixture.h"

// What every main-window test needs once before its first window: a fixed
// font, the pictures, the widget hooks, and tips that stay until closed.
inline void StartMainWindowTests()
{
    WidgetFixture::UseFixedFont();
    InitVynResources();
    DataCenter::GetInstance()->InitPixmaps();
    InstallWidgetHooks();
    CTipWindow::SetTiming({0, 600000, 600000, 0, 0});
}
