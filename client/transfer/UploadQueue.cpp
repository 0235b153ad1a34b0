/*
 * Provides the single process-wide upload queue, typed at construction, which asks the settings
 * for its task limit on each call.
 */
#include "UploadQueue.h"

#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"

UploadQueue *UploadQueue::GetInstance()
{
    static auto *instance = new UploadQueue;
    return instance;
}

UploadQueue::UploadQueue()
{
    SetType(TRANSFER_UPLOAD);
}

int UploadQueue::GetMaxTasks()
{
    return SettingManager::GetInstance()->GetUploadTasks();
}
