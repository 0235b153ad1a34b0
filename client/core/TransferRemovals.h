#pragma once

#include <QMap>
#include <QStringList>

class QSqlQuery;

// The store's table of removals the user confirmed whose rows are still
// there: a task id and whether its local files go too. Made by the first
// removal recorded, so that a store without it loads as before and a
// program that does not know it reads the store as before.
class TransferRemovals
{
public:
    static bool Record(QSqlQuery &query, const QStringList &taskIds, bool deleteLocal);
    // Empty when the table is not there.
    static bool Read(QSqlQuery &query, QMap<QString, bool> *removals);
    static bool Drop(QSqlQuery &query, const QString &taskId);

    static const char *CreateStatement();
};
