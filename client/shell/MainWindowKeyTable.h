#pragma once

#include "client/widgets/KeyTarget.h"

// What each id of the shortcut table does, as data: some ids act on the
// window whatever shows, the others are keys of the list page that shows. The
// main window looks the entry up and runs the action or hands the key on.
class MainWindowKeyTable
{
public:
    // The list page a key acts on: the first visible of the files, share,
    // recycle and transfer pages.
    enum class Page { None, Files, Share, Recycle, Transfer };
    // The window's, whatever page shows.
    enum class Action {
        None,
        ShowFiles,
        ShowTransfers,
        ShowShares,
        ShowRecycle,
        ShowUploads,
        ShowDownloads,
        ShowReceived,
        ShowLinkTasks,
        Settings,
        // The files page's find bar, whichever page shows.
        Find,
        SignOut,
        Exit,
    };
    using Key = KeyTarget::Key;
    struct Entry
    {
        Action action = Action::None;
        // The visible page's key, when there is no action.
        Key key = Key::None;
        // The step keys with Shift grow the selection.
        bool extend = false;
    };

    // Id 1 of the table: the files page (with a folder, that folder).
    static constexpr int kFilesId = 1;

    // What id does while page shows; an empty entry for an id that does
    // nothing there.
    static Entry Lookup(int id, Page page);
};
