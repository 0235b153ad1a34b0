#pragma once

#include "client/records/LocalItem.h"

#include <QList>
#include <QString>

class QSqlQuery;

// The download store's table of the local items each download wrote: every
// file its merge named and every folder its walk made, as each stood when
// written, and every file it took as it found it. Kept while the task's row
// is, finished or not: what "delete local files" may take. Made by the first
// item recorded, so that a store without it loads as before and an older
// program reads the store as before.
class TransferWritten
{
public:
    // One row per task and path: the latest item written there.
    static bool Record(QSqlQuery &query, const QString &taskId, const LocalItem &item);
    // At most limit of the task's items in path order, from the first (a
    // null after) or past the path after. Empty when the table is not
    // there; false when it could not be read.
    static bool Read(QSqlQuery &query,
                     const QString &taskId,
                     const QString &after,
                     int limit,
                     QList<LocalItem> *items);
    static bool Drop(QSqlQuery &query, const QString &taskId);
    // The rows of tasks that are gone (an older program removes a task without them).
    static bool DropStray(QSqlQuery &query);

    static const char *CreateStatement();
};
