#pragma once

#include "InstalledStandIn.h"
#include "client/core/PageNavigator.h"

// The window's page area and bars, for tests of the pages.
class PageNavigatorStandIn : public InstalledStandIn<PageNavigator>
{
public:
    void ShowFileSystemPage() override {}
    void ShowRecyclePage() override {}
    void SelectHomeItem() override {}
    void SelectStarItem() override {}
    bool IsWindowShown() override { return true; }
    void ActivateShortcut(int, QVariant) override {}
    bool NewLinkTask() override { return false; }
    void ClearSearchText() override {}
    void FocusSearchEdit() override {}
};
