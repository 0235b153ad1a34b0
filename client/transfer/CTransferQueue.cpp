#include "CTransferQueue.h"

#include "CTask.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
constexpr int kBusyPauseMs = 50;
constexpr int kIdlePauseMs = 500;

void ReadyUnlessStarted(CTask *task)
{
    TaskStateInfo state;
    task->GetState(&state);
    if (state.state != TASK_STATE_STARTED)
        task->Ready();
}
} // namespace

CTransferQueue::CTransferQueue() = default;

void CTransferQueue::Run()
{
    while (m_scheduling) {
        const int pauseMs = Turn();
        if (m_scheduling)
            m_wake.tryAcquire(1, pauseMs);
    }
    ApplyStopsLeft();
}

// The exit pushes its stop-all and then ends the loop, which may be anywhere
// in its pause: a stop pushed before the end still reaches the tasks.
void CTransferQueue::ApplyStopsLeft()
{
    constexpr int kNone = -1;
    for (;;) {
        TransferOperateInfo op;
        op.type = GetType();
        op.operate = kNone;
        DataCenter::GetInstance()->PopTransferOperate(&op);
        if (op.operate == kNone)
            return;
        if (op.operate == OPERATE_STOP)
            Apply(op);
    }
}

void CTransferQueue::StopSchedule()
{
    Infor trace(LOG_DEBUG,
                std::string(metaObject()->className()) + "_CTransferQueue::StopSchedule");
    m_scheduling = false;
    m_wake.release();
}

void CTransferQueue::ResumeSchedule()
{
    // A wake-up left by the stop would cut the new loop's first pause short.
    while (m_wake.tryAcquire()) {
    }
    m_scheduling = true;
}

bool CTransferQueue::CanStartTask(CTask *)
{
    return m_scheduling;
}

int CTransferQueue::Turn()
{
    TransferOperateInfo op;
    op.type = GetType();
    DataCenter::GetInstance()->PopTransferOperate(&op);
    Apply(op);
    const int result = Schedule();
    return result == 1 || result == 2 ? kBusyPauseMs : kIdlePauseMs;
}

void CTransferQueue::Apply(const TransferOperateInfo &op)
{
    QStringList ids = op.ids;
    if (!op.id.isEmpty() && !ids.contains(op.id))
        ids.append(op.id);
    if (op.id == QLatin1String(ALL_TASKS_ID))
        ids = QStringList{op.id};
    for (const QString &id : qAsConst(ids))
        ApplyTo(id, op);
}

void CTransferQueue::ApplyTo(const QString &id, const TransferOperateInfo &op)
{
    const bool all = id == QLatin1String(ALL_TASKS_ID);
    switch (op.operate) {
    case OPERATE_READY:
        if (!WithTask(id, &ReadyUnlessStarted) && all)
            ReadyAll();
        break;
    case OPERATE_STOP:
        if (!WithTask(id, [](CTask *task) { task->Stop(); }) && all)
            StopAll();
        break;
    case OPERATE_REMOVE:
        // Only this loop removes tasks, so the one found is still there.
        if (GetTaskState(id) >= 0)
            RemoveTask(id, op.deletelocal);
        else if (all)
            Clear();
        break;
    default:
        break;
    }
}
