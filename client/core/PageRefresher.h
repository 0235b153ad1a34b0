#pragma once

#include "InstalledRole.h"

#include <QString>

// What changed elsewhere and must show again on a page or panel of the
// window: the open folder, the offline tasks, the labels and the shortcut
// bar. The main window implements it and installs itself while it exists.
class PageRefresher : public InstalledRole<PageRefresher>
{
public:
    virtual ~PageRefresher() = default;

    // The files page, when it shows.
    virtual void RefreshFilePage() = 0;
    // After items were saved into that folder from elsewhere.
    virtual void RefreshFolder(QString folderId) = 0;
    virtual void RefreshLinkTaskPage() = 0;
    virtual void ReloadLabelList() = 0;
    virtual void ReloadShortcuts(bool fetch) = 0;
};
