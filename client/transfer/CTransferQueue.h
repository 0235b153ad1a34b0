#pragma once

#include "CTaskQueue.h"
#include "client/records/TransferOperateInfo.h"

#include <QSemaphore>

#include <atomic>

// A task queue of one transfer direction that runs its own schedule loop: per
// turn one user operation from the operation list, one scheduling step, and a
// pause. The loop ends with StopSchedule, after the stops listed before it;
// only ResumeSchedule lets a new loop run.
class CTransferQueue : public CTaskQueue
{
    Q_OBJECT
public:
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

private:
    void ApplyTo(const QString &id, const TransferOperateInfo &op);
    // After the loop's end: the stops still listed; other operations go.
    void ApplyStopsLeft();

    std::atomic<bool> m_scheduling{true};
    // Released by StopSchedule, so that the pause ends at once.
    QSemaphore m_wake;
};
