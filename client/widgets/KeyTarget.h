#pragma once

// A list page that takes the shortcut table's list keys while it shows. The
// table says which keys a page takes; the page runs them.
class KeyTarget
{
public:
    enum class Key {
        None,
        // One row up or down; left and right in the files page's grid, the
        // previous and the next row in the other lists. Shift extends.
        StepUp,
        StepDown,
        StepLeft,
        StepRight,
        Refresh,
        SelectAll,
        Open,
        // The page's removal: delete, delete for ever, or cancel a share.
        Delete,
        // Copy the selected items, or the links of the selected shares or tasks.
        Copy,
        // The files page's own.
        Paste,
        Cut,
        Rename,
        Parent,
        ViewLeft,
        ViewRight,
        Share,
        Move,
        Star,
        Property,
    };

    virtual ~KeyTarget() = default;
    // extend: Shift was held with a step key.
    virtual void RunKey(Key key, bool extend) = 0;
};
