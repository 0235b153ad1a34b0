/*
 * Answers which action or page key a shortcut id stands for while a given list page shows. The
 * knowledge sits in one constant table, and the lookup walks it from the top and returns the first
 * row that fits both id and page. No state is kept, so the same id and page give the same entry
 * each time. A new shortcut needs only a new row.
 */
#include "MainWindowKeyTable.h"

namespace {
using Action = MainWindowKeyTable::Action;
using Page = MainWindowKeyTable::Page;
using Key = MainWindowKeyTable::Key;

// Each row sets either an action or a key and leaves the other at None. OnShortcutActived relies
// on this, as it tests the action first and would not reach a key beside it.
struct Row
{
    int id;
    // None: on every page.
    Page page;
    Action action;
    Key key;
    // True only for ids 28 to 31, which repeat the step keys of 24 to 27.
    bool extend;
};

// The ids are those of the shortcut table.
constexpr Row kRows[] = {
    {1, Page::None, Action::ShowFiles, Key::None, false},
    {2, Page::None, Action::ShowTransfers, Key::None, false},
    {3, Page::None, Action::ShowShares, Key::None, false},
    {4, Page::None, Action::ShowRecycle, Key::None, false},
    {5, Page::None, Action::ShowUploads, Key::None, false},
    {6, Page::None, Action::ShowDownloads, Key::None, false},
    {7, Page::None, Action::ShowReceived, Key::None, false},
    {8, Page::None, Action::ShowLinkTasks, Key::None, false},
    {9, Page::None, Action::Settings, Key::None, false},
    {38, Page::None, Action::Settings, Key::None, false},
    {14, Page::None, Action::Find, Key::None, false},
    {15, Page::None, Action::SignOut, Key::None, false},
    {16, Page::None, Action::Exit, Key::None, false},
    {24, Page::None, Action::None, Key::StepUp, false},
    {30, Page::None, Action::None, Key::StepUp, true},
    {26, Page::None, Action::None, Key::StepDown, false},
    {31, Page::None, Action::None, Key::StepDown, true},
    {25, Page::None, Action::None, Key::StepLeft, false},
    {28, Page::None, Action::None, Key::StepLeft, true},
    {27, Page::None, Action::None, Key::StepRight, false},
    {29, Page::None, Action::None, Key::StepRight, true},

    {10, Page::Files, Action::None, Key::Refresh, false},
    {11, Page::Files, Action::None, Key::ViewLeft, false},
    {12, Page::Files, Action::None, Key::ViewRight, false},
    {13, Page::Files, Action::None, Key::Rename, false},
    {17, Page::Files, Action::None, Key::SelectAll, false},
    {23, Page::Files, Action::None, Key::Parent, false},
    {18, Page::Files, Action::None, Key::Copy, false},
    {19, Page::Files, Action::None, Key::Paste, false},
    {20, Page::Files, Action::None, Key::Cut, false},
    {21, Page::Files, Action::None, Key::Delete, false},
    {22, Page::Files, Action::None, Key::Open, false},
    {34, Page::Files, Action::None, Key::Share, false},
    {35, Page::Files, Action::None, Key::Move, false},
    {36, Page::Files, Action::None, Key::Star, false},
    {37, Page::Files, Action::None, Key::Property, false},

    {10, Page::Recycle, Action::None, Key::Refresh, false},
    {17, Page::Recycle, Action::None, Key::SelectAll, false},
    {21, Page::Recycle, Action::None, Key::Delete, false},
    {22, Page::Recycle, Action::None, Key::Open, false},

    {10, Page::Share, Action::None, Key::Refresh, false},
    {17, Page::Share, Action::None, Key::SelectAll, false},
    {18, Page::Share, Action::None, Key::Copy, false},
    {21, Page::Share, Action::None, Key::Delete, false},
    {22, Page::Share, Action::None, Key::Open, false},

    {10, Page::Transfer, Action::None, Key::Refresh, false},
    {17, Page::Transfer, Action::None, Key::SelectAll, false},
    {18, Page::Transfer, Action::None, Key::Copy, false},
    {21, Page::Transfer, Action::None, Key::Delete, false},
    {22, Page::Transfer, Action::None, Key::Open, false},
};
} // namespace

// An id may have one row per page: 18 is Copy on the files, share and transfer pages but has no
// row for the recycle page, so there it gives an empty entry.
MainWindowKeyTable::Entry MainWindowKeyTable::Lookup(int id, Page page)
{
    for (const Row &row : kRows) {
        // With page None only the rows for every page can match. No id has both such a row and a
        // page's own; if one did, the upper row would win.
        if (row.id == id && (row.page == Page::None || row.page == page))
            return {row.action, row.key, row.extend};
    }
    // The defaults of Entry: no action, no key, no extend. The caller then does nothing.
    return {};
}
