#pragma once

#include "client/records/TransferFileInfo.h"

#include <QList>
#include <QStringList>

// Stops the running downloads and hands them back to the engine as ready, so
// that they start again under the account's new speed allowance. Runs on the
// GUI thread, which it blocks until the stopped threads have ended.
class DownloadRestart
{
public:
    // The ids of the running downloads; empty when none ran.
    static QStringList Run();

    // The ids of the tasks that are transferring, in list order.
    static QStringList RunningIds(const QList<TransferFileInfo> &tasks);
    // Asks each task's transfer thread to stop; the thread ids asked.
    static QStringList StopThreads(const QStringList &taskIds);
    // Waits, bounded, until those threads have ended; false when one would not.
    static bool WaitThreads(const QStringList &threadIds);
    // Test seam: how long a thread may take to end; 0 restores the default.
    static void SetWaitLimitMsForTest(int ms);

private:
    static void MarkStopped(const QString &taskId);
};
