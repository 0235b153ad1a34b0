/*
 * Stores local items per task in the SQLite table "written", running each statement on the
 * caller's query through TransferStatements. Record creates the table on demand just before it
 * inserts, so the other methods have to cope with its absence: Read looks it up first, and Drop
 * and DropStray go through ExecIfTable. The class holds no state between calls. Read serves a
 * task's rows in pages, with the path of the last item as the starting point of the next page.
 */
#include "TransferWritten.h"

#include "TransferStatements.h"

#include <QSqlQuery>
#include <QVariant>

const char *TransferWritten::CreateStatement()
{
    return "create table if not exists written(taskid text, path text, type int, size int, time "
           "int, inode text, birth int, primary key(taskid, path))";
}

// The create statement does nothing once the table exists, and when it fails the insert is
// skipped.
bool TransferWritten::Record(QSqlQuery &query, const QString &taskId, const LocalItem &item)
{
    // The inode as a text: SQLite's integers are signed.
    return TransferStatements::Exec(
               query, QString::fromLatin1(CreateStatement()), {}, "create table written failed")
           && TransferStatements::Exec(
               query,
               QStringLiteral("INSERT OR REPLACE INTO written(taskid, path, type, size, time, "
                              "inode, birth)VALUES(?, ?, ?, ?, ?, ?, ?)"),
               {taskId,
                item.path,
                item.type,
                item.size,
                item.time,
                QString::number(item.inode),
                item.birth},
               "RecordWritten failed");
}

// Items are appended and the list is not cleared first. With rows a, b and c and a limit of 2, a
// null after gives a and b, and after = b then gives c.
bool TransferWritten::Read(QSqlQuery &query,
                           const QString &taskId,
                           const QString &after,
                           int limit,
                           QList<LocalItem> *items)
{
    bool exists = false;
    if (!TransferStatements::LookUpTable(query, "written", &exists))
        return false;
    if (!exists)
        return true;
    // By the table's key, whose index finds a task's rows in path order.
    const QString columns = QStringLiteral("select path, type, size, time, inode, birth from "
                                           "written where taskid=? ");
    // Null marks the first page, not empty: an empty but non-null path takes the second form of
    // the query.
    const bool first = after.isNull();
    if (!TransferStatements::Exec(
            query,
            columns
                + (first ? QStringLiteral("order by path limit ?")
                         : QStringLiteral("and path>? order by path limit ?")),
            first ? QVariantList{taskId, limit} : QVariantList{taskId, after, limit},
            "Failed to select written")) {
        return false;
    }
    while (query.next()) {
        LocalItem item;
        item.path = query.value(0).toString();
        item.type = query.value(1).toInt();
        item.size = query.value(2).toLongLong();
        item.time = query.value(3).toLongLong();
        // Read back from text, as Record stores it: an inode above 9223372036854775807 does not
        // fit a signed 64-bit integer.
        item.inode = query.value(4).toString().toULongLong();
        item.birth = query.value(5).toLongLong();
        items->append(item);
    }
    return true;
}

bool TransferWritten::Drop(QSqlQuery &query, const QString &taskId)
{
    return TransferStatements::ExecIfTable(query,
                                           "written",
                                           QStringLiteral("DELETE FROM written WHERE taskid=?"),
                                           {taskId},
                                           "RemoveWrittenFromDB failed");
}

// A row is stray when no row of the table file carries its taskid.
bool TransferWritten::DropStray(QSqlQuery &query)
{
    return TransferStatements::ExecIfTable(
        query,
        "written",
        QStringLiteral("DELETE FROM written WHERE taskid NOT IN (SELECT taskid FROM file)"),
        {},
        "RemoveStrayWrittenFromDB failed");
}
