#pragma once

#include "CTaskQueue.h"
#include "client/records/TransferOperateInfo.h"

#include <QMap>
#include <QSemaphore>

#include <atomic>

// A task queue of one transfer direction that runs its own schedule loop: per
// turn one user operation from the operation list, the removals whose
// managers and looks at the local files have ended, one scheduling step, and
// a pause. The loop ends with StopSchedule, after the stops listed before it;
// only ResumeSchedule lets a new loop run.
class CTransferQueue : public CTaskQueue
{
    Q_OBJECT
public:
    // Turns a removal waits for its task's manager before it says so.
    static constexpr int kRemovalPatienceTurns = 100;

    CTransferQueue();

    void Run() override;
    void StopSchedule() override;
    // Once the loop has ended: the next Run schedules again.
    void ResumeSchedule();
    bool CanStartTask(CTask *task) override;

    // One turn of the loop; the pause before the next one, in ms.
    int Turn();
    // Applies a user operation to the tasks it names.
    void Apply(const TransferOperateInfo &op);
    // For a run that ends while its task was made ready again: true, and
    // the stored status says waiting, when the task is ready. One look under
    // the queue's lock, so a stop cannot come between the look and the write.
    bool KeepWaitingIfReady(const QString &id);
    // The tasks stopped for a removal whose manager has not ended yet.
    QStringList GetRemovingList();

signals:
    // A removal has waited kRemovalPatienceTurns for the task's manager; it
    // goes on waiting. Emitted on the loop's thread.
    void RemovalDelayed(QString taskId);

private:
    struct Removal
    {
        bool deleteLocal = false;
        int turns = 0;
    };

    void ApplyTo(const QString &id, const TransferOperateInfo &op);
    // Stops the task for good; it is removed once its manager has ended.
    void BeginRemoval(const QString &id, bool deleteLocal);
    void CompleteRemovals();
    // After the loop's end: the stops still listed; other operations go.
    void ApplyStopsLeft();

    // By task id, under m_removalMutex (the queue's own lock is private).
    QMap<QString, Removal> m_removals;
    QMutex m_removalMutex;
    std::atomic<bool> m_scheduling{true};
    // Released by StopSchedule, so that the pause ends at once.
    QSemaphore m_wake;
};
