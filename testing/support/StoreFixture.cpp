/*
 * Makes transfer stores on files in one temporary folder and looks at the same files through
 * short-lived SQLite connections, apart from the store's own. Exec, Rows and ReadOnlyRows all pass
 * through WithConnection, which opens a file, runs the work and drops the connection again. Task,
 * Element and Block build records in memory only; nothing reaches a file until a test hands them
 * to a store. Direction 0 is download throughout, and other values are treated as upload.
 */
#include "StoreFixture.h"

#include "client/records/RecordUtility.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <atomic>

namespace {
// Numbers the connections, since Qt would replace an existing connection of the same name. Atomic,
// so that threads get different names too.
std::atomic<int> s_connection{0};

// Runs work on a connection of its own that is gone afterwards; false when
// the file did not open.
template<typename Work>
bool WithConnection(const QString &path, Work work, bool readOnly = false)
{
    const QString name = QStringLiteral("fixture-%1").arg(++s_connection);
    bool opened = false;
    {
        // The handle lives in a block of its own: removeDatabase warns about a connection still in
        // use if any QSqlDatabase or query on it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Options count only when set before open. Without this one SQLite makes a missing file;
        // with it the open fails instead.
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        opened = db.open();
        if (opened)
            work(db);
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

QList<QStringList> Select(const QString &path, const QString &select, bool readOnly, bool *opened)
{
    QList<QStringList> rows;
    const bool open = WithConnection(
        path,
        [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            // A statement that fails gives no rows but leaves opened true, so a caller can tell a
            // bad select from a file that did not open.
            if (!query.exec(select))
                return;
            while (query.next()) {
                QStringList row;
                // Values become text, and a null becomes an empty string, so the two look alike in
                // the result.
                for (int i = 0; i < query.record().count(); ++i)
                    row.append(query.value(i).toString());
                rows.append(row);
            }
        },
        readOnly);
    if (opened)
        *opened = open;
    return rows;
}

QString Keys(const QList<TransferElementInfo> &elements, int direction)
{
    QStringList keys;
    for (const TransferElementInfo &element : elements)
        keys.append(RecordUtility::ElementKey(element, direction));
    return keys.join(QLatin1Char(','));
}
} // namespace

StoreFixture::StoreFixture() = default;

QString StoreFixture::DbPath(int direction) const
{
    // The names are fixed, so stores opened for one direction share a file, and a later store can
    // load what an earlier one wrote.
    return m_dir.filePath(direction == 0 ? QStringLiteral("download.db")
                                         : QStringLiteral("upload.db"));
}

std::unique_ptr<CTransferData> StoreFixture::Open(int direction, bool load)
{
    auto store = std::make_unique<CTransferData>();
    store->Init(direction, DbPath(direction));
    // Init comes first, as it tells the store its direction and file. Without load a test gets the
    // store before its records are read.
    if (load)
        store->Load();
    return store;
}

QStringList StoreFixture::TableStatements()
{
    // Plain "create table" fails on a table that exists, so Exec returns false when these run
    // twice on one file.
    return {
        "create table file(taskid text primary key, type int, fileid text, parentid text, name "
        "text, localname text,filesize int, loaded int, path text, pick text, sha1 text, targetid "
        "text,subfiles int, modifytime int, status int, error int)",
        "create table element(taskid text, type int, fileid text, parentid text, name text, "
        "localname text,filesize int, path text, pick text, sha1 text, targetid text, prehash "
        "text, modifytime int, status int, error int, errorcode int, hashprogress int, message "
        "text,bucket text, objectid text, uploadid text, elementtype int)",
        "create table block(blockid text primary key, taskid text, blockno int, type int, fileid "
        "text, pick text, name text, localname text, path text,filesize int, loaded int, "
        "blocksize int, begin int, status int, error int)",
        "create table segment(blockid text, blockno int, segno int,segsize int, begin int, end "
        "int, loaded int,etag text, fileid text, taskid text)",
        "create table md5(taskid text, md5 text, sha1 text)",
        "create table target(taskid text, path text, target text, lockid text)",
    };
}

bool StoreFixture::Exec(const QString &path, const QStringList &statements)
{
    bool ok = false;
    WithConnection(path, [&](QSqlDatabase &db) {
        // Set only when the file opened, so an empty list of statements tells just that.
        ok = true;
        QSqlQuery query(db);
        // The exec stands left of &&, so the statements after a failed one still run, while the
        // result stays false.
        for (const QString &statement : statements)
            ok = query.exec(statement) && ok;
    });
    return ok;
}

QList<QStringList> StoreFixture::Rows(const QString &path, const QString &select)
{
    return Select(path, select, false, nullptr);
}

QList<QStringList>
StoreFixture::ReadOnlyRows(const QString &path, const QString &select, bool *opened)
{
    return Select(path, select, true, opened);
}

int StoreFixture::Count(const QString &path, const QString &table)
{
    const QList<QStringList> rows = Rows(path, QStringLiteral("select count(*) from ") + table);
    // An empty table gives 0; -1 means the count itself failed, as when there is no such table.
    return rows.isEmpty() ? -1 : rows.first().first().toInt();
}

QStringList StoreFixture::Describe(CTransferData &store)
{
    const int direction = store.GetDirection();
    QList<TransferFileInfo> tasks;
    store.GetTaskList(&tasks);
    QStringList lines;
    for (const TransferFileInfo &task : tasks) {
        QList<TransferBlockInfo> blocks;
        store.GetTaskBlocks(task.taskid, &blocks);
        QStringList blockTexts;
        for (const TransferBlockInfo &block : blocks) {
            // Segments keep the order the store gives them, so a change in that order shows in the
            // text.
            QStringList segments;
            for (const TransferSegmentInfo &segment : block.segments)
                segments.append(QString::number(segment.segno));
            blockTexts.append(block.blockid + QLatin1Char(':') + segments.join(QLatin1Char(',')));
        }
        // Sorted as text, so "b10:0" comes before "b2:0".
        blockTexts.sort();
        // A task t1 with status 1, no extra, a and b finished, c pending and one block reads "t1 1
        // file-t1| f[a,b] x[] p[c] b[b1:0,1]".
        lines.append(QStringLiteral("%1 %2 %3|%4 f[%5] x[%6] p[%7] b[%8]")
                         .arg(task.taskid)
                         .arg(task.status)
                         .arg(task.fileid, task.extra)
                         .arg(Keys(task.finished, direction),
                              Keys(task.failed, direction),
                              Keys(task.pending, direction),
                              blockTexts.join(QLatin1Char(' '))));
    }
    return lines;
}

TransferFileInfo StoreFixture::Task(const QString &taskId, int direction)
{
    TransferFileInfo task;
    task.taskid = taskId;
    task.name = QStringLiteral("name-") + taskId;
    task.fileid = QStringLiteral("file-") + taskId;
    task.status = 1;
    // The type follows the direction: 1 for a download, 0 for an upload.
    task.type = direction == 0 ? 1 : 0;
    return task;
}

TransferElementInfo StoreFixture::Element(const QString &key, int direction)
{
    TransferElementInfo element;
    element.type = 1;
    element.name = key;
    element.localname = key;
    element.filesize = 100;
    // A download carries the key in pick, an upload in fileid. The download's fileid gets a
    // "cloud-" prefix, so code that takes the wrong field gets a different value: key "a" has
    // fileid "cloud-a".
    if (direction == 0) {
        element.pick = key;
        element.fileid = QStringLiteral("cloud-") + key;
    } else {
        element.fileid = key;
    }
    return element;
}

TransferBlockInfo StoreFixture::Block(
    const QString &blockId, const QString &taskId, const QString &key, int blockNo, int direction)
{
    TransferBlockInfo block;
    block.blockid = blockId;
    block.taskid = taskId;
    block.blockno = blockNo;
    // The same field Element puts its key in, so a block and an element made with one key and
    // direction agree there.
    if (direction == 0)
        block.pick = key;
    else
        block.fileid = key;
    block.blocksize = 1000;
    return block;
}
