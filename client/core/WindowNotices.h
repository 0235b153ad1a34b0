#pragma once

#include "InstalledRole.h"

#include <QString>

#include <functional>

// The notices and counts the window shows for the layers below it. The main
// window implements it and installs itself while it exists.
class WindowNotices : public InstalledRole<WindowNotices>
{
public:
    virtual ~WindowNotices() = default;

    // From any thread: on the GUI thread the call runs at once; from another
    // thread it is posted to the GUI thread. Either way it runs only while a
    // window is installed.
    static void Call(std::function<void(WindowNotices &)> call);

    // A toast on the visible page, or the window's own.
    virtual void ShowNotifyMessage(QString msg, int type) = 0;
    virtual void ResetNetError() = 0;
    virtual void UpdateTransferCount() = 0;
    virtual void ShowTransferNotification(int uploads, int downloads) = 0;
};
