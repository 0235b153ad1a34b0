#pragma once

#include "client/records/LocalItem.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// The store's table of removals the user confirmed whose rows are still
// there: a task id, whether its local files go too, and, once the look
// that follows the record has ended, which of them were the download's own
// then, as they stood; a row without them never looked. Made by the first
// removal recorded, so that a store without it loads as before and a
// program that does not know it reads the store as before; a row such a
// program writes holds no items, which tells it from one that found none.
//
// The look's items are rows of a table of their own (removalitem), one per
// item, numbered from 0 and written a piece at a time; the row's items
// column then says how many there are ({"rows":N}), and only then does the
// removal count as looked, so a look cut short is never taken for one that
// found fewer. An earlier program kept the items as one JSON array in that
// column: such a row is read as it stands, and it reads this program's
// count as a row that never looked.
class TransferRemovals
{
public:
    // What the items column of a task's removal row says.
    struct Look
    {
        enum Kind {
            // No row, no value, or one that cannot be read: never looked.
            None,
            // The earlier program's array, in items.
            Array,
            // That many rows of the item table.
            Rows,
        };
        Kind kind = None;
        QList<LocalItem> items;
        int rows = 0;
    };

    // Rows that never looked: the look's items come with StoreItems and MarkLooked.
    static bool Record(QSqlQuery &query, const QStringList &taskIds, bool deleteLocal);
    // Task id to "delete local files". Empty when the table is not there.
    static bool Read(QSqlQuery &query, QMap<QString, bool> *removals);
    // The removal row and its item rows.
    static bool Drop(QSqlQuery &query, const QString &taskId);
    // Item rows whose removal row is gone (an older program removes a task without them).
    static bool DropStrayItems(QSqlQuery &query);

    // The look's items as rows of the item table, numbered from 0: made
    // before the store's lock is taken.
    static QList<QVariantList> ItemRows(const QString &taskId, const QList<LocalItem> &items);
    // Called as ItemRows starts, on its thread.
    static void SetItemsTextHookForTest(std::function<void()> hook);
    // Rows of ItemRows, a piece of them: written over whatever a look cut
    // short left under the same numbers.
    static bool StoreItems(QSqlQuery &query, const QList<QVariantList> &rows);
    // The last step of a look: the removal counts as looked with that many
    // item rows, when its row is still there.
    static bool MarkLooked(QSqlQuery &query, const QString &taskId, int rows);
    // The task's items column as it stands: a null text when there is no
    // row or no value. Read apart from ParseLook, which takes long for an
    // earlier program's array.
    static bool ReadLook(QSqlQuery &query, const QString &taskId, QString *text);
    static Look ParseLook(const QString &text);
    // The items numbered from first up to (not including) end, in order;
    // false when they could not be read, one is missing or one is not an item.
    static bool
    ReadItems(QSqlQuery &query, const QString &taskId, int first, int end, QList<LocalItem> *items);

    static const char *CreateStatement();
    static const char *CreateItemsStatement();
    // The earlier program's items column; false for a text that is no such list.
    static bool ParseItems(const QString &text, QList<LocalItem> *items);
};
