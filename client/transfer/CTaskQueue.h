#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>

class CTask;

// Holds tasks and starts, per scheduling step, at most one waiting task of
// the highest priority within a number of run slots; only started tasks hold
// a slot. Every operation takes the queue's (non-recursive) mutex for its
// whole run and calls task operations under it.
class CTaskQueue : public QObject
{
    Q_OBJECT
public:
    CTaskQueue();
    ~CTaskQueue() override;

    // The schedule loop; none here.
    virtual void Run();
    virtual void StopSchedule();
    virtual int GetMaxTasks();
    virtual bool CanStartTask(CTask *task);

    // Takes ownership; a null task or one without an id is refused.
    void AddTask(CTask *task);
    // The index of the first task of that id, and the task; -1 when none
    // (an empty id leaves *out untouched). The task may be removed by
    // another thread at any time after the call.
    int GetTask(QString id, CTask **out);
    void ReadyTask(QString id);
    void RemoveTask(QString id, bool flag);
    // Against the stored records of the queue's direction.
    int ReadyAll();
    int StopAll();
    void Clear();
    void ClearRunningList();
    void Pause();
    void Resume();
    // 0 nothing started, 1 a task started, 2 a task waits for a slot.
    int Schedule();

    // The task's state, or -1 when the queue does not hold it.
    int GetTaskState(QString id);
    // How many tasks of that id the queue holds.
    int TaskCountForTest(const QString &id);
    // Finishes the task of that id, when there is one.
    void FinishTask(QString id);
    // Finishes the task only while that run of it is the started one: an
    // earlier run that ends late leaves a later one alone. False otherwise.
    bool FinishRun(QString id, int run);
    QStringList GetRunningList();
    // The tasks running or waiting for a slot: those a stop-all would stop.
    QStringList GetLiveList();
    int GetType();

protected:
    void SetType(int type);
    // Runs act on the task of that id under the queue's lock; false when
    // the queue does not hold it.
    bool WithTask(const QString &id, const std::function<void(CTask *)> &act);

private:
    // Without the lock, for use inside the other operations.
    int FindTask(const QString &id, CTask **out);
    bool IsStoredFinished(const QString &id);
    void CleanRunningList();
    void DropSurplusRunning();
    CTask *ChooseTask();

    QList<CTask *> m_tasks;
    QStringList m_running;
    int m_limit = 5;
    QMutex m_mutex;
    int m_type = 0;
    bool m_paused = false;
};
