#include "TransferTables.h"

#include "TransferStatements.h"
#include "client/records/TransferCodes.h"
#include "common/Logger.h"

#include <QHash>
#include <QSqlError>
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

bool Select(QSqlQuery &query, const char *statement, const char *failText)
{
    query.setForwardOnly(true);
    if (query.exec(QString::fromLatin1(statement)))
        return true;
    Logger::GetInstance()->Write(
        LOG_ERROR, "%s: %s", failText, qPrintable(query.lastError().text()));
    return false;
}

QString Text(const QSqlQuery &query, int column)
{
    return query.value(column).toString();
}

TransferSegmentInfo ReadSegment(const QSqlQuery &query)
{
    TransferSegmentInfo segment;
    segment.blockid = Text(query, 0);
    segment.blockno = query.value(1).toInt();
    segment.segno = query.value(2).toInt();
    segment.segsize = query.value(3).toLongLong();
    segment.begin = query.value(4).toLongLong();
    segment.end = query.value(5).toLongLong();
    segment.loaded = query.value(6).toLongLong();
    segment.etag = Text(query, 7);
    segment.fileid = Text(query, 8);
    segment.taskid = Text(query, 9);
    return segment;
}

TransferBlockInfo ReadBlock(const QSqlQuery &query)
{
    TransferBlockInfo block;
    block.blockid = Text(query, 0);
    block.taskid = Text(query, 1);
    block.blockno = query.value(2).toInt();
    block.type = query.value(3).toInt();
    block.fileid = Text(query, 4);
    block.pick = Text(query, 5);
    block.name = Text(query, 6);
    block.localname = Text(query, 7);
    block.path = Text(query, 8);
    block.filesize = query.value(9).toLongLong();
    block.loaded = query.value(10).toLongLong();
    block.blocksize = query.value(11).toLongLong();
    block.begin = query.value(12).toLongLong();
    block.status = query.value(13).toInt();
    block.error = query.value(14).toInt();
    return block;
}

TransferFileInfo ReadTask(const QSqlQuery &query)
{
    TransferFileInfo task;
    task.taskid = Text(query, 0);
    task.type = query.value(1).toInt();
    TransferTables::SplitFileId(Text(query, 2), &task.fileid, &task.extra);
    task.parentid = Text(query, 3);
    task.name = Text(query, 4);
    task.localname = Text(query, 5);
    task.filesize = query.value(6).toLongLong();
    task.loaded = query.value(7).toLongLong();
    task.path = Text(query, 8);
    task.pick = Text(query, 9);
    task.sha1 = Text(query, 10);
    task.targetid = Text(query, 11);
    task.subfiles = query.value(12).toInt();
    task.modifytime = qint64(query.value(13).toInt());
    const int status = query.value(14).toInt();
    // A task that was waiting or running when the program ended comes back stopped.
    const bool ended = status == TASK_STATUS_FILE_FINISHED || status == TASK_STATUS_FOLDER_FINISHED;
    task.status = ended ? status : TASK_STATUS_STOPPED;
    task.error = query.value(15).toInt();
    return task;
}

// Fills the element in place: a load of 50,000 elements spares a copy each.
void ReadElement(const QSqlQuery &query, TransferElementInfo *element)
{
    element->taskid = Text(query, 0);
    element->type = query.value(1).toInt();
    element->fileid = Text(query, 2);
    element->parentid = Text(query, 3);
    element->name = Text(query, 4);
    element->localname = Text(query, 5);
    element->filesize = query.value(6).toLongLong();
    element->path = Text(query, 7);
    element->pick = Text(query, 8);
    element->sha1 = Text(query, 9);
    element->targetid = Text(query, 10);
    element->prehash = Text(query, 11);
    element->modifytime = query.value(12).toLongLong();
    element->status = query.value(13).toInt();
    element->error = query.value(14).toInt();
    element->errorcode = query.value(15).toInt();
    element->hashprogress = query.value(16).toInt();
    element->message = Text(query, 17);
    element->bucket = Text(query, 18);
    element->objectid = Text(query, 19);
    element->uploadid = Text(query, 20);
    element->elementtype = query.value(21).toInt();
}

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

QStringList TransferTables::CreateStatements()
{
    QStringList statements;
    for (const char *statement : kCreateStatements)
        statements.append(QString::fromLatin1(statement));
    return statements;
}

bool TransferTables::CreateTables(QSqlQuery &query, int direction)
{
    QStringList statements;
    for (const QString &statement : CreateStatements()) {
        QString create = statement;
        statements.append(create.replace(0, 12, QStringLiteral("create table if not exists")));
    }
    statements.append(direction == TRANSFER_UPLOAD
                          ? QStringLiteral("create index if not exists element_fileid on "
                                           "element(fileid, taskid)")
                          : QStringLiteral("create index if not exists element_pick on "
                                           "element(pick, taskid)"));
    statements.append(
        QStringLiteral("create index if not exists segment_blockid on segment(blockid)"));
    // A file that cannot even be checked for its tables will not be read either.
    for (const QString &statement : qAsConst(statements)) {
        if (!TransferStatements::Exec(query, statement, {}, "create table failed"))
            return false;
    }
    return true;
}

bool TransferTables::LoadSegments(QSqlQuery &query, QList<TransferSegmentInfo> *segments)
{
    if (!Select(query,
                "select * from segment order by blockid, segno",
                "Failed to select all segments"))
        return false;
    while (query.next())
        segments->append(ReadSegment(query));
    return true;
}

bool TransferTables::LoadBlocks(QSqlQuery &query,
                                const QList<TransferSegmentInfo> &segments,
                                QList<TransferBlockInfo> *blocks)
{
    if (!Select(query, "select * from block order by blockid", "Failed to select all blocks"))
        return false;
    int cursor = 0;
    while (query.next()) {
        TransferBlockInfo block = ReadBlock(query);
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
                break;
            }
            // Otherwise the segment's block row is gone: it is dropped.
        }
        blocks->append(block);
    }
    return true;
}

bool TransferTables::LoadTasks(QSqlQuery &query, QList<TransferFileInfo> *tasks)
{
    if (!Select(query, "select * from file", "Failed to select all files"))
        return false;
    QHash<QString, int> indexOf;
    while (query.next()) {
        tasks->append(ReadTask(query));
        indexOf.insert(tasks->last().taskid, tasks->size() - 1);
    }
    if (!Select(query, "select * from element", "Failed to select all element"))
        return false;
    while (query.next()) {
        const auto task = indexOf.constFind(Text(query, 0));
        if (task == indexOf.constEnd())
            continue;
        QList<TransferElementInfo> *list = ListOf(&(*tasks)[task.value()], query.value(21).toInt());
        if (!list)
            continue;
        list->append(TransferElementInfo());
        ReadElement(query, &list->last());
    }
    return true;
}

bool TransferTables::LoadTargets(QSqlQuery &query, QMap<QString, QPair<QString, QString>> *targets)
{
    if (!Select(query, "select * from target", "Failed to select all target"))
        return false;
    while (query.next())
        targets->insert(Text(query, 1), qMakePair(Text(query, 2), Text(query, 3)));
    return true;
}

bool TransferTables::LoadMd5s(QSqlQuery &query, QMap<QString, QString> *md5s)
{
    if (!Select(query, "select * from md5", "Failed to select all md5"))
        return false;
    while (query.next())
        md5s->insert(Text(query, 1), Text(query, 2));
    return true;
}

void TransferTables::SplitFileId(const QString &column, QString *fileId, QString *extra)
{
    if (column.isEmpty())
        return;
    const QStringList parts = column.split(QStringLiteral("@#$"), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        *fileId = parts.at(0);
    if (parts.size() >= 2)
        *extra = parts.at(1);
}
