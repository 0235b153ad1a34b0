#pragma once

#include <QtGlobal>

// One row of the keyboard shortcut table: a key combination and its command id.
struct ShortcutKeyInfo
{
    int id = 0;
    int key = 0;
    qint64 modifiers = 0;
    bool disabled = false;
};
