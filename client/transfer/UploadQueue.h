#pragma once

#include "CTransferQueue.h"

// The queue of upload tasks; its run slots come from "upload_tasks".
class UploadQueue : public CTransferQueue
{
    Q_OBJECT
public:
    // Created on the first call, safely from any thread; never destroyed.
    static UploadQueue *GetInstance();

    int GetMaxTasks() override;

private:
    UploadQueue();
};
