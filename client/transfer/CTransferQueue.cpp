#include "CTransferQueue.h"

#include "CTask.h"
#include "CTransferTask.h"
#include "RemovalLook.h"
#include "TransferQuitWait.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferOperateInfo.h"
#include "common/Infor.h"
#include "common/Logger.h"

namespace {
constexpr int kBusyPauseMs = 50;
constexpr int kIdlePauseMs = 500;

// A task being removed never starts again, so it is never shown waiting either.
void ReadyUnlessStarted(CTask *task)
{
    TaskStateInfo state;
    task->GetState(&state);
    if (state.state != TASK_STATE_STARTED && task->GetPriority() > 0)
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
    // The store holds each one: the next start completes it.
    for (const QString &id : GetRemovingList()) {
        Logger::GetInstance()->Write(
            LOG_INFO,
            "task manager still running, removal left to the next start: %s",
            qPrintable(id));
    }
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
    CompleteRemovals();
    const int result = Schedule();
    const bool removing = !GetRemovingList().isEmpty();
    return result == 1 || result == 2 || removing ? kBusyPauseMs : kIdlePauseMs;
}

// Files and rows must not go while the task's manager or its block threads
// still write them, and waiting for them here would hold up every other
// task: the task is stopped, kept from starting again, and removed at the
// first turn that finds its threads gone.
void CTransferQueue::BeginRemoval(const QString &id, bool deleteLocal)
{
    const bool found = WithTask(id, [](CTask *task) {
        task->Stop();
        task->SetPriority(0);
    });
    if (!found)
        return;
    QMutexLocker lock(&m_removalMutex);
    m_removals.insert(id, Removal{deleteLocal, 0});
}

void CTransferQueue::CompleteRemovals()
{
    QMap<QString, Removal> pending;
    {
        QMutexLocker lock(&m_removalMutex);
        pending = m_removals;
    }
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        const QString &id = it.key();
        const bool gone = GetTaskState(id) < 0;
        // Nothing goes before the look at the local files has stored what it found.
        if (gone
            || (TransferQuitWait::IsQuit(CTransferTask::ManagerIdOf(id, GetType()))
                && !RemovalLook::Pending(id))) {
            if (!gone)
                RemoveTask(id, it->deleteLocal);
            QMutexLocker lock(&m_removalMutex);
            m_removals.remove(id);
            continue;
        }
        int turns = 0;
        {
            QMutexLocker lock(&m_removalMutex);
            turns = ++m_removals[id].turns;
        }
        if (turns == kRemovalPatienceTurns) {
            Logger::GetInstance()->Write(
                LOG_INFO, "task manager still running, removal waits: %s", qPrintable(id));
            emit RemovalDelayed(id);
        }
    }
}

bool CTransferQueue::KeepWaitingIfReady(const QString &id)
{
    // Read before: the queue's lock is not taken twice.
    const bool upload = GetType() == TRANSFER_UPLOAD;
    bool ready = false;
    WithTask(id, [&](CTask *task) {
        TaskStateInfo state;
        task->GetState(&state);
        ready = state.state == TASK_STATE_READY;
        if (ready)
            DataCenter::GetInstance()->SetTaskStatus(upload, id, TASK_STATUS_WAITING);
    });
    return ready;
}

QStringList CTransferQueue::GetRemovingList()
{
    QMutexLocker lock(&m_removalMutex);
    return m_removals.keys();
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
        if (GetTaskState(id) >= 0)
            BeginRemoval(id, op.deletelocal);
        else if (all)
            Clear();
        break;
    default:
        break;
    }
}
