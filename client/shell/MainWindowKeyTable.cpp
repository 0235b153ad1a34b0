#include "MainWindowKeyTable.h"

namespace {
using Action = MainWindowKeyTable::Action;
using Page = MainWindowKeyTable::Page;

struct Row
{
    int id;
    // None: on every page.
    Page page;
    Action action;
    bool extend;
};

// The ids are those of the shortcut table.
constexpr Row kRows[] = {
    {1, Page::None, Action::ShowFiles, false},
    {2, Page::None, Action::ShowTransfers, false},
    {3, Page::None, Action::ShowShares, false},
    {4, Page::None, Action::ShowRecycle, false},
    {5, Page::None, Action::ShowUploads, false},
    {6, Page::None, Action::ShowDownloads, false},
    {7, Page::None, Action::ShowReceived, false},
    {8, Page::None, Action::ShowLinkTasks, false},
    {9, Page::None, Action::Settings, false},
    {38, Page::None, Action::Settings, false},
    {14, Page::None, Action::Find, false},
    {15, Page::None, Action::SignOut, false},
    {16, Page::None, Action::Exit, false},
    {24, Page::None, Action::StepUp, false},
    {30, Page::None, Action::StepUp, true},
    {26, Page::None, Action::StepDown, false},
    {31, Page::None, Action::StepDown, true},
    {25, Page::None, Action::StepLeft, false},
    {28, Page::None, Action::StepLeft, true},
    {27, Page::None, Action::StepRight, false},
    {29, Page::None, Action::StepRight, true},

    {10, Page::Files, Action::FilesRefresh, false},
    {11, Page::Files, Action::FilesViewLeft, false},
    {12, Page::Files, Action::FilesViewRight, false},
    {13, Page::Files, Action::FilesRename, false},
    {17, Page::Files, Action::FilesSelectAll, false},
    {23, Page::Files, Action::FilesParent, false},
    {18, Page::Files, Action::FilesCopy, false},
    {19, Page::Files, Action::FilesPaste, false},
    {20, Page::Files, Action::FilesCut, false},
    {21, Page::Files, Action::FilesDelete, false},
    {22, Page::Files, Action::FilesOpen, false},
    {34, Page::Files, Action::FilesShare, false},
    {35, Page::Files, Action::FilesMove, false},
    {36, Page::Files, Action::FilesStar, false},
    {37, Page::Files, Action::FilesProperty, false},

    {10, Page::Recycle, Action::RecycleRefresh, false},
    {17, Page::Recycle, Action::RecycleSelectAll, false},
    {21, Page::Recycle, Action::RecycleDelete, false},
    {22, Page::Recycle, Action::RecycleOpen, false},

    {10, Page::Share, Action::ShareRefresh, false},
    {17, Page::Share, Action::ShareSelectAll, false},
    {18, Page::Share, Action::ShareCopyLink, false},
    {21, Page::Share, Action::ShareCancel, false},
    {22, Page::Share, Action::ShareOpen, false},

    {10, Page::Transfer, Action::TransferRefresh, false},
    {17, Page::Transfer, Action::TransferSelectAll, false},
    {18, Page::Transfer, Action::TransferCopyLink, false},
    {21, Page::Transfer, Action::TransferDelete, false},
    {22, Page::Transfer, Action::TransferOpen, false},
};
} // namespace

MainWindowKeyTable::Entry MainWindowKeyTable::Lookup(int id, Page page)
{
    for (const Row &row : kRows) {
        if (row.id == id && (row.page == Page::None || row.page == page))
            return {row.action, row.extend};
    }
    return {};
}
