#pragma once

#include <QString>

// The states of a schedulable task.
constexpr int TASK_STATE_READY = 0;
constexpr int TASK_STATE_STARTED = 1;
constexpr int TASK_STATE_STOPPED = 2;
constexpr int TASK_STATE_FINISHED = 3;
constexpr int TASK_STATE_REMOVED = 4;

// One state of a task and when it was entered (seconds since 1970).
struct TaskStateInfo
{
    int state = TASK_STATE_READY;
    qint64 time = 0;
    QString message;

    // Stamps the current time.
    void Set(int newState, QString newMessage);
};
