#pragma once

#include <QString>

// One folder shortcut of the left bar.
struct ShortcutInfo
{
    QString name;
    QString id;
    // A folder moves in the list by getting a new key.
    double sort = 0;
};
