#pragma once

#include <QString>
#include <QStringList>

// How the transfer views hand user actions to the engine: operation records
// through the store's operation list, the removal of tasks among them.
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
    // Records the removal in the store (waiting a short bound at most: past
    // it, or when the record fails, the log says so and the removal runs in
    // this session only), starts the look at the local files that go too
    // (RemovalLook), stops the tasks, asks their manager threads to
    // quit and queues the removal; it returns at once. The queue's
    // loop stops the tasks and removes each one once its manager has ended
    // (CTransferQueue::RemovalDelayed tells of one that keeps it waiting); a
    // removal the exit cuts short is completed at the next start
    // (TaskDirector::RestoreTasks). The views ask first (TransferDeleteQuestion).
    static void Remove(const QStringList &ids, int direction, bool deleteLocal);
};
