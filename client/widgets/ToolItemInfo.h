#pragma once

#include <QString>

// One command of a toolbar; the page chooses the command numbers.
struct ToolItemInfo
{
    int command = 0;
    // Empty for an icon-only item.
    QString text;
    QString icon;
    // Shown instead of the icon while the item is current, when not empty.
    QString currentIcon;
    // Recomputed by the bar.
    int width = 0;
    bool hovered = false;
    bool current = false;
    // Takes no room and is not drawn.
    bool hidden = false;
};
