#pragma once

// What each id of the shortcut table does, as data: some ids act on the
// window whatever shows, the others on the list page that shows. The main
// window looks the action up and runs it.
class MainWindowKeyTable
{
public:
    // The list page a key acts on: the first visible of the files, share,
    // recycle and transfer pages.
    enum class Page { None, Files, Share, Recycle, Transfer };
    enum class Action {
        None,
        // The window's, whatever page shows.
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
        StepUp,
        StepDown,
        StepLeft,
        StepRight,
        // The files page's.
        FilesRefresh,
        FilesViewLeft,
        FilesViewRight,
        FilesRename,
        FilesSelectAll,
        FilesParent,
        FilesCopy,
        FilesPaste,
        FilesCut,
        FilesDelete,
        FilesOpen,
        FilesShare,
        FilesMove,
        FilesStar,
        FilesProperty,
        // The recycle bin's.
        RecycleRefresh,
        RecycleSelectAll,
        RecycleDelete,
        RecycleOpen,
        // My shares'.
        ShareRefresh,
        ShareSelectAll,
        ShareCopyLink,
        ShareCancel,
        ShareOpen,
        // The transfer page's visible tab's.
        TransferRefresh,
        TransferSelectAll,
        TransferCopyLink,
        TransferDelete,
        TransferOpen,
    };
    struct Entry
    {
        Action action = Action::None;
        // The step keys with Shift grow the selection.
        bool extend = false;
    };

    // Id 1 of the table: the files page (with a folder, that folder).
    static constexpr int kFilesId = 1;

    // What id does while page shows; None for an id without an action there.
    static Entry Lookup(int id, Page page);
};
