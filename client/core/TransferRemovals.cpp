#include "TransferRemovals.h"

#include "TransferStatements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {
std::function<void()> s_itemsTextHook;

// Added to the table an older program made: its rows read as holding none.
bool AddItemsColumn(QSqlQuery &query)
{
    if (TransferStatements::HasColumn(query, "removal", "items"))
        return true;
    return TransferStatements::Exec(query,
                                    QStringLiteral("ALTER TABLE removal ADD COLUMN items text"),
                                    {},
                                    "alter table removal failed");
}

// Numbers as texts: a time in nanoseconds is past what a JSON number keeps whole.
QJsonObject ItemObject(const LocalItem &item)
{
    return QJsonObject{{QStringLiteral("path"), item.path},
                       {QStringLiteral("type"), item.type},
                       {QStringLiteral("size"), QString::number(item.size)},
                       {QStringLiteral("time"), QString::number(item.time)},
                       {QStringLiteral("inode"), QString::number(item.inode)},
                       {QStringLiteral("birth"), QString::number(item.birth)}};
}

bool ReadItem(const QJsonObject &object, LocalItem *item)
{
    bool ok[4] = {};
    item->path = object.value(QStringLiteral("path")).toString();
    item->type = object.value(QStringLiteral("type")).toInt(-1);
    item->size = object.value(QStringLiteral("size")).toString().toLongLong(&ok[0]);
    item->time = object.value(QStringLiteral("time")).toString().toLongLong(&ok[1]);
    item->inode = object.value(QStringLiteral("inode")).toString().toULongLong(&ok[2]);
    item->birth = object.value(QStringLiteral("birth")).toString().toLongLong(&ok[3]);
    return !item->path.isEmpty()
           && (item->type == LocalItem::Folder || item->type == LocalItem::File) && ok[0] && ok[1]
           && ok[2] && ok[3];
}
} // namespace

const char *TransferRemovals::CreateStatement()
{
    return "create table if not exists removal(taskid text primary key, deletelocal int, items "
           "text)";
}

QString TransferRemovals::ItemsText(const QList<LocalItem> &items)
{
    if (s_itemsTextHook)
        s_itemsTextHook();
    QJsonArray array;
    for (const LocalItem &item : items)
        array.append(ItemObject(item));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void TransferRemovals::SetItemsTextHookForTest(std::function<void()> hook)
{
    s_itemsTextHook = std::move(hook);
}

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

bool TransferRemovals::StoreItems(QSqlQuery &query, const QString &taskId, const QString &itemsText)
{
    return TransferStatements::ExecIfTable(
        query,
        "removal",
        QStringLiteral("UPDATE removal SET items=? WHERE taskid=?"),
        {itemsText, taskId},
        "StoreRemovalItems failed");
}

bool TransferRemovals::Read(QSqlQuery &query, QMap<QString, Removal> *removals)
{
    bool exists = false;
    if (!TransferStatements::LookUpTable(query, "removal", &exists))
        return false;
    if (!exists)
        return true;
    const bool withItems = TransferStatements::HasColumn(query, "removal", "items");
    if (!TransferStatements::Exec(
            query,
            withItems ? QStringLiteral("select taskid, deletelocal, items from removal")
                      : QStringLiteral("select taskid, deletelocal from removal"),
            {},
            "Failed to select all removal")) {
        return false;
    }
    while (query.next()) {
        Removal removal;
        removal.deleteLocal = query.value(1).toInt() != 0;
        const QVariant items = withItems ? query.value(2) : QVariant();
        // Items that cannot be read prove nothing: the row counts as one
        // that never looked.
        if (!items.isNull() && ParseItems(items.toString(), &removal.items))
            removal.looked = true;
        else
            removal.items.clear();
        removals->insert(query.value(0).toString(), removal);
    }
    return true;
}

bool TransferRemovals::Drop(QSqlQuery &query, const QString &taskId)
{
    return TransferStatements::ExecIfTable(query,
                                           "removal",
                                           QStringLiteral("DELETE FROM removal WHERE taskid=?"),
                                           {taskId},
                                           "RemoveRemovalFromDB failed");
}
