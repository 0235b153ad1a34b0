#pragma once

#include <QString>

// One tab of the shortcut bar: a shortcut folder's name and id.
struct ShortcutBarItem
{
    QString name;
    QString fileId;
    // Pixels; 0 until the bar measures the tab.
    int width = 0;

    bool operator==(const ShortcutBarItem &other) const
    {
        return name == other.name && fileId == other.fileId;
    }
};
