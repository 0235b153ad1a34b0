#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// How the transfer views hand user actions to the engine: operation records
// through the store's operation list, and the removal of tasks, which waits
// for their manager threads before the remove record goes out.
class TransferOperations
{
public:
    // One record; an empty id and empty ids make a record the list drops.
    static void Push(int operate,
                     int direction,
                     const QString &id,
                     const QStringList &ids = QStringList(),
                     bool deleteLocal = false);
    // The manager thread's id of a task: task id, "_", direction.
    static QString ManagerThreadId(const QString &taskId, int direction);
    // Stops the tasks, stops their manager threads and waits for them (a
    // bounded wait), then removes the tasks whose manager has ended. Removing
    // files under a running manager would corrupt the task: the others stay
    // stopped and are logged, so that deleting again removes them. Returns
    // the ids removed.
    static QStringList Remove(const QStringList &ids, int direction, bool deleteLocal);
    // The delete question; the local-file option only on downloads. False
    // unless accepted; *deleteLocal is the option's state.
    static bool
    ConfirmDelete(QWidget *parent, const QString &text, int direction, bool *deleteLocal);
};
