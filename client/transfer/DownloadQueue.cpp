/*
 * Keeps the one download queue and asks the settings for its task limit on each GetMaxTasks call.
 */
#include "DownloadQueue.h"

#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"

DownloadQueue *DownloadQueue::GetInstance()
{
    static auto *instance = new DownloadQueue;
    return instance;
}

DownloadQueue::DownloadQueue()
{
    SetType(TRANSFER_DOWNLOAD);
}

int DownloadQueue::GetMaxTasks()
{
    return SettingManager::GetInstance()->GetDownloadTasks();
}
