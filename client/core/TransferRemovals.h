#pragma once

#include "client/records/LocalItem.h"
#include "client/records/TransferBlockInfo.h"
#include "client/records/TransferFileInfo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

class QSqlQuery;

// The store's table of removals the user confirmed whose rows are still
// there: a task id, whether its local files go too, and which of them were
// the download's own when the user confirmed, as they stood then. Made by the
// first removal recorded, so that a store without it loads as before and a
// program that does not know it reads the store as before; a row such a
// program writes holds no items, which tells it from one that found none.
class TransferRemovals
{
public:
    // What a removal that deletes local files keeps of a task: the items
    // the download can show are its own, given the task, its blocks and the
    // items it wrote. Called under the store's mutex: it must not call the store.
    using Look = std::function<QList<LocalItem>(const TransferFileInfo &task,
                                                const QList<TransferBlockInfo> &blocks,
                                                const QList<LocalItem> &written)>;

    struct Removal
    {
        bool deleteLocal = false;
        // False for a row without the items column's value.
        bool looked = false;
        QList<LocalItem> items;
    };

    // items: by task id, for the tasks whose items were looked at.
    static bool Record(QSqlQuery &query,
                       const QStringList &taskIds,
                       bool deleteLocal,
                       const QHash<QString, QList<LocalItem>> &items);
    // Empty when the table is not there.
    static bool Read(QSqlQuery &query, QMap<QString, Removal> *removals);
    static bool Drop(QSqlQuery &query, const QString &taskId);

    static const char *CreateStatement();
    // The items as the column holds them, and back; false for a text that is
    // no such list.
    static QString ItemsText(const QList<LocalItem> &items);
    static bool ParseItems(const QString &text, QList<LocalItem> *items);
};
