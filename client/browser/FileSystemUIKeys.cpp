// The files page's keys of the shortcut table.
#include "FileSystemUI.h"
#include "client/browser/CFileView.h"

namespace {
// The view modes run 1 to 3 and wrap around.
int PreviousViewMode(int mode)
{
    // Mode 1 has nothing before it and goes to 3, while 3 goes to 2.
    return mode - 1 < FileSystemUI::kListMode ? FileSystemUI::kColumnMode : mode - 1;
}

int NextViewMode(int mode)
{
    // Mode 3 goes back to 1, while 1 goes to 2.
    return mode + 1 > FileSystemUI::kColumnMode ? FileSystemUI::kListMode : mode + 1;
}
} // namespace

// Answers the keys for browsing itself and passes the rest to RunCommandKey. Only the four step
// keys use extend.
void FileSystemUI::RunKey(Key key, bool extend)
{
    switch (key) {
    case Key::StepUp:
        StepUp(extend);
        break;
    case Key::StepDown:
        StepDown(extend);
        break;
    case Key::StepLeft:
        StepLeft(extend);
        break;
    case Key::StepRight:
        StepRight(extend);
        break;
    case Key::Refresh:
        RefreshView(true);
        break;
    case Key::ViewLeft:
        // The current mode is read from the browser at each press, so the step starts from the
        // mode in use however it was set.
        ChangeView(PreviousViewMode(m_browser->GetViewMode()));
        break;
    case Key::ViewRight:
        ChangeView(NextViewMode(m_browser->GetViewMode()));
        break;
    case Key::Rename:
        if (CFileView *view = GetCurrentView())
            view->RenameSelected();
        break;
    case Key::SelectAll:
        SelectAll();
        break;
    case Key::Parent:
        GoParentDir();
        break;
    default:
        RunCommandKey(key);
        break;
    }
}

// Reached only through the default case of RunKey, so a key listed there never gets here. A key in
// neither switch does nothing.
void FileSystemUI::RunCommandKey(Key key)
{
    switch (key) {
    case Key::Copy:
        CopySelected();
        break;
    case Key::Paste:
        PasteFiles();
        break;
    case Key::Cut:
        CutSelected();
        break;
    case Key::Delete:
        DeleteSelected();
        break;
    case Key::Open:
        OpenSelected();
        break;
    case Key::Share:
        ShareSelected();
        break;
    case Key::Move:
        MoveTo();
        break;
    case Key::Star:
        StarSelected();
        break;
    case Key::Property:
        ShowProperty();
        break;
    default:
        break;
    }
}
