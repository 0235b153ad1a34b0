#pragma once

#include "InstalledStandIn.h"
#include "client/core/PageRefresher.h"

// The window's pages and panels shown again, for tests of what changes them.
class PageRefresherStandIn : public InstalledStandIn<PageRefresher>
{
public:
    void RefreshFilePage() override {}
    void RefreshFolder(QString) override {}
    void RefreshLinkTaskPage() override {}
    void ReloadLabelList() override {}
    void ReloadShortcuts(bool) override {}
};
