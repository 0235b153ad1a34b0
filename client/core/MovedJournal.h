#pragma once

#include <QString>

// What stood where one of a store's journal files belongs and kept SQLite
// from the store, moved aside under another name so that the store loads.
struct MovedJournal
{
    // Where it went.
    QString aside;
    // A symbolic link, moved itself; what it points to is never touched.
    bool link = false;
};
