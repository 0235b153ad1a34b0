#pragma once

#include <QString>

// One row of the keyboard shortcut table: a key combination, its command id
// and how the settings page shows it.
struct ShortcutKeyInfo
{
    int id = 0;
    int key = 0;
    qint64 modifiers = 0;
    QString description;
    QString keyText;
    // Shown on the settings page but never matched.
    bool disabled = false;
};
