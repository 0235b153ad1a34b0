#pragma once

#include <QString>

#include <functional>

// What the restart of running downloads needs of the download queue. The
// transfer engine owns the queue and installs these at start-up; a step whose
// hook is not installed is skipped.
struct DownloadQueueHooks
{
    // While paused the queue starts no task.
    std::function<void()> pause;
    std::function<void()> resume;
    // The queued task's state (0 ready, 1 started, 2 stopped, 3 finished,
    // 4 removed); -1 when the queue does not hold it.
    std::function<int(const QString &taskId)> taskState;
    // Finishes the task, so that the queue drops it.
    std::function<void(const QString &taskId)> finishTask;
    std::function<void()> clearRunningList;

    static DownloadQueueHooks &Installed();
};
