/*
 * Keeps a task's state, history and settings under one mutex. The five state operations all go
 * through Enter, which replaces the present state and appends it to the history. No transition is
 * refused here, so the caller has to check that one makes sense, as CTaskQueue does before it
 * starts or finishes a task.
 */
#include "CTask.h"

#include "common/Logger.h"

#include <QMutexLocker>

CTask::CTask()
{
    // The initial state is the first entry, so the history is never empty.
    m_history.append(m_current);
}

CTask::~CTask() = default;

void CTask::Enter(int state, const char *logPrefix)
{
    QMutexLocker lock(&m_mutex);
    Logger::GetInstance()->Write(LOG_DEBUG, "%s%s", logPrefix, m_id.toUtf8().constData());
    m_current.Set(state, QString());
    m_history.append(m_current);
}

void CTask::SetCurrentState(int state)
{
    QMutexLocker lock(&m_mutex);
    m_current.Set(state, QString());
}

void CTask::Start()
{
    Enter(TASK_STATE_STARTED, "+++Start:");
    // Enter has given the mutex back by now. Locking it around the call as well would deadlock,
    // since the mutex is not recursive.
    QMutexLocker lock(&m_mutex);
    ++m_run;
}

bool CTask::Stop()
{
    Enter(TASK_STATE_STOPPED, "***Stop:");
    return true;
}

void CTask::Ready()
{
    Enter(TASK_STATE_READY, "...Ready:");
}

void CTask::Finish()
{
    Enter(TASK_STATE_FINISHED, "Finish:");
}

bool CTask::Remove(bool)
{
    Enter(TASK_STATE_REMOVED, "---Remove:");
    return true;
}

void CTask::GetState(TaskStateInfo *out)
{
    QMutexLocker lock(&m_mutex);
    *out = m_current;
}

QList<TaskStateInfo> CTask::GetHistory()
{
    QMutexLocker lock(&m_mutex);
    return m_history;
}

QString CTask::GetId()
{
    QMutexLocker lock(&m_mutex);
    return m_id;
}

void CTask::SetId(QString id)
{
    QMutexLocker lock(&m_mutex);
    m_id = id;
}

int CTask::GetType()
{
    QMutexLocker lock(&m_mutex);
    return m_type;
}

void CTask::SetType(int type)
{
    QMutexLocker lock(&m_mutex);
    m_type = type;
}

int CTask::GetPriority()
{
    QMutexLocker lock(&m_mutex);
    return m_priority;
}

void CTask::SetPriority(int priority)
{
    QMutexLocker lock(&m_mutex);
    m_priority = priority;
}

int CTask::GetRun()
{
    QMutexLocker lock(&m_mutex);
    return m_run;
}
