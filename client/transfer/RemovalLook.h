#pragma once

#include "client/core/RemovalToLook.h"

#include <QList>
#include <QString>

// The look at the disk of a removal that deletes local files: which items of
// each ticked download are its own (DownloadedItems::Proven). It runs on a
// worker of its own once the removal is recorded, reading each download's
// blocks and written items there, so that neither the window's thread nor a
// writer of the store waits on a read or a stat per item, and its result is
// stored with the removal. The queue deletes nothing of a task
// while its look is pending; a look an exit cuts short leaves the row
// without items, and the next start looks as it deletes.
class RemovalLook
{
public:
    // Starts the look at those tasks and returns at once.
    static void Start(const QList<RemovalToLook> &tasks);
    // Whether the task's look has not stored its result yet.
    static bool Pending(const QString &taskId);
};
