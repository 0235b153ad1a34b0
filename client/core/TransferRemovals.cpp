/*
 * Persists confirmed removals and the local items found for them in two SQLite tables, using a
 * query that the caller supplies. A removal starts with Record, which leaves it unlooked. ItemRows
 * then turns the found items into bind values without touching the database, StoreItems writes
 * them in one or more pieces, and MarkLooked must come last because the count it writes is what
 * makes those rows valid. Reading goes the other way: ReadLook fetches the column, ParseLook tells
 * which form it has, and for the counted form ReadItems loads ranges below that count. No
 * statement written here begins or commits a transaction, so grouping steps is up to the caller.
 */
#include "TransferRemovals.h"

#include "TransferStatements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {
std::function<void()> s_itemsTextHook;

const QString kRowsKey = QStringLiteral("rows");

// Added to the table an older program made: its rows read as holding none.
bool AddItemsColumn(QSqlQuery &query)
{
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the column needs this
    // separate step. SQLite refuses to add a column that is already there, hence the test first.
    if (TransferStatements::HasColumn(query, "removal", "items"))
        return true;
    return TransferStatements::Exec(query,
                                    QStringLiteral("ALTER TABLE removal ADD COLUMN items text"),
                                    {},
                                    "alter table removal failed");
}

// Both readers, the JSON one and the row one, end in this test, so either form accepts the same
// items. It also turns down the -1 that ReadItem puts in for a missing type.
bool IsItem(const LocalItem &item)
{
    return !item.path.isEmpty() && (item.type == LocalItem::Folder || item.type == LocalItem::File);
}

bool ReadItem(const QJsonObject &object, LocalItem *item)
{
    // The four 64-bit values are held as strings, since a JSON number read as a double is exact
    // only up to 2^53. A missing or non-string value becomes an empty text, which fails its
    // conversion and so rejects the item.
    bool ok[4] = {};
    item->path = object.value(QStringLiteral("path")).toString();
    item->type = object.value(QStringLiteral("type")).toInt(-1);
    item->size = object.value(QStringLiteral("size")).toString().toLongLong(&ok[0]);
    item->time = object.value(QStringLiteral("time")).toString().toLongLong(&ok[1]);
    item->inode = object.value(QStringLiteral("inode")).toString().toULongLong(&ok[2]);
    item->birth = object.value(QStringLiteral("birth")).toString().toLongLong(&ok[3]);
    return IsItem(*item) && ok[0] && ok[1] && ok[2] && ok[3];
}

// A column left empty is no value of an item.
bool Whole(const QSqlQuery &query, int column, qint64 *value)
{
    const QVariant read = query.value(column);
    bool ok = false;
    *value = read.toLongLong(&ok);
    return !read.isNull() && ok;
}

// Column numbers follow the select in ReadItems, where 0 is the item number that ReadItems checks
// itself.
bool ReadRow(const QSqlQuery &query, LocalItem *item)
{
    qint64 type = -1;
    bool inode = false;
    item->path = query.value(1).toString();
    const bool numbers = Whole(query, 2, &type) && Whole(query, 3, &item->size)
                         && Whole(query, 4, &item->time) && Whole(query, 6, &item->birth);
    // The inode comes back from the decimal text ItemRows wrote: 18446744073709551615 is a valid
    // quint64 but exceeds SQLite's largest integer, 9223372036854775807.
    item->inode = query.value(5).toString().toULongLong(&inode);
    item->type = int(type);
    // Comparing the type before and after narrowing catches values beyond int: 4294967297 would
    // otherwise shrink to 1 and could pass for a real type.
    return numbers && inode && type == item->type && IsItem(*item);
}

// The items column of a look whose items are rows: how many.
QString RowsText(int rows)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{kRowsKey, rows}}).toJson(QJsonDocument::Compact));
}

// Accepts only an object whose single key is the count, so the array form falls through to
// ParseItems. *rows may have been written even when the result is false.
bool ParseRows(const QString &text, int *rows)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue value = document.object().value(kRowsKey);
    if (!document.isObject() || document.object().size() != 1 || !value.isDouble())
        return false;
    const double count = value.toDouble();
    *rows = int(count);
    // Rejects negative and fractional counts: 2.5 is cut to 2, which no longer equals 2.5.
    return count >= 0 && double(*rows) == count;
}
} // namespace

const char *TransferRemovals::CreateStatement()
{
    return "create table if not exists removal(taskid text primary key, deletelocal int, items "
           "text)";
}

const char *TransferRemovals::CreateItemsStatement()
{
    // The key's index finds a task's items in order, and its pieces to delete.
    return "create table if not exists removalitem(taskid text, itemno int, path text, type int, "
           "size int, time int, inode text, birth int, primary key(taskid, itemno))";
}

QList<QVariantList> TransferRemovals::ItemRows(const QString &taskId, const QList<LocalItem> &items)
{
    if (s_itemsTextHook)
        s_itemsTextHook();
    QList<QVariantList> rows;
    rows.reserve(items.size());
    // The inode as a text: SQLite's integers are signed.
    for (int i = 0; i < items.size(); ++i) {
        const LocalItem &item = items.at(i);
        // The order of these values must match the column list of the INSERT in StoreItems, which
        // binds them by position.
        rows.append({taskId,
                     i,
                     item.path,
                     item.type,
                     item.size,
                     item.time,
                     QString::number(item.inode),
                     item.birth});
    }
    return rows;
}

void TransferRemovals::SetItemsTextHookForTest(std::function<void()> hook)
{
    // An empty function switches the hook off, as ItemRows tests it before calling.
    s_itemsTextHook = std::move(hook);
}

// An empty array succeeds with no items, meaning a look that found none. On failure the items read
// before the bad one stay in the list, so the caller has to discard them.
bool TransferRemovals::ParseItems(const QString &text, QList<LocalItem> *items)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return false;
    for (const QJsonValue &value : document.array()) {
        LocalItem item;
        if (!ReadItem(value.toObject(), &item))
            return false;
        items->append(item);
    }
    return true;
}

// Recording a task again replaces its row and resets items to null, so an earlier look no longer
// counts and has to be made anew.
bool TransferRemovals::Record(QSqlQuery &query, const QStringList &taskIds, bool deleteLocal)
{
    if (!TransferStatements::Exec(
            query, QString::fromLatin1(CreateStatement()), {}, "create table removal failed")
        || !AddItemsColumn(query)) {
        return false;
    }
    // A null value reads back as a row that was never looked at.
    QList<QVariantList> rows;
    rows.reserve(taskIds.size());
    for (const QString &taskId : taskIds)
        rows.append({taskId, deleteLocal ? 1 : 0, QVariant()});
    // One statement prepared for all: a page of finished tasks is thousands of rows.
    return TransferStatements::ExecEach(
        query,
        QStringLiteral("INSERT OR REPLACE INTO removal(taskid, deletelocal, items)VALUES(?, ?, ?)"),
        rows,
        "RecordRemoval failed");
}

// Leftovers numbered beyond the new look stay in the table but do no harm: if an old look left
// items 0 to 4 and the new one stores 3, the count of 3 keeps readers from reaching 3 and 4.
bool TransferRemovals::StoreItems(QSqlQuery &query, const QList<QVariantList> &rows)
{
    return TransferStatements::Exec(query,
                                    QString::fromLatin1(CreateItemsStatement()),
                                    {},
                                    "create table removalitem failed")
           && TransferStatements::ExecEach(
               query,
               QStringLiteral("INSERT OR REPLACE INTO removalitem(taskid, itemno, path, type, "
                              "size, time, inode, birth)VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
               rows,
               "StoreRemovalItems failed");
}

// A count of 0 is still written as a value, which keeps "looked and found nothing" apart from the
// null of a row never looked at.
bool TransferRemovals::MarkLooked(QSqlQuery &query, const QString &taskId, int rows)
{
    return TransferStatements::ExecIfTable(
        query,
        "removal",
        QStringLiteral("UPDATE removal SET items=? WHERE taskid=?"),
        {RowsText(rows), taskId},
        "StoreRemovalItems failed");
}

bool TransferRemovals::Read(QSqlQuery &query, QMap<QString, bool> *removals)
{
    bool exists = false;
    if (!TransferStatements::LookUpTable(query, "removal", &exists))
        return false;
    if (!exists)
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

bool TransferRemovals::ReadLook(QSqlQuery &query, const QString &taskId, QString *text)
{
    *text = QString();
    bool exists = false;
    if (!TransferStatements::LookUpTable(query, "removal", &exists))
        return false;
    // A table without the column would make the select below fail, though it only means that no
    // look was stored.
    if (!exists || !TransferStatements::HasColumn(query, "removal", "items"))
        return true;
    if (!TransferStatements::Exec(query,
                                  QStringLiteral("select items from removal where taskid=?"),
                                  {taskId},
                                  "Failed to select removal")) {
        return false;
    }
    if (query.next() && !query.value(0).isNull())
        *text = query.value(0).toString();
    return true;
}

TransferRemovals::Look TransferRemovals::ParseLook(const QString &text)
{
    // Items that cannot be read prove nothing: the row counts as one that
    // never looked.
    Look look;
    if (text.isNull())
        return look;
    // The count is tried first, and kind decides which field is valid: after a rejected count such
    // as 2.5, rows may be nonzero while kind stays None.
    if (ParseRows(text, &look.rows))
        look.kind = Look::Rows;
    else if (ParseItems(text, &look.items))
        look.kind = Look::Array;
    else
        look.items.clear();
    return look;
}

bool TransferRemovals::ReadItems(
    QSqlQuery &query, const QString &taskId, int first, int end, QList<LocalItem> *items)
{
    bool exists = false;
    // Unlike in Read, a missing table is a failure here, because the caller asks for rows that a
    // count has promised.
    if (!TransferStatements::LookUpTable(query, "removalitem", &exists) || !exists)
        return false;
    if (!TransferStatements::Exec(query,
                                  QStringLiteral("select itemno, path, type, size, time, inode, "
                                                 "birth from removalitem where taskid=? and "
                                                 "itemno>=? and itemno<? order by itemno"),
                                  {taskId, first, end},
                                  "Failed to select removal items")) {
        return false;
    }
    // Tracks the number the next row must have. For first 2 and end 5, a missing item 3 shows when
    // row 4 arrives, and a missing item 4 shows at the end, where next is 4 instead of 5.
    int next = first;
    while (query.next()) {
        LocalItem item;
        if (query.value(0).toInt() != next || !ReadRow(query, &item))
            return false;
        items->append(item);
        ++next;
    }
    return next == end;
}

// The removal row goes first, so if only that delete takes effect, what remains are item rows
// without an owner, which DropStrayItems clears.
bool TransferRemovals::Drop(QSqlQuery &query, const QString &taskId)
{
    return TransferStatements::ExecIfTable(query,
                                           "removal",
                                           QStringLiteral("DELETE FROM removal WHERE taskid=?"),
                                           {taskId},
                                           "RemoveRemovalFromDB failed")
           && TransferStatements::ExecIfTable(
               query,
               "removalitem",
               QStringLiteral("DELETE FROM removalitem WHERE taskid=?"),
               {taskId},
               "RemoveRemovalItemsFromDB failed");
}

bool TransferRemovals::DropStrayItems(QSqlQuery &query)
{
    bool removal = false;
    if (!TransferStatements::LookUpTable(query, "removal", &removal))
        return false;
    // Without a removal table the subquery could not be prepared, and no item row can have an
    // owner, so all of them go.
    return TransferStatements::ExecIfTable(
        query,
        "removalitem",
        removal ? QStringLiteral(
            "DELETE FROM removalitem WHERE taskid NOT IN (SELECT taskid FROM removal)")
                : QStringLiteral("DELETE FROM removalitem"),
        {},
        "RemoveStrayRemovalItemsFromDB failed");
}
