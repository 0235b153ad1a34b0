#pragma once

#include "CTransferQueue.h"

// The queue of download tasks; its run slots come from "download_tasks".
class DownloadQueue : public CTransferQueue
{
    Q_OBJECT
public:
    // Created on the first call, safely from any thread; never destroyed.
    static DownloadQueue *GetInstance();

    int GetMaxTasks() override;

private:
    DownloadQueue();
};
