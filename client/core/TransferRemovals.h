#pragma once

#include "client/records/LocalItem.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

class QSqlQuery;

// The store's table of removals the user confirmed whose rows are still
// there: a task id, whether its local files go too, and, once the look
// that follows the record has ended, which of them were the download's own
// then, as they stood; a row without them never looked. Made by the
// first removal recorded, so that a store without it loads as before and a
// program that does not know it reads the store as before; a row such a
// program writes holds no items, which tells it from one that found none.
class TransferRemovals
{
public:
    struct Removal
    {
        bool deleteLocal = false;
        // False for a row without the items column's value.
        bool looked = false;
        QList<LocalItem> items;
    };

    // Rows that never looked: the look's items come with StoreItems.
    static bool Record(QSqlQuery &query, const QStringList &taskIds, bool deleteLocal);
    // What the look found (as ItemsText gives it), on the task's row when
    // it is still there.
    static bool StoreItems(QSqlQuery &query, const QString &taskId, const QString &itemsText);
    // Empty when the table is not there.
    static bool Read(QSqlQuery &query, QMap<QString, Removal> *removals);
    static bool Drop(QSqlQuery &query, const QString &taskId);

    static const char *CreateStatement();
    // The items as the column holds them, and back; false for a text that is
    // no such list.
    static QString ItemsText(const QList<LocalItem> &items);
    // Called as ItemsText starts, on its thread.
    static void SetItemsTextHookForTest(std::function<void()> hook);
    static bool ParseItems(const QString &text, QList<LocalItem> *items);
};
