/*
 * Creates the tables and indexes of a transfer store and turns stored rows back into records.
 * CreateTables has to succeed first, as the loaders select from the tables without checking for
 * them. The Read functions pick columns by number, which ties them to the order in the create
 * statements. LoadSegments runs before LoadBlocks, which merges the sorted segments into their
 * blocks, while LoadTasks reads tasks and elements itself and joins them in memory. Each loader
 * ends in Finished, which tells a complete read from one that broke off.
 */
#include "TransferTables.h"

#include "SqliteRows.h"
#include "TransferStatements.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferLifecycle.h"
#include "common/Logger.h"

#include <QHash>
#include <QSqlQuery>

namespace {
// The column order of these statements is the file format: loads read by position.
const char *const kCreateStatements[] = {
    "create table file(taskid text primary key, type int, fileid text, parentid text, name text, "
    "localname text,filesize int, loaded int, path text, pick text, sha1 text, targetid "
    "text,subfiles int, modifytime int, status int, error int)",
    "create table element(taskid text, type int, fileid text, parentid text, name text, "
    "localname text,filesize int, path text, pick text, sha1 text, targetid text, prehash text, "
    "modifytime int, status int, error int, errorcode int, hashprogress int, message "
    "text,bucket text, objectid text, uploadid text, elementtype int)",
    "create table block(blockid text primary key, taskid text, blockno int, type int, fileid "
    "text, pick text, name text, localname text, path text,filesize int, loaded int, blocksize "
    "int, begin int, status int, error int)",
    "create table segment(blockid text, blockno int, segno int,segsize int, begin int, end int, "
    "loaded int,etag text, fileid text, taskid text)",
    "create table md5(taskid text, md5 text, sha1 text)",
    "create table target(taskid text, path text, target text, lockid text)",
};

// Both stores' indexes, apart from the element key's, which differs by direction.
const char *const kIndexStatements[] = {
    "create index if not exists segment_blockid on segment(blockid)",
    "create index if not exists segment_taskid on segment(taskid)",
    "create index if not exists block_taskid on block(taskid)",
    "create index if not exists md5_taskid on md5(taskid)",
    "create index if not exists target_taskid on target(taskid)",
    "create index if not exists target_path on target(path)",
};

// Logs a select that could not run or stopped inside its rows.
bool Finished(const SqliteRows &rows, const char *failText)
{
    // The row loop ends in the same way at the last row and at an error, so a loader has to ask
    // here before its result counts as complete.
    if (!rows.Failed())
        return true;
    Logger::GetInstance()->Write(LOG_ERROR, "%s: %s", failText, qPrintable(rows.Error()));
    return false;
}

// Positions 0 to 9 follow the create statement of the segment table. Sizes and offsets are read as
// 64-bit, since a position in a large file does not fit an int.
TransferSegmentInfo ReadSegment(const SqliteRows &row)
{
    TransferSegmentInfo segment;
    segment.blockid = row.Text(0);
    segment.blockno = row.Int(1);
    segment.segno = row.Int(2);
    segment.segsize = row.Int64(3);
    segment.begin = row.Int64(4);
    segment.end = row.Int64(5);
    segment.loaded = row.Int64(6);
    segment.etag = row.Text(7);
    segment.fileid = row.Text(8);
    segment.taskid = row.Text(9);
    return segment;
}

TransferBlockInfo ReadBlock(const SqliteRows &row)
{
    TransferBlockInfo block;
    block.blockid = row.Text(0);
    block.taskid = row.Text(1);
    block.blockno = row.Int(2);
    block.type = row.Int(3);
    block.fileid = row.Text(4);
    block.pick = row.Text(5);
    block.name = row.Text(6);
    // The name has to be read first: its column and text are both passed to this read of the local
    // name.
    block.localname = row.TextAs(7, 6, block.name);
    block.path = row.Text(8);
    block.filesize = row.Int64(9);
    block.loaded = row.Int64(10);
    block.blocksize = row.Int64(11);
    block.begin = row.Int64(12);
    block.status = row.Int(13);
    block.error = row.Int(14);
    return block;
}

TransferFileInfo ReadTask(const SqliteRows &row)
{
    TransferFileInfo task;
    task.taskid = row.Text(0);
    task.type = row.Int(1);
    // The column can hold two values. "12@#$abc" sets the file id to "12" and the extra text to
    // "abc"; without the marker the extra text is left alone.
    TransferTables::SplitFileId(row.Text(2), &task.fileid, &task.extra);
    task.parentid = row.Text(3);
    task.name = row.Text(4);
    task.localname = row.TextAs(5, 4, task.name);
    task.filesize = row.Int64(6);
    task.loaded = row.Int64(7);
    task.path = row.Text(8);
    task.pick = row.Text(9);
    task.sha1 = row.Text(10);
    task.targetid = row.Text(11);
    task.subfiles = row.Int(12);
    task.modifytime = qint64(row.Int(13));
    // The stored status passes through TransferLifecycle, so the loaded task can differ from its
    // row until it is written again.
    task.status = TransferLifecycle::TaskStatusOnLoad(row.Int(14));
    task.error = row.Int(15);
    return task;
}

// Fills the element in place: a load of 50,000 elements spares a copy each.
void ReadElement(const SqliteRows &row, TransferElementInfo *element)
{
    element->taskid = row.Text(0);
    element->type = row.Int(1);
    element->fileid = row.Text(2);
    element->parentid = row.Text(3);
    element->name = row.Text(4);
    element->localname = row.TextAs(5, 4, element->name);
    element->filesize = row.Int64(6);
    element->path = row.Text(7);
    element->pick = row.Text(8);
    element->sha1 = row.Text(9);
    element->targetid = row.Text(10);
    element->prehash = row.Text(11);
    element->modifytime = row.Int64(12);
    // An element's status is taken as stored, unlike a task's, which is translated on load.
    element->status = row.Int(13);
    element->error = row.Int(14);
    element->errorcode = row.Int(15);
    element->hashprogress = row.Int(16);
    element->message = row.Text(17);
    element->bucket = row.Text(18);
    element->objectid = row.Text(19);
    element->uploadid = row.Text(20);
    // The same column 21 from which LoadTasks chose the list, so the field and the list that holds
    // the element agree.
    element->elementtype = row.Int(21);
}

// Returns a pointer into the task itself, valid only while the task stays where it is. A code that
// names none of the three lists gives null, and the caller has to skip the row.
QList<TransferElementInfo> *ListOf(TransferFileInfo *task, int code)
{
    switch (code) {
    case ELEMENT_LIST_FINISHED:
        return &task->finished;
    case ELEMENT_LIST_FAILED:
        return &task->failed;
    case ELEMENT_LIST_PENDING:
        return &task->pending;
    default:
        return nullptr;
    }
}
} // namespace

// These are plain "create table" statements, which fail on a table that already exists;
// CreateTables rewrites them before running them.
QStringList TransferTables::CreateStatements()
{
    QStringList statements;
    for (const char *statement : kCreateStatements)
        statements.append(QString::fromLatin1(statement));
    return statements;
}

// Collects all statements first and then runs them in order, tables before indexes, because an
// index on a missing table fails. Each can be repeated without harm, so a run that stopped halfway
// can simply be started again. A table that exists keeps its columns as they are; none are added
// here.
bool TransferTables::CreateTables(QSqlQuery &query, int direction)
{
    QStringList statements;
    for (const QString &statement : CreateStatements()) {
        QString create = statement;
        // Replaces the first 12 characters, the length of "create table", so "create table md5("
        // becomes "create table if not exists md5(". Every create statement must therefore start
        // with exactly that text.
        statements.append(create.replace(0, 12, QStringLiteral("create table if not exists")));
    }
    // An element is found by task and key, and a task's elements by task:
    // one index by task first serves both; the one by key first, which an
    // older program made, goes so that no write keeps two.
    const QString key
        = direction == TRANSFER_UPLOAD ? QStringLiteral("fileid") : QStringLiteral("pick");
    // For an upload this drops element_fileid, and the next statement makes element_task_fileid on
    // (taskid, fileid). The column must be the one the row writers search by.
    statements.append(QStringLiteral("drop index if exists element_%1").arg(key));
    statements.append(
        QStringLiteral("create index if not exists element_task_%1 on element(taskid, %1)")
            .arg(key));
    // The deletes of a removed task's rows find them by task id, and the
    // upload's bookkeeping by key: without these each is a scan of its table.
    for (const char *index : kIndexStatements)
        statements.append(QString::fromLatin1(index));
    // A file that cannot even be checked for its tables will not be read either.
    for (const QString &statement : qAsConst(statements)) {
        if (!TransferStatements::Exec(query, statement, {}, "create table failed"))
            return false;
    }
    return true;
}

bool TransferTables::LoadSegments(QSqlQuery &query, QList<TransferSegmentInfo> *segments)
{
    // LoadBlocks depends on this order: segments of one block side by side, numbered upwards.
    SqliteRows rows(query, "select * from segment order by blockid, segno");
    while (rows.Next())
        segments->append(ReadSegment(rows));
    return Finished(rows, "Failed to select all segments");
}

// Merges two sorted lists in one pass, with a cursor that never moves back. Given segments a0, a1,
// b0, c0 and blocks a and c, block a takes a0 and a1 and stops at b0; block c passes over b0 and
// takes c0. The segments must come sorted as LoadSegments leaves them, and QString's comparison
// must agree with SQLite's byte order, as it does for ASCII ids.
bool TransferTables::LoadBlocks(QSqlQuery &query,
                                const QList<TransferSegmentInfo> &segments,
                                QList<TransferBlockInfo> *blocks)
{
    SqliteRows rows(query, "select * from block order by blockid");
    int cursor = 0;
    while (rows.Next()) {
        TransferBlockInfo block = ReadBlock(rows);
        // The next segment number allowed, so that entry i of the list is always segment i. From
        // 0, 1, 3, 4 only 0 and 1 are kept: the count stays at 2, and 3 and 4 are logged and left
        // out. A repeated number is left out in the same way.
        int expected = 0;
        for (; cursor < segments.size(); ++cursor) {
            const TransferSegmentInfo &segment = segments.at(cursor);
            if (segment.blockid == block.blockid) {
                if (segment.segno == expected) {
                    block.segments.append(segment);
                    ++expected;
                } else {
                    Logger::GetInstance()->Write(LOG_ERROR, "wrong seg no!!!");
                }
            } else if (block.blockid < segment.blockid) {
                // This segment belongs to a later block; the cursor stays on it for the next row.
                break;
            }
            // Otherwise the segment's block row is gone: it is dropped.
        }
        // A block for which no segment was found is still kept, with an empty list.
        blocks->append(block);
    }
    return Finished(rows, "Failed to select all blocks");
}

bool TransferTables::LoadTasks(QSqlQuery &query, QList<TransferFileInfo> *tasks)
{
    // Holds positions and not pointers, because the list may move its entries as it grows.
    QHash<QString, int> indexOf;
    {
        // The inner scope ends this reader before the second select starts on the same query.
        SqliteRows rows(query, "select * from file");
        while (rows.Next()) {
            tasks->append(ReadTask(rows));
            indexOf.insert(tasks->last().taskid, tasks->size() - 1);
        }
        // Without the full set of tasks, elements of the unread ones would be dropped as orphans,
        // so the load stops here.
        if (!Finished(rows, "Failed to select all files"))
            return false;
    }
    SqliteRows rows(query, "select * from element");
    while (rows.Next()) {
        // An element whose task row is gone is skipped, as is one with an unknown list code below;
        // neither makes the load fail.
        const auto task = indexOf.constFind(rows.Text(0));
        if (task == indexOf.constEnd())
            continue;
        QList<TransferElementInfo> *list = ListOf(&(*tasks)[task.value()], rows.Int(21));
        if (!list)
            continue;
        // Appends an empty element first so that ReadElement can fill it where it will stay.
        list->append(TransferElementInfo());
        ReadElement(rows, &list->last());
    }
    return Finished(rows, "Failed to select all element");
}

// Keyed by path, with target and lock id as the pair; the task id in column 0 is not passed on. If
// a path occurs in two rows, the one read later replaces the other.
bool TransferTables::LoadTargets(QSqlQuery &query, QMap<QString, QPair<QString, QString>> *targets)
{
    SqliteRows rows(query, "select * from target");
    while (rows.Next())
        targets->insert(rows.Text(1), qMakePair(rows.Text(2), rows.Text(3)));
    return Finished(rows, "Failed to select all target");
}

// Maps the md5 column to the sha1 column across all tasks, so equal keys of two tasks share one
// entry, the last one read.
bool TransferTables::LoadMd5s(QSqlQuery &query, QMap<QString, QString> *md5s)
{
    SqliteRows rows(query, "select * from md5");
    while (rows.Next())
        md5s->insert(rows.Text(1), rows.Text(2));
    return Finished(rows, "Failed to select all md5");
}

void TransferTables::SplitFileId(const QString &column, QString *fileId, QString *extra)
{
    // An empty column writes to neither output, so both keep what the caller put there.
    if (column.isEmpty())
        return;
    // Empty parts are skipped: "12@#$" yields just "12" and leaves the extra text untouched.
    // Anything after a second marker is ignored, so "a@#$b@#$c" gives "a" and "b".
    const QStringList parts = column.split(QStringLiteral("@#$"), Qt::SkipEmptyParts);
    // A column made up of markers alone leaves no parts at all, so the first part cannot be taken
    // unchecked.
    if (!parts.isEmpty())
        *fileId = parts.at(0);
    if (parts.size() >= 2)
        *extra = parts.at(1);
}
