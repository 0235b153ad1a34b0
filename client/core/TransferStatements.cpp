/*
 * Turns transfer records into SQL writes and deletes on the file, element, block, segment, md5 and
 * target tables. The writers pair a statement with a list of values and pass both through Exec to
 * ExecEach, where statements are prepared, bound, executed and, on failure, logged. The caller's
 * QSqlQuery is reused from one statement to the next, so a row or an affected count has to be read
 * before the next call on it. Nothing here begins or ends a transaction: a method that runs
 * several statements can answer false with some of them already applied, and undoing those is up
 * to the caller.
 */
#include "TransferStatements.h"

#include "TransferDatabase.h"
#include "client/records/RecordUtility.h"
#include "client/records/TransferCodes.h"
#include "common/Logger.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The column that identifies an element within its task: file id for an upload, pick for any other
// direction. It has to stay in step with RecordUtility::ElementKey, which supplies the value
// compared with it, and with the element index that CreateTables builds.
QString KeyColumn(int direction)
{
    return direction == TRANSFER_UPLOAD ? QStringLiteral("fileid") : QStringLiteral("pick");
}

// SQL cannot bind a table or column name, so these two are pasted into the text and must be fixed
// names from the code; only the value is bound. "md5" and "taskid" give "DELETE FROM md5 where
// taskid=?". Matching no row still counts as success.
bool DeleteBy(QSqlQuery &query,
              const char *table,
              const char *column,
              const QString &value,
              const char *failText)
{
    const QString statement = QStringLiteral("DELETE FROM %1 where %2=?")
                                  .arg(QLatin1String(table), QLatin1String(column));
    return TransferStatements::Exec(query, statement, {value}, failText);
}

// The order has to match the column list of the INSERT in InsertSegmentToDB, as binding goes by
// position alone. The task id is passed in from the block; the segment's own taskid field is not
// consulted.
QVariantList SegmentRow(const TransferSegmentInfo &segment, const QString &taskId)
{
    return {segment.blockid,
            segment.blockno,
            segment.segno,
            segment.segsize,
            segment.begin,
            segment.end,
            segment.loaded,
            segment.etag,
            segment.fileid,
            taskId};
}
} // namespace

// Clears *exists first, so a failed lookup leaves false there as well; only the return value tells
// a missing table from a lookup that did not run.
bool TransferStatements::LookUpTable(QSqlQuery &query, const char *table, bool *exists)
{
    *exists = false;
    if (!Exec(query,
              QStringLiteral("select name from sqlite_master where type='table' and name=?"),
              {QString::fromLatin1(table)},
              "table lookup failed")) {
        return false;
    }
    *exists = query.next();
    return true;
}

bool TransferStatements::ExecIfTable(QSqlQuery &query,
                                     const char *table,
                                     const QString &statement,
                                     const QVariantList &values,
                                     const char *failText)
{
    bool exists = false;
    // A failed lookup must not pass for a missing table, or the caller would take a change that
    // was never tried as done.
    if (!LookUpTable(query, table, &exists))
        return false;
    // SQLite refuses to prepare a statement that names a missing table, so the test has to come
    // first.
    return !exists || Exec(query, statement, values, failText);
}

bool TransferStatements::HasColumn(QSqlQuery &query, const char *table, const char *column)
{
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table))))
        return false;
    while (query.next()) {
        // In a table_info row, value 0 is the column's number and value 1 its name. The comparison
        // is case-sensitive.
        if (query.value(1).toString() == QLatin1String(column))
            return true;
    }
    return false;
}

// Wraps the values as a single row. An empty list is still one row, so a statement without
// placeholders runs once.
bool TransferStatements::Exec(QSqlQuery &query,
                              const QString &statement,
                              const QVariantList &values,
                              const char *failText)
{
    return ExecEach(query, statement, {values}, failText);
}

// Rows are not undone on failure: if the second of three fails, the first stays applied and the
// third is never tried. An empty list of rows only prepares the statement and executes nothing. A
// refused run returns before anything is attempted and so writes no log line.
bool TransferStatements::ExecEach(QSqlQuery &query,
                                  const QString &statement,
                                  const QList<QVariantList> &rows,
                                  const char *failText)
{
    // Past a failure for space SQLite may have ended the transaction: a
    // statement now would run, and be kept, on its own.
    if (TransferDatabase::RunRefused())
        return false;
    // A failed prepare skips the loop and ends in the same failure branch as a failed execution.
    bool ok = TransferDatabase::Prepare(query, statement);
    for (int row = 0; ok && row < rows.size(); ++row) {
        const QVariantList &values = rows.at(row);
        for (int i = 0; i < values.size(); ++i) {
            // A null text would be stored as NULL, which no "=?" condition finds again.
            const QVariant &value = values.at(i);
            // A default-constructed QString is null as well as empty, so a field nobody filled in
            // arrives here as null text. Only text is replaced; a null variant of another type is
            // bound as it is.
            const bool nullText = value.type() == QVariant::String && value.isNull();
            query.bindValue(i, nullText ? QVariant(QStringLiteral("")) : value);
        }
        // Runs the statement prepared above again with this row's bindings; every row therefore
        // needs one value for each placeholder.
        ok = query.exec();
    }
    if (!ok) {
        // The query still carries the error of the step that failed, so both the note and the log
        // line must come before it is used again.
        TransferDatabase::NoteStatementFailure(query);
        Logger::GetInstance()->Write(
            LOG_INFO, "%s: %s", failText, qPrintable(query.lastError().text()));
    }
    return ok;
}

// The caller decides between update and insert; no look-up is made here. The update writes size,
// progress, sub-file count, status and error only, and answers true even when no row has that task
// id. The insert fails if the task id is already stored, because it is the table's primary key.
bool TransferStatements::InsertFileToDB(QSqlQuery &query, const TransferFileInfo &task, bool update)
{
    if (update)
        return Exec(
            query,
            QStringLiteral("UPDATE file SET filesize=?, loaded=? , subfiles=?, status=?, "
                           "error=? WHERE taskid=?"),
            {task.filesize, task.loaded, task.subfiles, task.status, task.error, task.taskid},
            "InsertFileToDB failed");
    return Exec(
        query,
        QStringLiteral("INSERT INTO file(taskid, type, fileid, parentid, name, localname, "
                       "filesize, loaded,path, pick, sha1, targetid, subfiles, modifytime, "
                       "status, error)VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {task.taskid,
         task.type,
         task.fileid,
         task.parentid,
         task.name,
         task.localname,
         task.filesize,
         task.loaded,
         task.path,
         task.pick,
         task.sha1,
         task.targetid,
         task.subfiles,
         task.modifytime,
         task.status,
         task.error},
        "InsertFileToDB failed");
}

// A task id without a row changes nothing and still answers true.
bool TransferStatements::UpdateFileLocalName(QSqlQuery &query, const TransferFileInfo &task)
{
    return Exec(query,
                QStringLiteral("UPDATE file SET localname=? WHERE taskid=?"),
                {task.localname, task.taskid},
                "UpdateFileLocalName failed");
}

bool TransferStatements::UpdateBlockLocalName(QSqlQuery &query, const TransferBlockInfo &block)
{
    return Exec(query,
                QStringLiteral("UPDATE block SET localname=? WHERE blockid=?"),
                {block.localname, block.blockid},
                "UpdateBlockLocalName failed");
}

// Tries the update first and inserts only if it touched no row. For an upload the condition reads
// "WHERE fileid=? AND taskid=?". The update also sets elementtype, so saving a stored element with
// another list code moves its row to that list instead of adding a second one. Columns the update
// does not name, such as path, filesize and sha1, keep their values from the insert.
bool TransferStatements::InsertElementToDB(QSqlQuery &query,
                                           int direction,
                                           const TransferElementInfo &element,
                                           const QString &taskId,
                                           int list)
{
    const QString key = RecordUtility::ElementKey(element, direction);
    // The update is the look-up: a row it changed exists, and only then is
    // there nothing to insert. The task id in the condition keeps two tasks
    // of one cloud file apart.
    const bool updated = Exec(query,
                              QStringLiteral("UPDATE element SET fileid=?, name=?, localname=?, "
                                             "status=?, error=?, errorcode=?, hashprogress=?, "
                                             "message=?, bucket=?,objectid=?, uploadid=?, "
                                             "elementtype=? WHERE %1=? AND taskid=?")
                                  .arg(KeyColumn(direction)),
                              {element.fileid,
                               element.name,
                               element.localname,
                               element.status,
                               element.error,
                               element.errorcode,
                               element.hashprogress,
                               element.message,
                               element.bucket,
                               element.objectid,
                               element.uploadid,
                               list,
                               key,
                               taskId},
                              "InsertElementToDB failed");
    // A failed update says nothing about whether the row exists. Going on to insert could store
    // the element twice, since the element table has no unique key to reject it.
    if (!updated)
        return false;
    // SQLite counts the rows the condition matched, even when the new values equal the old ones,
    // so saving an unchanged element still counts as found.
    if (query.numRowsAffected() > 0)
        return true;
    // The first value is the taskId argument, the same one the update searched by, so the next
    // save finds this row.
    return Exec(query,
                QStringLiteral("INSERT INTO element(taskid, type, fileid, parentid, name, "
                               "localname, filesize, path,pick, sha1, targetid, prehash, "
                               "modifytime, status, error, errorcode, hashprogress, message, "
                               "bucket, objectid, uploadid, elementtype)VALUES(?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {taskId,
                 element.type,
                 element.fileid,
                 element.parentid,
                 element.name,
                 element.localname,
                 element.filesize,
                 element.path,
                 element.pick,
                 element.sha1,
                 element.targetid,
                 element.prehash,
                 element.modifytime,
                 element.status,
                 element.error,
                 element.errorcode,
                 element.hashprogress,
                 element.message,
                 element.bucket,
                 element.objectid,
                 element.uploadid,
                 list},
                "InsertElementToDB failed");
}

// As with tasks, the caller chooses the branch. Layout columns such as blocksize and begin are
// written by the insert only, so a block that is cut differently needs its old row removed first.
// Inserting a block id that is already stored fails on the primary key.
bool TransferStatements::InsertBlockToDB(QSqlQuery &query,
                                         const TransferBlockInfo &block,
                                         bool update)
{
    if (update)
        return Exec(query,
                    QStringLiteral("UPDATE block SET loaded=?, status=?, error=? WHERE blockid=?"),
                    {block.loaded, block.status, block.error, block.blockid},
                    "InsertBlockToDB failed");
    return Exec(query,
                QStringLiteral("INSERT INTO block(blockid, taskid, blockno, type, fileid, pick, "
                               "name, localname,path, filesize, loaded, blocksize, begin, status, "
                               "error)VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {block.blockid,
                 block.taskid,
                 block.blockno,
                 block.type,
                 block.fileid,
                 block.pick,
                 block.name,
                 block.localname,
                 block.path,
                 block.filesize,
                 block.loaded,
                 block.blocksize,
                 block.begin,
                 block.status,
                 block.error},
                "InsertBlockToDB failed");
}

// One probe decides for the whole block: either all its segments are inserted or all are updated.
// The first write must therefore hold the complete set. With segments 0 to 2 stored, a later call
// with 0 to 3 updates three rows, matches none for segment 3 and still answers true.
bool TransferStatements::InsertSegmentToDB(QSqlQuery &query, const TransferBlockInfo &block)
{
    // A block without segments answers false with no statement run and nothing logged.
    if (block.segments.isEmpty())
        return false;
    if (!Exec(query,
              QStringLiteral("select 1 from segment where blockid=? limit 1"),
              {block.blockid},
              "InsertSegmentToDB lookup failed"))
        return false;
    // Has to be read before the query is reused; finish() then ends the select so that it is not
    // still open when the writes start.
    const bool exists = query.next();
    query.finish();
    for (const TransferSegmentInfo &segment : block.segments) {
        const bool ok = exists
                            ? Exec(query,
                                   QStringLiteral("UPDATE segment SET loaded=?, etag=? WHERE "
                                                  "blockid=? AND segno=?"),
                                   {segment.loaded, segment.etag, segment.blockid, segment.segno},
                                   "InsertSegmentToDB failed")
                            : Exec(query,
                                   QStringLiteral("INSERT INTO segment(blockid, blockno, segno, "
                                                  "segsize, begin, end, loaded, etag, fileid, "
                                                  "taskid)VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   SegmentRow(segment, block.taskid),
                                   "InsertSegmentToDB failed");
        if (!ok)
            return false;
    }
    return true;
}

// The key goes into the md5 column. No unique key guards the table, so a repeated call adds
// another row, and LoadMd5s then keeps the one it reads last.
bool TransferStatements::InsertMd5ToDB(QSqlQuery &query,
                                       const QString &taskId,
                                       const QString &key,
                                       const QString &sha1)
{
    return Exec(query,
                QStringLiteral("INSERT INTO md5(taskid, md5, sha1)VALUES(?, ?, ?)"),
                {taskId, key, sha1},
                "InsertMd5ToDB failed");
}

bool TransferStatements::InsertTargetToDB(QSqlQuery &query,
                                          const QString &taskId,
                                          const QString &path,
                                          const QString &target,
                                          const QString &lockId)
{
    // A path that does not contain the task id is skipped and still answers true, so true does not
    // prove that a row was written. For task "42", "/tmp/42/a" is stored and "/tmp/a" is not. An
    // empty task id is contained in every path.
    if (!path.contains(taskId))
        return true;
    return Exec(
        query,
        QStringLiteral("INSERT INTO target(taskid, path, target, lockid)VALUES(?, ?, ?, ?)"),
        {taskId, path, target, lockId},
        "InsertTargetToDB failed");
}

// Removes the task's own row only. The schema has no cascading deletes, so rows in the other
// tables need their own calls.
bool TransferStatements::RemoveFileFromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "file", "taskid", taskId, "RemoveFileFromDB failed");
}

bool TransferStatements::RemoveAllElementFromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "element", "taskid", taskId, "RemoveAllElementFromDB failed");
}

// Lets a caller delete a large task in steps. With 2,500 rows and a limit of 1,000, successive
// calls remove 1,000, 1,000 and 500. The inner select applies the limit because a plain DELETE
// accepts LIMIT only in specially built SQLite libraries. SQLite reads a negative limit as no
// limit.
bool TransferStatements::RemovePiece(
    QSqlQuery &query, const char *table, const QString &taskId, int limit, int *removed)
{
    *removed = 0;
    const QString statement
        = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE taskid=? "
                         "LIMIT ?)")
              .arg(QLatin1String(table));
    bool exists = false;
    if (!LookUpTable(query, table, &exists))
        return false;
    // The lookup is done here and not through ExecIfTable, whose true does not tell whether the
    // delete ran; the affected count below has a meaning only if it did.
    if (!exists)
        return true;
    if (!Exec(query, statement, {taskId, limit}, "RemovePiece failed"))
        return false;
    *removed = query.numRowsAffected();
    return true;
}

bool TransferStatements::RemoveElementsFromDB(QSqlQuery &query, const QString &taskId, int list)
{
    return Exec(query,
                QStringLiteral("DELETE FROM element WHERE taskid=? AND elementtype=?"),
                {taskId, list},
                "RemoveElementsFromDB failed");
}

// The row must also be in the given list. If the element has been saved to another list since,
// nothing matches, the row stays and the answer is still true.
bool TransferStatements::RemoveElementFromDB(QSqlQuery &query,
                                             int direction,
                                             const TransferElementInfo &element,
                                             const QString &taskId,
                                             int list)
{
    return Exec(query,
                QStringLiteral("DELETE FROM element WHERE taskid=? AND %1=? AND elementtype=?")
                    .arg(KeyColumn(direction)),
                {taskId, RecordUtility::ElementKey(element, direction), list},
                "RemoveElementFromDB failed");
}

// Leaves the segments of these blocks in place; they go through RemoveAllSegmentFromDB.
bool TransferStatements::RemoveAllBlockFromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "block", "taskid", taskId, "RemoveAllBlockFromDB failed");
}

bool TransferStatements::RemoveBlockFromDB(QSqlQuery &query, const QString &blockId)
{
    return DeleteBy(query, "block", "blockid", blockId, "RemoveBlockFromDB failed");
}

// Segment rows carry the task id themselves, so this works whether or not their block rows still
// exist.
bool TransferStatements::RemoveAllSegmentFromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "segment", "taskid", taskId, "RemoveAllSegmentFromDB failed");
}

// Once a block's segments are gone, the next InsertSegmentToDB for it finds none and inserts the
// full set again.
bool TransferStatements::RemoveSegmentsFromDB(QSqlQuery &query, const QString &blockId)
{
    return DeleteBy(query, "segment", "blockid", blockId, "RemoveSegmentsFromDB failed");
}

bool TransferStatements::CleanMd5FromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "md5", "taskid", taskId, "CleanMd5FromDB failed");
}

bool TransferStatements::CleanTargetFromDB(QSqlQuery &query, const QString &taskId)
{
    return DeleteBy(query, "target", "taskid", taskId, "CleanTargetFromDB failed");
}

// Matches the whole path exactly, not as a prefix, and removes every row with that path whichever
// task it belongs to.
bool TransferStatements::RemoveTargetFromDB(QSqlQuery &query, const QString &path)
{
    return DeleteBy(query, "target", "path", path, "RemoveTargetFromDB failed");
}
