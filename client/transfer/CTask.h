#pragma once

#include "TaskStateInfo.h"

#include <QList>
#include <QMutex>
#include <QObject>

// A schedulable unit of work: five states, the present one and the history of
// every change. A queue calls the state operations while holding its own
// lock, so an override must not call back into its queue.
class CTask : public QObject
{
    Q_OBJECT
public:
    CTask();
    ~CTask() override;

    virtual void Start();
    // True: a queue that removes the task may delete it.
    virtual bool Stop();
    virtual void Ready();
    virtual void Finish();
    // The flag is for subclasses (a download's local files).
    virtual bool Remove(bool flag);

    void GetState(TaskStateInfo *out);
    QList<TaskStateInfo> GetHistory();
    QString GetId();
    // An empty id marks a task that queues refuse.
    virtual void SetId(QString id);
    int GetType();
    void SetType(int type);
    // Higher runs first; 0 or less never starts; 4 starts without a free slot.
    int GetPriority();
    void SetPriority(int priority);
    // Counts the starts: each run of the task has its own serial, 0 before
    // the first start.
    int GetRun();

protected:
    // Logs the prefix followed by the id and enters the state.
    void Enter(int state, const char *logPrefix);
    // Replaces the present state without a history entry.
    void SetCurrentState(int state);

    QMutex m_mutex;
    QString m_id;

private:
    int m_type = 0;
    int m_priority = 2;
    int m_run = 0;
    QList<TaskStateInfo> m_history;
    TaskStateInfo m_current;
};
