#pragma once

#include "InstalledStandIn.h"
#include "client/core/WindowNotices.h"

// The window's notices and counts, for tests of what raises them.
class WindowNoticesStandIn : public InstalledStandIn<WindowNotices>
{
public:
    void ShowNotifyMessage(QString, int) override {}
    void ResetNetError() override {}
    void UpdateTransferCount() override {}
    void ShowTransferNotification(int, int) override {}
};
