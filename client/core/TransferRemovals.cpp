#include "TransferRemovals.h"

#include "TransferStatements.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
bool HasTable(QSqlQuery &query)
{
    return query.exec(QStringLiteral(
               "select name from sqlite_master where type='table' and name='removal'"))
           && query.next();
}
} // namespace

const char *TransferRemovals::CreateStatement()
{
    return "create table if not exists removal(taskid text primary key, deletelocal int)";
}

bool TransferRemovals::Record(QSqlQuery &query, const QStringList &taskIds, bool deleteLocal)
{
    if (!TransferStatements::Exec(
            query, QString::fromLatin1(CreateStatement()), {}, "create table removal failed")) {
        return false;
    }
    for (const QString &taskId : taskIds) {
        if (!TransferStatements::Exec(
                query,
                QStringLiteral("INSERT OR REPLACE INTO removal(taskid, deletelocal)VALUES(?, ?)"),
                {taskId, deleteLocal ? 1 : 0},
                "RecordRemoval failed")) {
            return false;
        }
    }
    return true;
}

bool TransferRemovals::Read(QSqlQuery &query, QMap<QString, bool> *removals)
{
    if (!HasTable(query))
        return true;
    if (!TransferStatements::Exec(query,
                                  QStringLiteral("select taskid, deletelocal from removal"),
                                  {},
                                  "Failed to select all removal")) {
        return false;
    }
    while (query.next())
        removals->insert(query.value(0).toString(), query.value(1).toInt() != 0);
    return true;
}

bool TransferRemovals::Drop(QSqlQuery &query, const QString &taskId)
{
    if (!HasTable(query))
        return true;
    return TransferStatements::Exec(query,
                                    QStringLiteral("DELETE FROM removal WHERE taskid=?"),
                                    {taskId},
                                    "RemoveRemovalFromDB failed");
}
