#pragma once

#include "InstalledRole.h"

#include <QString>
#include <QVariant>

// What the pages and dialogs below the shell ask of the window's page area
// and bars: which page shows, the navigator's entry and the search box. The
// main window implements it and installs itself while it exists.
class PageNavigator : public InstalledRole<PageNavigator>
{
public:
    virtual ~PageNavigator() = default;

    virtual void ShowFileSystemPage() = 0;
    virtual void ShowRecyclePage() = 0;
    virtual void SelectHomeItem() = 0;
    virtual void SelectStarItem() = 0;
    // Whether the window is shown (not hidden to the tray).
    virtual bool IsWindowShown() = 0;
    // Runs a shortcut of the shortcut table; id 1 with a folder id as value
    // shows that folder in the file browser.
    virtual void ActivateShortcut(int id, QVariant value = QVariant()) = 0;
    // The offline-task dialog; whether it was accepted.
    virtual bool NewLinkTask() = 0;
    virtual void ClearSearchText() = 0;
    virtual void FocusSearchEdit() = 0;
};
