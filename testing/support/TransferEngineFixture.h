#pragma once

#include "client/records/TransferFileInfo.h"

#include <QString>

class CTransferQueue;

// The transfer engine on the real stores of the test's private home: both
// stores loaded, the engine's worker classes registered, and both queues
// emptied before each test.
namespace TransferEngineFixture {
// Opens and loads both stores once per process.
void LoadStores();
// Stops and drops every queued task and waits for their manager threads.
void ResetQueues();
CTransferQueue *Queue(int direction);
// Stores a task record of that direction and status and returns it.
TransferFileInfo SaveTask(int direction, const QString &taskId, int status, int type = 1);
// Whether the task's manager thread runs.
bool ManagerRuns(int direction, const QString &taskId);
// The stored task's status; -1 when the store holds no such task.
int StoredStatus(int direction, const QString &taskId);
// Stores a waiting download and queues it.
void AddDownload(const QString &taskId);
// Whether both queues' schedule loops have ended.
bool QueueLoopsEnded();

// The engine as the program runs it, for one test of a suite whose managers
// are held: managers that transfer (with the retry pauses shrunk to a tick)
// and a download queue whose loop runs. Afterwards the queues are emptied,
// the download queue paused and the held managers back.
class RunningDownloads
{
public:
    RunningDownloads();
    ~RunningDownloads();
    RunningDownloads(const RunningDownloads &) = delete;
    RunningDownloads &operator=(const RunningDownloads &) = delete;
};
} // namespace TransferEngineFixture
