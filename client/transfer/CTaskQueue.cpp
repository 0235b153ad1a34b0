/*
 * Shares a limited number of run slots among the tasks it owns. m_tasks keeps them in the order
 * they were added, and m_running lists the ids that hold a slot. Each Schedule call first brings
 * m_running in line with the tasks' real states, rereads the limit, sends surplus tasks back to
 * waiting and then starts at most one ready task. Other threads report through FinishRun, and the
 * slot is freed at the next Schedule.
 */
#include "CTaskQueue.h"

#include "CTask.h"
#include "client/core/DataCenter.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/TransferLifecycle.h"
#include "common/Logger.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
constexpr int kUnlimitedPriority = 4;

TaskStateInfo StateOf(CTask *task)
{
    // Takes the task's own mutex while the caller holds the queue's, so the lock order is queue
    // first, then task.
    TaskStateInfo state;
    task->GetState(&state);
    return state;
}
} // namespace

CTaskQueue::CTaskQueue() = default;

CTaskQueue::~CTaskQueue()
{
    Clear();
}

void CTaskQueue::Run() {}

void CTaskQueue::StopSchedule() {}

int CTaskQueue::GetMaxTasks()
{
    return m_limit;
}

bool CTaskQueue::CanStartTask(CTask *)
{
    return true;
}

void CTaskQueue::AddTask(CTask *task)
{
    QMutexLocker lock(&m_mutex);
    if (task && !task->GetId().isEmpty())
        m_tasks.append(task);
}

int CTaskQueue::FindTask(const QString &id, CTask **out)
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i)->GetId() == id) {
            *out = m_tasks.at(i);
            return i;
        }
    }
    *out = nullptr;
    return -1;
}

int CTaskQueue::GetTask(QString id, CTask **out)
{
    QMutexLocker lock(&m_mutex);
    return FindTask(id, out);
}

void CTaskQueue::ReadyTask(QString id)
{
    WithTask(id, [](CTask *task) { task->Ready(); });
}

void CTaskQueue::RemoveTask(QString id, bool flag)
{
    QMutexLocker lock(&m_mutex);
    CTask *task = nullptr;
    const int index = FindTask(id, &task);
    if (index < 0)
        return;
    // Stop comes before Remove, and its answer decides about the object: on false the task leaves
    // the list but is not deleted here.
    const bool deletable = task->Stop();
    task->Remove(flag);
    m_tasks.removeAt(index);
    if (deletable)
        delete task;
    if (m_running.removeOne(id))
        Logger::GetInstance()->Write(
            LOG_INFO, "running task contains :%s", id.toUtf8().constData());
}

bool CTaskQueue::IsStoredFinished(const QString &id)
{
    // Finished is told by the task's own kind, file or folder, not by the
    // queue's direction: both directions hold both kinds.
    TransferFileInfo task;
    if (!DataCenter::GetInstance()->GetTaskInfo(m_type == TRANSFER_UPLOAD, id, &task))
        return false;
    return task.status == TransferLifecycle::TaskFinishedStatus(task.type);
}

int CTaskQueue::ReadyAll()
{
    QMutexLocker lock(&m_mutex);
    for (CTask *task : qAsConst(m_tasks)) {
        const QString id = task->GetId();
        if (id.isEmpty())
            continue;
        int status = -1;
        // The data centre is asked while the queue's mutex is held, so nothing in that call may
        // come back into this queue on the same thread.
        DataCenter::GetInstance()->GetTaskStatus(m_type == TRANSFER_UPLOAD, id, &status);
        const bool stopped = StateOf(task).state == TASK_STATE_STOPPED;
        // A task being removed (priority 0) never starts again.
        if ((status == TASK_STATUS_WAITING || TransferLifecycle::IsTaskReadied(status, stopped))
            && task->GetPriority() > 0)
            task->Ready();
    }
    return 1;
}

int CTaskQueue::StopAll()
{
    QMutexLocker lock(&m_mutex);
    for (CTask *task : qAsConst(m_tasks)) {
        const QString id = task->GetId();
        // A task whose stored record is finished keeps its present state; the others are stopped
        // whatever state they are in.
        if (!id.isEmpty() && !IsStoredFinished(id))
            task->Stop();
    }
    m_running.clear();
    return 1;
}

void CTaskQueue::Clear()
{
    QMutexLocker lock(&m_mutex);
    for (CTask *task : qAsConst(m_tasks)) {
        // A task whose Stop returns false is dropped from the list below without being deleted.
        if (task->Stop())
            delete task;
    }
    m_tasks.clear();
    m_running.clear();
}

void CTaskQueue::ClearRunningList()
{
    QMutexLocker lock(&m_mutex);
    m_running.clear();
}

void CTaskQueue::Pause()
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
}

void CTaskQueue::Resume()
{
    QMutexLocker lock(&m_mutex);
    m_paused = false;
}

// A stopped task gives its slot back at once: a stop ends its run, and a
// ready task waits for a slot like any other, or it would hold its own.
void CTaskQueue::CleanRunningList()
{
    for (int i = 0; i < m_running.size();) {
        CTask *task = nullptr;
        // An id goes when its task has left the queue or is not started. The scan begins again at
        // 0 after a removal and still ends, because each restart leaves the list one shorter.
        if (FindTask(m_running.at(i), &task) < 0 || StateOf(task).state != TASK_STATE_STARTED) {
            m_running.removeAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
}

void CTaskQueue::DropSurplusRunning()
{
    // With 5 ids running and a limit lowered to 3 the surplus is 2, and the two ids listed longest
    // are taken from the front. A surplus of 0 or less skips the loop.
    const int surplus = m_running.size() - m_limit;
    for (int i = 0; i < surplus; ++i) {
        CTask *task = nullptr;
        if (FindTask(m_running.takeFirst(), &task) >= 0) {
            // Stop ends the run, and Ready then puts the task back among those ChooseTask can pick
            // once a slot is free.
            task->Stop();
            task->Ready();
        }
    }
}

CTask *CTaskQueue::ChooseTask()
{
    CTask *chosen = nullptr;
    // Starting at 0 with a strict comparison shuts out priorities of 0 or less and lets the
    // earliest added win a tie: of ready tasks with priorities 2, 3 and 3, the second is chosen.
    int best = 0;
    for (CTask *task : qAsConst(m_tasks)) {
        const int priority = task->GetPriority();
        if (StateOf(task).state == TASK_STATE_READY && priority > best) {
            chosen = task;
            best = priority;
        }
    }
    return chosen;
}

int CTaskQueue::Schedule()
{
    QMutexLocker lock(&m_mutex);
    CleanRunningList();
    // An override of GetMaxTasks runs under the queue's mutex, so it must not call a locking
    // operation of this queue. The base version just returns the present limit.
    m_limit = GetMaxTasks();
    DropSurplusRunning();
    // Checked only after the cleaning, so a paused queue still frees slots and drops surplus
    // tasks.
    if (m_paused)
        return 0;
    CTask *task = ChooseTask();
    if (!task)
        return 0;
    if (m_running.size() < m_limit && CanStartTask(task)) {
        const QString id = task->GetId();
        // An id with the special mark needs a free slot to start here but is not listed, so it
        // takes none from the others.
        if (!m_running.contains(id) && !id.contains(QLatin1String(SPECIAL_TASK_MARK)))
            m_running.append(id);
        task->Start();
        return 1;
    }
    // Reached when the slots are full or CanStartTask refused. The task starts all the same and is
    // not listed in m_running, so it does not count against the limit.
    if (task->GetPriority() == kUnlimitedPriority) {
        task->Start();
        return 1;
    }
    return 2;
}

bool CTaskQueue::WithTask(const QString &id, const std::function<void(CTask *)> &act)
{
    QMutexLocker lock(&m_mutex);
    CTask *task = nullptr;
    if (FindTask(id, &task) < 0)
        return false;
    act(task);
    return true;
}

int CTaskQueue::GetTaskState(QString id)
{
    int state = -1;
    WithTask(id, [&state](CTask *task) { state = StateOf(task).state; });
    return state;
}

int CTaskQueue::TaskCountForTest(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(
        m_tasks.cbegin(), m_tasks.cend(), [&id](CTask *task) { return task->GetId() == id; }));
}

void CTaskQueue::FinishTask(QString id)
{
    WithTask(id, [](CTask *task) { task->Finish(); });
}

bool CTaskQueue::FinishRun(QString id, int run)
{
    bool finished = false;
    WithTask(id, [run, &finished](CTask *task) {
        // The check and the finish share one hold of the lock, so the queue cannot start a new run
        // in between. If run 1 reports after the task was started again as run 2, the numbers
        // differ and the task is left alone.
        if (task->GetRun() != run || StateOf(task).state != TASK_STATE_STARTED)
            return;
        task->Finish();
        finished = true;
    });
    return finished;
}

QStringList CTaskQueue::GetRunningList()
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

QStringList CTaskQueue::GetLiveList()
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    for (CTask *task : qAsConst(m_tasks)) {
        TaskStateInfo state;
        task->GetState(&state);
        if (state.state == TASK_STATE_READY || state.state == TASK_STATE_STARTED)
            ids.append(task->GetId());
    }
    return ids;
}

int CTaskQueue::GetType()
{
    QMutexLocker lock(&m_mutex);
    return m_type;
}

void CTaskQueue::SetType(int type)
{
    QMutexLocker lock(&m_mutex);
    m_type = type;
}
